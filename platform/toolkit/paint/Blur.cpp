#include "platform/toolkit/paint/Blur.hpp"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <utility>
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

// Division by the window as a fixed-point multiplication: the blur's inner loops stay cheap.
struct Reciprocal {
    std::uint64_t factor;
    explicit Reciprocal(int window) : factor((std::uint64_t{1} << 32) / static_cast<std::uint64_t>(window)) {}
    std::uint8_t operator()(std::uint32_t sum) const {
        return static_cast<std::uint8_t>(std::min<std::uint64_t>(255, (sum * factor + (std::uint64_t{1} << 31)) >> 32));
    }
};

// One running-sum box pass of radius r along each row; samples outside the row count as 0.
void boxRows(std::uint8_t* pixels, int width, int height, std::ptrdiff_t stride, int r, std::vector<std::uint8_t>& line) {
    const Reciprocal divide(2 * r + 1);
    for (int y = 0; y < height; ++y) {
        std::uint8_t* row = pixels + y * stride;
        std::copy_n(row, width, line.data());
        std::uint32_t sum = 0;
        for (int i = 0; i < std::min(r, width); ++i) sum += line[i];
        for (int x = 0; x < width; ++x) {
            if (x + r < width) sum += line[x + r];
            if (x - r - 1 >= 0) sum -= line[x - r - 1];
            row[x] = divide(sum);
        }
    }
}

// The same down the columns, a whole row of running sums at a time so memory is read in order.
void boxColumns(std::uint8_t* pixels, int width, int height, std::ptrdiff_t stride, int r,
                std::vector<std::uint8_t>& copy, std::vector<std::uint32_t>& sums) {
    const Reciprocal divide(2 * r + 1);
    for (int y = 0; y < height; ++y) std::copy_n(pixels + y * stride, width, copy.data() + static_cast<std::ptrdiff_t>(y) * width);
    std::fill_n(sums.data(), width, 0u);
    const auto source = [&](int y) { return copy.data() + static_cast<std::ptrdiff_t>(y) * width; };
    for (int y = 0; y < std::min(r, height); ++y) {
        const std::uint8_t* in = source(y);
        for (int x = 0; x < width; ++x) sums[x] += in[x];
    }
    for (int y = 0; y < height; ++y) {
        if (y + r < height) {
            const std::uint8_t* in = source(y + r);
            for (int x = 0; x < width; ++x) sums[x] += in[x];
        }
        if (y - r - 1 >= 0) {
            const std::uint8_t* out = source(y - r - 1);
            for (int x = 0; x < width; ++x) sums[x] -= out[x];
        }
        std::uint8_t* row = pixels + y * stride;
        for (int x = 0; x < width; ++x) row[x] = divide(sums[x]);
    }
}

}  // namespace

void gaussianBlurAlpha(std::uint8_t* pixels, int width, int height, int stride, double sigma) {
    if (!pixels || width <= 0 || height <= 0 || !(sigma >= 0.5)) return;
    constexpr int passes = 3;
    int sizes[passes];
    boxSizes(sigma, passes, sizes);
    std::vector<std::uint8_t> line(static_cast<std::size_t>(width));
    std::vector<std::uint8_t> copy(static_cast<std::size_t>(width) * static_cast<std::size_t>(height));
    std::vector<std::uint32_t> sums(static_cast<std::size_t>(width));
    for (int pass = 0; pass < passes; ++pass) {
        const int r = (sizes[pass] - 1) / 2;
        if (r <= 0) continue;
        boxRows(pixels, width, height, stride, r, line);
        boxColumns(pixels, width, height, stride, r, copy, sums);
    }
}

}  // namespace platform::toolkit

namespace platform::toolkit {

void upscaleAlpha(const std::uint8_t* src, int srcWidth, int srcHeight, int srcStride, int factor, std::uint8_t* dst,
                  int dstWidth, int dstHeight, int dstStride) {
    if (!src || !dst || srcWidth <= 0 || srcHeight <= 0 || factor <= 0 || dstWidth <= 0 || dstHeight <= 0) return;
    // Sample positions in source pixels, as 8-bit fixed-point weights between two neighbours.
    struct Tap {
        int i0, i1;
        std::uint32_t w1;  // weight of i1, 0..256
    };
    const auto taps = [factor](int n, int srcN) {
        std::vector<Tap> out(static_cast<std::size_t>(n));
        for (int d = 0; d < n; ++d) {
            const double s = (d + 0.5) / factor - 0.5;
            const double floorS = std::floor(s);
            const int i0 = static_cast<int>(floorS);
            const auto w = static_cast<std::uint32_t>(std::lround((s - floorS) * 256));
            out[d] = {std::clamp(i0, 0, srcN - 1), std::clamp(i0 + 1, 0, srcN - 1), w};
        }
        return out;
    };
    const std::vector<Tap> xs = taps(dstWidth, srcWidth), ys = taps(dstHeight, srcHeight);
    // Separable: each source row is enlarged across once (kept unrounded, at most 255 * 256),
    // and output rows blend the two enlarged rows they fall between.
    std::vector<std::uint16_t> upper(static_cast<std::size_t>(dstWidth)), lower(upper.size());
    int upperRow = -1, lowerRow = -1;
    const auto across = [&](int i, std::vector<std::uint16_t>& out) {
        const std::uint8_t* r = src + static_cast<std::ptrdiff_t>(i) * srcStride;
        for (int x = 0; x < dstWidth; ++x) {
            const Tap tx = xs[x];
            out[x] = static_cast<std::uint16_t>(r[tx.i0] * (256 - tx.w1) + r[tx.i1] * tx.w1);
        }
    };
    for (int y = 0; y < dstHeight; ++y) {
        const Tap ty = ys[y];
        if (ty.i0 != upperRow && ty.i0 == lowerRow) {
            std::swap(upper, lower);
            std::swap(upperRow, lowerRow);
        }
        if (ty.i0 != upperRow) {
            across(ty.i0, upper);
            upperRow = ty.i0;
        }
        if (ty.i1 != lowerRow) {
            if (ty.i1 == upperRow) {
                lower = upper;
            } else {
                across(ty.i1, lower);
            }
            lowerRow = ty.i1;
        }
        const std::uint32_t wy = ty.w1;
        std::uint8_t* out = dst + static_cast<std::ptrdiff_t>(y) * dstStride;
        for (int x = 0; x < dstWidth; ++x)
            out[x] = static_cast<std::uint8_t>((upper[x] * (256 - wy) + lower[x] * wy + (1u << 15)) >> 16);
    }
}

}  // namespace platform::toolkit
