/*
 * Scales premultiplied ARGB32 pictures one source row at a time and turns them upright, so a
 * decoder never has to hold the whole picture at its decoded size. AxisWeights works out
 * beforehand which source pixels feed each destination pixel on either axis. A pushed row is
 * scaled across into floats, then summed or blended down the other axis; each destination row is
 * rounded into the output buffer once its last source row has come. Source rows must arrive top
 * first, because the open-row bookkeeping moves only forward. Publishing, when wanted, is set up
 * before the first row, and finish comes last and gives up the buffer.
 */
#include "platform/imaging/Pixels.hpp"

#include <algorithm>
#include <cmath>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace platform::imaging {

namespace {

// Copying the bytes lets a word go into byte storage without breaking aliasing or alignment rules;
// the word keeps native byte order.
void storeWord(std::uint8_t* p, std::uint32_t word) { std::memcpy(p, &word, sizeof word); }

std::uint32_t loadWord(const std::uint8_t* p) {
    std::uint32_t word;
    std::memcpy(&word, p, sizeof word);
    return word;
}

/// One pixel as four floats, blue first (the word's bits from low to high), so that each
/// step of the resampler works on a whole pixel at once; GCC and Clang map it to one SIMD
/// register where the machine has them.
using Lanes = float __attribute__((vector_size(16)));

// Channels keep their 0 to 255 range instead of being scaled to 0 to 1, so emit only has to round
// the sums. Alpha sits in lane 3, where emit looks for it.
Lanes unpack(std::uint32_t p) {
#if defined(__SSE2__)
    // Widening the bytes in place takes three instructions instead of four conversions.
    const __m128i zero = _mm_setzero_si128();
    return _mm_cvtepi32_ps(_mm_unpacklo_epi16(_mm_unpacklo_epi8(_mm_cvtsi32_si128(static_cast<int>(p)), zero), zero));
#else
    return Lanes{static_cast<float>(p & 0xff), static_cast<float>((p >> 8) & 0xff),
                 static_cast<float>((p >> 16) & 0xff), static_cast<float>(p >> 24)};
#endif
}

// Goes through memcpy because a float pointer need not have the 16-byte alignment that
// dereferencing a Lanes pointer would assume.
Lanes load(const float* p) {
    Lanes v;
    std::memcpy(&v, p, sizeof v);
    return v;
}

void store(float* p, Lanes v) { std::memcpy(p, &v, sizeof v); }

using Ints = std::int32_t __attribute__((vector_size(16)));

}  // namespace

// The size is multiplied as size_t, since stride times height can pass the range of int. Rows
// never written stay transparent, which a decode that stops early relies on.
PixelBuffer makePixelBuffer(int width, int height) {
    PixelBuffer b;
    b.width = width;
    b.height = height;
    b.stride = width * 4;
    b.data.resize(static_cast<std::size_t>(b.stride) * static_cast<std::size_t>(height));
    return b;
}

// Does no bounds check: x and y must lie inside the buffer.
std::uint32_t pixelAt(const PixelBuffer& buffer, int x, int y) {
    return loadWord(buffer.data.data() + static_cast<std::size_t>(y) * static_cast<std::size_t>(buffer.stride) +
                    static_cast<std::size_t>(x) * 4);
}

void premultiplyRgba(const std::uint8_t* rgba, int count, std::uint32_t* out) {
    for (int i = 0; i < count; ++i, rgba += 4) {
        const std::uint32_t a = rgba[3];
        // Adding 127 rounds to nearest: 200 at alpha 128 gives (25600 + 127) / 255 = 100. A full
        // channel of 255 comes out as exactly alpha, so no channel can exceed it.
        auto mul = [a](std::uint32_t c) { return (c * a + 127) / 255; };
        out[i] = a == 255 ? packArgb(255, rgba[0], rgba[1], rgba[2])
                          : packArgb(a, mul(rgba[0]), mul(rgba[1]), mul(rgba[2]));
    }
}

