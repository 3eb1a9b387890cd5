// PNG files to and from pixel buffers (premultiplied ARGB32): the painter's output, written
// whole or row by row as it is painted, and pictures read back for comparison by tools and tests.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "platform/imaging/Image.hpp"

namespace platform::toolkit {

/// Largest picture read back, in pixels a side and in all: past anything the painter draws (an
/// overview sheet at scale 3 is about 5,600 x 3,000), short of a file made to exhaust memory.
inline constexpr int maxPngSide = 16384;
inline constexpr long long maxPngPixels = 32LL << 20;

/// How hard the writer works for a smaller file. Both filter the rows of photographs and leave
/// drawing's rows as they are.
enum class PngCompression {
    Fast,   ///< the default: several times faster than plain deflate at its default level, and smaller
    Small,  ///< the smallest file the writer makes, several times slower
};

/// "fast" or "small"; nothing for another name.
std::optional<PngCompression> pngCompressionNamed(std::string_view name);

/// Takes the next bytes of a file; false when they cannot be written.
using ByteSink = std::function<bool(std::string_view)>;

/// An 8-bit RGBA PNG file written as its rows arrive, top to bottom: what it holds does not
/// grow with the picture (a few strips of rows, compressed on worker threads while the next
/// rows are painted). Bytes go to the sink in order as they are ready.
class PngWriter {
public:
    PngWriter(int width, int height, ByteSink sink, PngCompression compression = PngCompression::Fast);
    ~PngWriter();
    PngWriter(const PngWriter&) = delete;
    PngWriter& operator=(const PngWriter&) = delete;

    /// The next `rows` rows of premultiplied ARGB32 pixels, `stride` bytes apart. False once
    /// anything failed (a sink that refused, more rows than the height, a size out of range),
    /// and ever after.
    bool writeRows(const std::uint8_t* pixels, std::ptrdiff_t stride, int rows);
    /// Ends the file. False when anything failed or when fewer rows than the height arrived.
    bool finish();

    class State;  ///< defined in PngFile.cpp

private:
    std::unique_ptr<State> state_;
};

/// The pixels of a PNG file of any colour type and depth (16-bit samples keep their high byte,
/// a transparent colour becomes transparent). Nothing for bytes that are not a whole, sound PNG
/// file or a picture larger than the limits above.
std::optional<imaging::PixelBuffer> decodePng(std::string_view bytes);

/// An 8-bit RGBA PNG file of `pixels`; empty when the buffer is malformed.
std::string encodePng(const imaging::PixelBuffer& pixels, PngCompression compression = PngCompression::Fast);
/// As above, for `height` rows of `width` pixels `stride` bytes apart at `data`.
std::string encodePng(const std::uint8_t* data, int width, int height, std::ptrdiff_t stride,
                      PngCompression compression = PngCompression::Fast);

}  // namespace platform::toolkit
