// Gaussian blur of a coverage (alpha-only) image, for shadows.
#pragma once

#include <cstdint>

namespace platform::toolkit {

/// Blurs `width` x `height` bytes (rows `stride` apart) in place with three box passes per axis
/// whose combined spread matches a Gaussian of standard deviation `sigma` pixels. A sigma below
/// half a pixel leaves the image unchanged.
void gaussianBlurAlpha(std::uint8_t* pixels, int width, int height, int stride, double sigma);

}  // namespace platform::toolkit

namespace platform::toolkit {

/// Enlarges a coverage image `factor` times with bilinear sampling: source pixel i covers
/// destination pixels [i * factor, (i + 1) * factor). Writes `dstWidth` x `dstHeight` bytes.
void upscaleAlpha(const std::uint8_t* src, int srcWidth, int srcHeight, int srcStride, int factor, std::uint8_t* dst,
                  int dstWidth, int dstHeight, int dstStride);

}  // namespace platform::toolkit
