// Images: checked when made from bytes, decoded at the size they are drawn.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace platform::imaging {

/// Pixels in Cairo's ARGB32 layout: premultiplied alpha, native-endian 32-bit words, rows of
/// `stride` bytes.
struct PixelBuffer {
    int width = 0;
    int height = 0;
    int stride = 0;
    std::vector<std::uint8_t> data;
};

/// A decoded picture: an immutable value, cheap to copy. An empty image
/// (`Image()`) has no pixels and draws nothing.
class Image {
public:
    Image() = default;

    /// An image when the bytes are a picture in a known format (JPEG, PNG, WebP, HEIF) whose
    /// header and structure are sound; nothing for corrupt or unknown bytes.
    static std::optional<Image> fromData(std::string_view bytes);
    /// As `fromData`, taking over the bytes instead of copying them (a large photo need not
    /// be held twice).
    static std::optional<Image> adoptData(std::string&& bytes);

    bool empty() const { return !source_; }
    /// The picture's own size in pixels (after its orientation); 0 × 0 when empty.
    int width() const;
    int height() const;

    /// The picture scaled to fit exactly `width` × `height` pixels, decoded straight to a
    /// bounded size (never the whole picture first when it is larger). Nothing when empty or
    /// when the pixels cannot be decoded after all (a damaged file found late).
    std::shared_ptr<const PixelBuffer> pixels(int width, int height) const;

    /// What an image keeps between requests, in bytes (for measurement).
    std::size_t retainedBytes() const;

    class Source;  ///< defined by the decoders

private:
    explicit Image(std::shared_ptr<const Source> source) : source_(std::move(source)) {}
    std::shared_ptr<const Source> source_;
};

/// No widget canvas is larger than 364 × 382 points at scale 3: no image is ever drawn with
/// more pixels than this on either side.
inline constexpr int maxDrawnPixelWidth = 364 * 3;
inline constexpr int maxDrawnPixelHeight = 382 * 3;

}  // namespace platform::imaging