// Weights of all destination pixels lie end to end in one vector; offset_ says where each pixel's
// run starts and first_ which source pixel it begins at. Each run sums to 1 up to rounding, so
// flat colour stays flat. Shrinking 5 to 2 has scale 2.5: pixel 0 takes sources 0 to 2 with 0.4,
// 0.4, 0.2, and pixel 1 takes sources 2 to 4 with 0.2, 0.4, 0.4. Source 2 is shared by both.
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
            // Taking at least one source pixel keeps every run non-empty, even if rounding makes
            // the span collapse.
            const int s1 = std::max(s0 + 1, static_cast<int>(std::ceil(b)));
            first_[i] = s0;
            for (int s = s0; s < s1; ++s) {
                // The overlap of source pixel [s, s + 1) with the span. Rounding could make it
                // slightly negative, so it is clamped below: emit depends on sums that are not
                // negative.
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
            // At the last source pixel there is no neighbour to read, and at t = 0 it would weigh
            // nothing. Growing 2 to 4 gives positions 0, 0.25, 0.75 and 1 after clamping, so the
            // outer pixels copy and the inner two blend.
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

// Width and height are the size before turning; the output swaps them for orientations that
// exchange the axes. Upright rows are written straight into the output, so the one-row turning
// buffer is then empty.
Resampler::Resampler(int sourceWidth, int sourceHeight, int width, int height, Orientation orientation)
    : sourceHeight_(sourceHeight),
      columns_(sourceWidth, width),
      rows_(sourceHeight, height),
      growingRows_(height > sourceHeight),
      width_(width),
      height_(height),
      orientation_(orientation),
      out_(swapsAxes(orientation) ? makePixelBuffer(height, width) : makePixelBuffer(width, height)),
      turned_(orientation == Orientation::Up ? 0 : static_cast<std::size_t>(width)),
      rowFloats_(static_cast<std::size_t>(width) * 4),
      // Growing: rows s - 1 and s, and the blend of the two.
      scaled_(rowFloats_ * (growingRows_ ? 3 : 1)) {}

// A publication still set here means finish was not reached. Painters may be reading the buffer,
// so it is handed over instead of freed.
Resampler::~Resampler() {
    if (published_ && !out_.data.empty()) published_->retain(std::move(out_));
}

// Other orientations scatter a row over columns or fill from the bottom, so their upper rows are
// not final early. The pointer is kept and used up to the destructor, so the DecodingRows must
// outlive this object unless finish is called first.
void Resampler::publishTo(DecodingRows* rows) {
    if (rows && orientation_ == Orientation::Up && rows->begin(out_)) published_ = rows;
}

// Summing premultiplied values weights colour by its alpha, so transparent pixels do not bleed
// their colour into the result.
void Resampler::scaleRow(const std::uint32_t* row, float* out) const {
    const int width = width_;
    for (int d = 0; d < width; ++d) {
        const std::uint32_t* p = row + columns_.first(d);
        const float* w = columns_.weights(d);
        Lanes sum{};
        for (int k = 0, count = columns_.count(d); k < count; ++k) sum += w[k] * unpack(p[k]);
        store(out + static_cast<std::size_t>(d) * 4, sum);
    }
}

void Resampler::pushRow(const std::uint32_t* row) {
    if (nextRow_ >= sourceHeight_) return;
    const int s = nextRow_++;
    const int height = height_;
    auto last = [this](int d) { return rows_.first(d) + rows_.count(d) - 1; };
    if (growingRows_) {
        // Every destination row ending at this source row blends it with the one before.
        float* current = scaledRow(s & 1);
        scaleRow(row, current);
        for (; firstOpen_ < height && last(firstOpen_) <= s; ++firstOpen_) {
            const int d = firstOpen_;
            // A single-weight row is a plain copy. Otherwise its two sources are s - 1 and s,
            // because rows ending earlier have already been emitted. Growing 2 rows to 4, row 0
            // completes destination 0 and row 1 completes the other three.
            if (rows_.count(d) == 1) {
                emit(d, scaledRow(rows_.first(d) & 1));
                continue;
            }
            const float* w = rows_.weights(d);
            const float* above = scaledRow(rows_.first(d) & 1);
            float* blend = scaledRow(2);
            for (std::size_t i = 0; i < rowFloats_; i += 4)
                store(blend + i, w[0] * load(above + i) + w[1] * load(current + i));
            emit(d, blend);
        }
        return;
    }
    // Shrinking: add the row, scaled horizontally, to every destination row it covers; rows
    // whose last source row this is are complete.
    float* scaled = scaledRow(0);
    scaleRow(row, scaled);
    // Finds the running sums of destination row firstOpen_ + i in a ring, so finishing the oldest
    // row moves the head and no floats.
    auto openRow = [this](std::size_t i) {
        return open_.data() + (openHead_ + i) % openSlots_ * rowFloats_;
    };
    for (int d = firstOpen_; d < height && rows_.first(d) <= s; ++d) {
        const int k = s - rows_.first(d);
        if (k >= rows_.count(d)) continue;
        const auto i = static_cast<std::size_t>(d - firstOpen_);
        while (openCount_ <= i) {
            if (openCount_ == openSlots_) {
                // More rows open than ever before: widen the ring, oldest first.
                std::vector<float> wider(rowFloats_ * (openSlots_ + 2));
                // The copy has to come before the members change, since openRow reads all three.
                // It also straightens the ring, which is why the head returns to 0.
                for (std::size_t j = 0; j < openCount_; ++j)
                    std::copy_n(openRow(j), rowFloats_, wider.data() + j * rowFloats_);
                open_ = std::move(wider);
                openSlots_ += 2;
                openHead_ = 0;
            }
            // Slots are reused, so the sums of an emitted row must be cleared before a new row
            // adds to them.
            std::fill_n(openRow(openCount_++), rowFloats_, 0.f);
        }
        float* sums = openRow(i);
        const float w = rows_.weights(d)[k];
        for (std::size_t j = 0; j < rowFloats_; j += 4) store(sums + j, load(sums + j) + w * load(scaled + j));
    }
    for (; firstOpen_ < height && last(firstOpen_) <= s; ++firstOpen_) {
        if (openCount_ == 0) {
            // Covered by no source row (cannot happen when shrinking): leave it transparent.
            continue;
        }
        // The slot is released only after emit has read it. Shrinking 5 rows to 2, source row 2
        // feeds both destinations, then completes row 0 and leaves row 1 at the head.
        emit(firstOpen_, openRow(0));
        openHead_ = (openHead_ + 1) % openSlots_;
        --openCount_;
    }
}

// Writes row d, counted before turning, and both loops round alike so the pixels left over match
// the groups of four.
void Resampler::emit(int d, const float* values) {
    std::uint8_t* line = orientation_ == Orientation::Up
                             ? out_.data.data() + static_cast<std::size_t>(d) * static_cast<std::size_t>(out_.stride)
                             : reinterpret_cast<std::uint8_t*>(turned_.data());
    const int width = width_;
    int x = 0;
#if defined(__SSE2__)
    // Four pixels at a time: round, saturate to bytes, and cap each channel at its alpha.
    const __m128 half = _mm_set1_ps(0.5f);
    auto rounded = [&](int i) {
        return _mm_cvttps_epi32(_mm_add_ps(_mm_loadu_ps(values + static_cast<std::size_t>(i) * 4), half));
    };
    for (; x + 4 <= width; x += 4) {
        const __m128i words = _mm_packus_epi16(_mm_packs_epi32(rounded(x), rounded(x + 1)),
                                               _mm_packs_epi32(rounded(x + 2), rounded(x + 3)));
        __m128i alpha = _mm_srli_epi32(words, 24);
        // Spreads alpha over all four bytes, 0x80 becoming 0x80808080, so one bytewise minimum
        // caps every channel.
        alpha = _mm_or_si128(alpha, _mm_slli_epi32(alpha, 8));
        alpha = _mm_or_si128(alpha, _mm_slli_epi32(alpha, 16));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(line + static_cast<std::size_t>(x) * 4), _mm_min_epu8(words, alpha));
    }
#endif
    for (; x < width; ++x) {
        // Round half up: the sums are never negative, so truncating after adding a half does.
        const Ints v = __builtin_convertvector(load(values + static_cast<std::size_t>(x) * 4) + 0.5f, Ints);
        const std::uint32_t a = static_cast<std::uint32_t>(std::clamp(v[3], 0, 255));
        // Keep the premultiplied invariant (no channel above alpha) despite rounding.
        auto channel = [a](std::int32_t c) { return std::min(a, static_cast<std::uint32_t>(std::max(c, 0))); };
        storeWord(line + static_cast<std::size_t>(x) * 4, packArgb(a, channel(v[2]), channel(v[1]), channel(v[0])));
    }
    if (orientation_ != Orientation::Up) place(d);
    else if (published_) published_->made(d + 1);
}

