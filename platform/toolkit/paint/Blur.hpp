// Gaussian blur of a coverage (alpha-only) image, for shadows.
#pragma once

#include <cstdint>

namespace platform::toolkit {

/// Blurs `width` x `height` bytes (rows `stride` apart) in place with three box passes per axis
/// whose combined spread matches a Gaussian of standard deviation `sigma` pixels. A sigma below
/// half a pixel leaves the image unchanged.
void gaussianBlurAlpha(std::uint8_t* pixels, int width, int height, int stride, double sigma);

}  // namespace platform::toolkit
