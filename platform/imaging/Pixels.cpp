#include "platform/imaging/Pixels.hpp"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace platform::imaging {

namespace {

void storeWord(std::uint8_t* p, std::uint32_t word) { std::memcpy(p, &word, sizeof word); }

std::uint32_t loadWord(const std::uint8_t* p) {
    std::uint32_t word;
    std::memcpy(&word, p, sizeof word);
    return word;
}

std::uint32_t toByte(float v) {
    const float r = std::floor(v + 0.5f);
    return r <= 0.f ? 0u : r >= 255.f ? 255u : static_cast<std::uint32_t>(r);
}

}  // namespace

PixelBuffer makePixelBuffer(int width, int height) {
    PixelBuffer b;
    b.width = width;
    b.height = height;
    b.stride = width * 4;
    b.data.assign(static_cast<std::size_t>(b.stride) * static_cast<std::size_t>(height), 0);
    return b;
}

std::uint32_t pixelAt(const PixelBuffer& buffer, int x, int y) {
    return loadWord(buffer.data.data() + static_cast<std::size_t>(y) * static_cast<std::size_t>(buffer.stride) +
                    static_cast<std::size_t>(x) * 4);
}

void premultiplyRgba(const std::uint8_t* rgba, int count, std::uint32_t* out) {
    for (int i = 0; i < count; ++i, rgba += 4) {
        const std::uint32_t a = rgba[3];
        auto mul = [a](std::uint32_t c) { return (c * a + 127) / 255; };
        out[i] = a == 255 ? packArgb(255, rgba[0], rgba[1], rgba[2])
                          : packArgb(a, mul(rgba[0]), mul(rgba[1]), mul(rgba[2]));
    }
}

AxisWeights::AxisWeights(int source, int destination) {
    const auto n = static_cast<std::size_t>(destination);
    first_.resize(n);
    count_.resize(n);
    offset_.resize(n);
    const double scale = static_cast<double>(source) / destination;
    for (int d = 0; d < destination; ++d) {
        const auto i = static_cast<std::size_t>(d);
        offset_[i] = weights_.size();
        if (destination <= source) {
            // Average the source span [a, b) that this destination pixel covers.
            const double a = d * scale, b = std::min<double>((d + 1) * scale, source);
            const int s0 = static_cast<int>(std::floor(a));
            const int s1 = std::max(s0 + 1, static_cast<int>(std::ceil(b)));
            first_[i] = s0;
            for (int s = s0; s < s1; ++s) {
                const double w = std::min<double>(b, s + 1) - std::max<double>(a, s);
                weights_.push_back(static_cast<float>(std::max(0.0, w) / scale));
            }
            count_[i] = s1 - s0;
        } else {
            // Interpolate between the two nearest source pixel centres.
            const double pos = std::clamp((d + 0.5) * scale - 0.5, 0.0, static_cast<double>(source - 1));
            const int s0 = static_cast<int>(std::floor(pos));
            const double t = pos - s0;
            first_[i] = s0;
            if (s0 + 1 < source && t > 0) {
                weights_.push_back(static_cast<float>(1 - t));
                weights_.push_back(static_cast<float>(t));
                count_[i] = 2;
            } else {
                weights_.push_back(1.f);
                count_[i] = 1;
            }
        }
    }
}

Resampler::Resampler(int sourceWidth, int sourceHeight, int width, int height)
    : sourceWidth_(sourceWidth),
      sourceHeight_(sourceHeight),
      columns_(sourceWidth, width),
      rows_(sourceHeight, height),
      out_(makePixelBuffer(width, height)),
      scaledRow_(static_cast<std::size_t>(width) * 4) {}

