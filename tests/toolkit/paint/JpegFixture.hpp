// Large JPEG photos made in memory, for the painter's tests and benchmarks.
#pragma once

#include <string>

namespace paint_fixtures {

/// A baseline JPEG of `width` x `height` pixels: left half warm orange, right half deep blue,
/// with a soft diagonal ripple so it compresses like a photo rather than a flat fill.
std::string photoJpeg(int width, int height, int quality = 85);

}  // namespace paint_fixtures
