// Only one tag is needed, so the TIFF structure is walked by hand rather than pulling in a
// whole EXIF library.
#include "platform/imaging/Exif.hpp"

#include <cstdint>

namespace platform::imaging {

namespace {

constexpr std::uint16_t orientationTag = 0x0112;
constexpr std::uint16_t shortType = 3;

struct TiffReader {
    std::string_view tiff;
    bool bigEndian;

    bool has(std::size_t at, std::size_t n) const { return at <= tiff.size() && n <= tiff.size() - at; }
    std::uint32_t byteAt(std::size_t i) const { return static_cast<unsigned char>(tiff[i]); }
    std::uint16_t u16(std::size_t at) const {
        return static_cast<std::uint16_t>(bigEndian ? byteAt(at) << 8 | byteAt(at + 1)
                                                    : byteAt(at + 1) << 8 | byteAt(at));
    }
    std::uint32_t u32(std::size_t at) const {
        return bigEndian ? byteAt(at) << 24 | byteAt(at + 1) << 16 | byteAt(at + 2) << 8 | byteAt(at + 3)
                         : byteAt(at + 3) << 24 | byteAt(at + 2) << 16 | byteAt(at + 1) << 8 | byteAt(at);
    }
};

}  // namespace

std::optional<Orientation> exifOrientation(std::string_view block) {
    constexpr std::string_view header{"Exif\0\0", 6};
    if (!block.starts_with(header)) return std::nullopt;
    const std::string_view tiff = block.substr(header.size());
    if (tiff.size() < 8) return std::nullopt;
    TiffReader r{tiff, false};
    if (tiff.starts_with("MM")) r.bigEndian = true;
    else if (!tiff.starts_with("II")) return std::nullopt;
    if (r.u16(2) != 42) return std::nullopt;
    const std::size_t ifd = r.u32(4);
    if (!r.has(ifd, 2)) return std::nullopt;
    const std::size_t entries = r.u16(ifd);
    for (std::size_t i = 0; i < entries; ++i) {
        const std::size_t entry = ifd + 2 + i * 12;
        if (!r.has(entry, 12)) return std::nullopt;
        if (r.u16(entry) != orientationTag) continue;
        if (r.u16(entry + 2) != shortType || r.u32(entry + 4) < 1) return std::nullopt;
        const std::uint16_t value = r.u16(entry + 8);
        if (value < 1 || value > 8) return std::nullopt;
        return static_cast<Orientation>(value);
    }
    return std::nullopt;
}

}  // namespace platform::imaging
