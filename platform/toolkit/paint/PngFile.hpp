// PNG files to and from pixel buffers (premultiplied ARGB32): the painter's output, and pictures
// read back for comparison by tools and tests.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "platform/imaging/Image.hpp"

namespace platform::toolkit {

/// Largest picture read back, in pixels a side and in all: past anything the painter draws (an
/// overview sheet at scale 3 is about 5,600 x 3,000), short of a file made to exhaust memory.
inline constexpr int maxPngSide = 16384;
inline constexpr long long maxPngPixels = 32LL << 20;

/// The pixels of a PNG file of any colour type and depth (16-bit samples keep their high byte,
/// a transparent colour becomes transparent). Nothing for bytes that are not a whole, sound PNG
/// file or a picture larger than the limits above.
std::optional<imaging::PixelBuffer> decodePng(std::string_view bytes);

/// An 8-bit RGBA PNG file of `pixels`; empty when the buffer is malformed. `compression` is
/// zlib's level, 0 to 9: a low level is several times faster, for pictures that only cross a
/// local connection.
std::string encodePng(const imaging::PixelBuffer& pixels, int compression = 6);

}  // namespace platform::toolkit
