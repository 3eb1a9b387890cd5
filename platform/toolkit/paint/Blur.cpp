#include "platform/toolkit/paint/Blur.hpp"

#include <algorithm>
#include <cmath>
#include <vector>

namespace platform::toolkit {

namespace {

// Box sizes for n passes approximating a Gaussian (Kovesi's rule: sizes wl and wl + 2).
void boxSizes(double sigma, int n, int* sizes) {
    const double ideal = std::sqrt(12 * sigma * sigma / n + 1);
    int wl = static_cast<int>(std::floor(ideal));
    if (wl % 2 == 0) --wl;
    const int wu = wl + 2;
    const double mIdeal = (12 * sigma * sigma - n * wl * wl - 4.0 * n * wl - 3.0 * n) / (-4.0 * wl - 4);
    const int m = static_cast<int>(std::lround(mIdeal));
    for (int i = 0; i < n; ++i) sizes[i] = i < m ? wl : wu;
}

// One running-sum box pass of radius r along a line of n samples `step` apart, written to the
// contiguous `out`; samples outside the line count as 0.
void boxLine(const std::uint8_t* in, std::uint8_t* out, int n, std::ptrdiff_t step, int r) {
    const int window = 2 * r + 1;
    int sum = 0;
    for (int i = 0; i < std::min(r, n); ++i) sum += in[i * step];
    for (int i = 0; i < n; ++i) {
        if (i + r < n) sum += in[(i + r) * step];
        if (i - r - 1 >= 0) sum -= in[(i - r - 1) * step];
        out[i] = static_cast<std::uint8_t>((sum + window / 2) / window);
    }
}

}  // namespace

void gaussianBlurAlpha(std::uint8_t* pixels, int width, int height, int stride, double sigma) {
    if (!pixels || width <= 0 || height <= 0 || !(sigma >= 0.5)) return;
    constexpr int passes = 3;
    int sizes[passes];
    boxSizes(sigma, passes, sizes);
    std::vector<std::uint8_t> line(static_cast<std::size_t>(std::max(width, height)));
    for (int pass = 0; pass < passes; ++pass) {
        const int r = (sizes[pass] - 1) / 2;
        if (r <= 0) continue;
        for (int y = 0; y < height; ++y) {
            std::uint8_t* row = pixels + static_cast<std::ptrdiff_t>(y) * stride;
            boxLine(row, line.data(), width, 1, r);
            std::copy_n(line.data(), width, row);
        }
        for (int x = 0; x < width; ++x) {
            boxLine(pixels + x, line.data(), height, stride, r);
            for (int y = 0; y < height; ++y) pixels[static_cast<std::ptrdiff_t>(y) * stride + x] = line[y];
        }
    }
}

}  // namespace platform::toolkit