// With Right and a stored size of 3 x 2, pixel (0, 0) lands at (1, 0), the top right of a 2 x 3
// output.
void Resampler::place(int sy) {
    // Where stored pixel (sx, sy) lands once turned: the inverse of `orient`'s lookup.
    const int w = width_, h = height_;
    for (int sx = 0; sx < w; ++sx) {
        int ox = sx, oy = sy;
        switch (orientation_) {
            case Orientation::Up: break;
            case Orientation::UpMirrored: ox = w - 1 - sx; break;
            case Orientation::Down: ox = w - 1 - sx, oy = h - 1 - sy; break;
            case Orientation::DownMirrored: oy = h - 1 - sy; break;
            case Orientation::LeftMirrored: ox = sy, oy = sx; break;
            case Orientation::Right: ox = h - 1 - sy, oy = sx; break;
            case Orientation::RightMirrored: ox = h - 1 - sy, oy = w - 1 - sx; break;
            case Orientation::Left: ox = sy, oy = w - 1 - sx; break;
        }
        std::memcpy(out_.data.data() + static_cast<std::size_t>(oy) * static_cast<std::size_t>(out_.stride) +
                        static_cast<std::size_t>(ox) * 4,
                    &turned_[static_cast<std::size_t>(sx)], 4);
    }
}

// Does not require all source rows: destination rows not completed stay transparent. Clearing the
// publication stops the destructor from retaining a buffer that now belongs to the caller.
PixelBuffer Resampler::finish() && {
    // The rows published stay where they are: the buffer moves, its bytes do not.
    published_ = nullptr;
    return std::move(out_);
}

// An unchanged size returns a copy. Rows are copied out by stride into aligned words, as the
// resampler reads whole words.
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

// Walks the output and looks up each source pixel, so every output pixel is written exactly once.
// With Left and a stored size of 3 x 2, output (0, 0) reads stored (2, 0).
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
