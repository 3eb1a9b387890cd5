// The decoder interface behind Image: one codec per file format, each in its own source file.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string_view>

#include "platform/imaging/Image.hpp"

namespace platform::imaging {

/// How the stored pixels are turned for display, as the EXIF orientation tag numbers it
/// (1 = as stored, 6 = turn a quarter clockwise, ...).
enum class Orientation : std::uint8_t {
    Up = 1,                 ///< as stored
    UpMirrored = 2,         ///< mirrored left to right
    Down = 3,               ///< turned half a turn
    DownMirrored = 4,       ///< mirrored top to bottom
    LeftMirrored = 5,       ///< mirrored along the main diagonal
    Right = 6,              ///< turned a quarter clockwise
    RightMirrored = 7,      ///< mirrored along the other diagonal
    Left = 8,               ///< turned a quarter anticlockwise
};

/// True when the orientation swaps width and height.
constexpr bool swapsAxes(Orientation o) {
    return o == Orientation::LeftMirrored || o == Orientation::Right ||
           o == Orientation::RightMirrored || o == Orientation::Left;
}

/// What a codec learns from a picture's header and structure, without decoding pixels.
struct ImageInfo {
    int storedWidth = 0;   ///< as the pixels are stored, before the orientation
    int storedHeight = 0;
    Orientation orientation = Orientation::Up;
    /// About what the format library holds while decoding, beyond the pixels it makes: a few
    /// rows and tables for the formats decoded in strips, the whole picture for the others.
    std::size_t workingBytes = std::size_t{1} << 20;
    /// Every pixel is fully opaque: the format, as stored, has no transparency.
    bool opaque = false;

    int width() const { return swapsAxes(orientation) ? storedHeight : storedWidth; }
    int height() const { return swapsAxes(orientation) ? storedWidth : storedHeight; }
};

/// What a decode did on its way to the requested size (for tests and measurement).
struct DecodeStats {
    int libraryWidth = 0;   ///< size of the pixels the format library produced
    int libraryHeight = 0;
    int scaleNum = 1;       ///< scale the library decoded at, when it scales (JPEG: n/8)
    int scaleDenom = 1;
};

/// A picture's bytes handed over a part at a time, for a picture not held whole.
class ByteSource {
public:
    virtual ~ByteSource() = default;
    /// The next bytes, valid until the next call; empty at the end (and from where the bytes
    /// turned out damaged).
    virtual std::string_view next() = 0;
};

/// One image format. `inspect` checks header and structure cheaply and never decodes the
/// picture; `decode` produces premultiplied ARGB32 pixels of exactly
/// min(width, storedWidth) x min(height, storedHeight) as stored, then turned by
/// `info.orientation` (sides swapped when it swaps axes), without ever holding the picture
/// whole at a larger size than the format library must, nor twice. `decodeFrom`, for the
/// formats whose library reads as it decodes, does the same reading the bytes from a source
/// a part at a time; it gives nothing when their header no longer agrees with `info` (the
/// bytes changed since they were inspected). With `rows`, a codec whose rows come out in order
/// hands them on as they are made (`begin` and `made`); whatever it gives up on after `begin`
/// goes to `retain`, never away.
struct Codec {
    std::string_view name;
    bool (*matches)(std::string_view bytes);
    std::optional<ImageInfo> (*inspect)(std::string_view bytes);
    std::optional<PixelBuffer> (*decode)(std::string_view bytes, const ImageInfo& info, int width,
                                         int height, DecodeStats* stats, DecodingRows* rows);
    std::optional<PixelBuffer> (*decodeFrom)(ByteSource& bytes, const ImageInfo& info, int width, int height,
                                             DecodeStats* stats,
                                             DecodingRows* rows);  ///< null: decoded from whole bytes only
};

const Codec& jpegCodec();
const Codec& pngCodec();
const Codec& webpCodec();
const Codec& heifCodec();

/// Every codec, in the order their signatures are tried.
std::span<const Codec* const> codecs();

/// Largest side accepted in any format: a bigger picture gives no image rather than
/// allocations a widget process cannot afford.
inline constexpr int maxImageSide = 32768;
/// Largest picture accepted, in pixels: well past any camera's, short of the pictures whose
/// only purpose is to make a decoder work for minutes.
inline constexpr long long maxImagePixels = 200'000'000;

/// Working memory one decode may take beyond its output, so that a widget process (about
/// 30 MB in all) survives drawing any picture. Pictures whose format forces a whole decode
/// larger than this are drawn another way or not at all; see each codec.
inline constexpr std::size_t decodeMemoryBudget = std::size_t{16} << 20;

/// Largest HEIF picture decoded whole: libheif cannot decode a part or a reduced size, and
/// takes about 14 bytes a pixel (measured: 1 MP 11 MB, 3 MP 37 MB, 12 MP 160 MB).
inline constexpr long long maxHeifWholeDecodePixels = decodeMemoryBudget / 14;

}  // namespace platform::imaging