void Resampler::pushRow(const std::uint32_t* row) {
    if (nextRow_ >= sourceHeight_) return;
    const int s = nextRow_++;
    const int width = out_.width;
    // Scale the row horizontally first.
    for (int d = 0; d < width; ++d) {
        const int first = columns_.first(d), count = columns_.count(d);
        const float* w = columns_.weights(d);
        float a = 0, r = 0, g = 0, b = 0;
        for (int k = 0; k < count; ++k) {
            const std::uint32_t p = row[first + k];
            a += w[k] * static_cast<float>(p >> 24);
            r += w[k] * static_cast<float>((p >> 16) & 0xff);
            g += w[k] * static_cast<float>((p >> 8) & 0xff);
            b += w[k] * static_cast<float>(p & 0xff);
        }
        float* o = &scaledRow_[static_cast<std::size_t>(d) * 4];
        o[0] = a, o[1] = r, o[2] = g, o[3] = b;
    }
    // Then add it to every destination row it contributes to; rows whose last source row
    // this is are complete.
    const int height = out_.height;
    for (int d = firstOpen_; d < height && rows_.first(d) <= s; ++d) {
        const int k = s - rows_.first(d);
        if (k >= rows_.count(d)) continue;
        const auto slot = static_cast<std::size_t>(d - firstOpen_);
        while (open_.size() <= slot) open_.emplace_back(scaledRow_.size(), 0.f);
        auto& sums = open_[slot];
        const float w = rows_.weights(d)[k];
        for (std::size_t i = 0; i < sums.size(); ++i) sums[i] += w * scaledRow_[i];
    }
    while (firstOpen_ < height && rows_.first(firstOpen_) + rows_.count(firstOpen_) - 1 <= s) {
        if (open_.empty()) open_.emplace_back(scaledRow_.size(), 0.f);
        emit(firstOpen_, open_.front());
        open_.pop_front();
        ++firstOpen_;
    }
}

void Resampler::emit(int d, const std::vector<float>& sums) {
    std::uint8_t* line = out_.data.data() + static_cast<std::size_t>(d) * static_cast<std::size_t>(out_.stride);
    for (int x = 0; x < out_.width; ++x) {
        const float* v = &sums[static_cast<std::size_t>(x) * 4];
        const std::uint32_t a = toByte(v[0]);
        // Keep the premultiplied invariant (no channel above alpha) despite rounding.
        const std::uint32_t r = std::min(a, toByte(v[1])), g = std::min(a, toByte(v[2])),
                            b = std::min(a, toByte(v[3]));
        storeWord(line + static_cast<std::size_t>(x) * 4, packArgb(a, r, g, b));
    }
}

PixelBuffer Resampler::finish() && { return std::move(out_); }

PixelBuffer resize(const PixelBuffer& source, int width, int height) {
    if (source.width == width && source.height == height) return source;
    Resampler resampler(source.width, source.height, width, height);
    std::vector<std::uint32_t> row(static_cast<std::size_t>(source.width));
    for (int y = 0; y < source.height; ++y) {
        std::memcpy(row.data(), source.data.data() + static_cast<std::size_t>(y) * static_cast<std::size_t>(source.stride),
                    row.size() * 4);
        resampler.pushRow(row.data());
    }
    return std::move(resampler).finish();
}

PixelBuffer orient(const PixelBuffer& stored, Orientation orientation) {
    if (orientation == Orientation::Up) return stored;
    const int w = stored.width, h = stored.height;
    const bool swap = swapsAxes(orientation);
    PixelBuffer out = makePixelBuffer(swap ? h : w, swap ? w : h);
    for (int oy = 0; oy < out.height; ++oy) {
        std::uint8_t* line = out.data.data() + static_cast<std::size_t>(oy) * static_cast<std::size_t>(out.stride);
        for (int ox = 0; ox < out.width; ++ox) {
            int sx = ox, sy = oy;
            switch (orientation) {
                case Orientation::Up: break;
                case Orientation::UpMirrored: sx = w - 1 - ox; break;
                case Orientation::Down: sx = w - 1 - ox, sy = h - 1 - oy; break;
                case Orientation::DownMirrored: sy = h - 1 - oy; break;
                case Orientation::LeftMirrored: sx = oy, sy = ox; break;
                case Orientation::Right: sx = oy, sy = h - 1 - ox; break;
                case Orientation::RightMirrored: sx = w - 1 - oy, sy = h - 1 - ox; break;
                case Orientation::Left: sx = w - 1 - oy, sy = ox; break;
            }
            storeWord(line + static_cast<std::size_t>(ox) * 4, pixelAt(stored, sx, sy));
        }
    }
    return out;
}

}  // namespace platform::imaging
