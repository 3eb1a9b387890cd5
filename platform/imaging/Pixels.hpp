// Premultiplied ARGB32 pixels: packing, scaling by area averaging or bilinear filtering, and
// turning by an orientation.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "platform/imaging/Codec.hpp"
#include "platform/imaging/Image.hpp"

namespace platform::imaging {

constexpr std::uint32_t packArgb(std::uint32_t a, std::uint32_t r, std::uint32_t g, std::uint32_t b) {
    return (a << 24) | (r << 16) | (g << 8) | b;
}

/// A buffer of `width` x `height` transparent pixels with Cairo's ARGB32 stride.
PixelBuffer makePixelBuffer(int width, int height);

/// The pixel at (x, y) of a buffer, as a native 32-bit word.
std::uint32_t pixelAt(const PixelBuffer& buffer, int x, int y);

/// Straight RGBA bytes (8 bits each) to premultiplied ARGB32 words.
void premultiplyRgba(const std::uint8_t* rgba, int count, std::uint32_t* out);

/// Per destination index, which source indices contribute and with what weight. Shrinking
/// averages the covered area (fractional at the edges); growing interpolates linearly.
class AxisWeights {
public:
    AxisWeights(int source, int destination);
    int first(int d) const { return first_[static_cast<std::size_t>(d)]; }
    int count(int d) const { return count_[static_cast<std::size_t>(d)]; }
    const float* weights(int d) const { return weights_.data() + offset_[static_cast<std::size_t>(d)]; }
    int destination() const { return static_cast<int>(first_.size()); }

private:
    std::vector<int> first_, count_;
    std::vector<std::size_t> offset_;
    std::vector<float> weights_;
};

/// Scales a picture that arrives one source row at a time, top to bottom, so that only the
/// destination and a few rows are ever held. Rows never pushed (a picture cut short) stay
/// transparent. With an orientation, the destination (`width` x `height` as stored) is
/// written turned for display, as `orient` would turn it, without a second buffer.
class Resampler {
public:
    Resampler(int sourceWidth, int sourceHeight, int width, int height, Orientation orientation = Orientation::Up);
    /// A resampler given up on before `finish` hands its pixels to the rows it published to.
    ~Resampler();
    Resampler(const Resampler&) = delete;
    Resampler& operator=(const Resampler&) = delete;
    /// Hands each destination row to `rows` as it is finished, when they come out in order
    /// (no orientation) into a buffer of the size `rows` waits for.
    void publishTo(DecodingRows* rows);
    /// Takes the next source row: `sourceWidth` premultiplied ARGB32 words.
    void pushRow(const std::uint32_t* row);
    int rowsPushed() const { return nextRow_; }
    PixelBuffer finish() &&;

private:
    /// The row scaled horizontally: four floats a destination pixel, blue first, alpha last.
    void scaleRow(const std::uint32_t* row, float* out) const;
    void emit(int d, const float* values);
    /// Puts the finished destination row `sy`, held in turned_, where it belongs once turned.
    void place(int sy);
    float* scaledRow(int slot) { return scaled_.data() + static_cast<std::size_t>(slot) * rowFloats_; }

    int sourceHeight_;
    AxisWeights columns_, rows_;
    /// Growing vertically, each destination row interpolates two neighbouring source rows,
    /// kept here as they arrive; shrinking, source rows are summed into the open destination
    /// rows instead, of which there are at most two.
    bool growingRows_;
    int width_, height_;  ///< the destination as stored
    Orientation orientation_;
    PixelBuffer out_;
    std::vector<std::uint32_t> turned_;  ///< one destination row on its way to a turned place
    std::size_t rowFloats_;
    std::vector<float> scaled_;  ///< growing: rows s - 1 and s by parity; shrinking: row s
    std::vector<float> open_;    ///< shrinking: sums of destination rows firstOpen_ ..., a ring
    std::size_t openSlots_ = 0, openCount_ = 0, openHead_ = 0;
    int firstOpen_ = 0;
    int nextRow_ = 0;
    DecodingRows* published_ = nullptr;
};

/// The buffer scaled to exactly `width` x `height`.
PixelBuffer resize(const PixelBuffer& source, int width, int height);

/// The stored pixels turned for display.
PixelBuffer orient(const PixelBuffer& stored, Orientation orientation);

}  // namespace platform::imaging
