// Pictures, decoded at the size they cover on the device; turned ones resampled here.
#include <cairo.h>
#include <spng.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <new>
#include <numbers>
#include <cstdint>
#include <cstring>

#ifdef __SSE2__
#include <emmintrin.h>
#endif

#include "platform/imaging/Pixels.hpp"
#include "platform/toolkit/paint/PngFile.hpp"
#include "platform/toolkit/paint/Replay.hpp"
#include "platform/toolkit/paint/VectorPictures.hpp"

namespace platform::toolkit::detail {

namespace {

// Guards the image decoder against absurd drawn sizes from a broken layout.
constexpr long maxImagePixels = 4 * std::max(imaging::maxDrawnPixelWidth, imaging::maxDrawnPixelHeight);

constexpr std::string_view pngSignature{"\x89PNG\r\n\x1a\n", 8};

}  // namespace

Linear Linear::turn(const Rotation& rotation) {
    const double radians = rotation.degrees * std::numbers::pi / 180;
    const double s = std::sin(radians), c = std::cos(radians);
    return {c, s, -s, c};
}

Linear Linear::product(const Linear& a, const Linear& b) {
    return {a.xx * b.xx + a.yx * b.xy, a.xx * b.yx + a.yx * b.yy, a.xy * b.xx + a.yy * b.xy, a.xy * b.yx + a.yy * b.yy};
}

/// Blends two premultiplied pixels, weight w of b in 0..256, all four channels at once: each
/// channel (a * (256 - w) + b * w) >> 8.
std::uint32_t mix(std::uint32_t a, std::uint32_t b, std::uint32_t w) {
    const std::uint32_t rb = (((a & 0x00ff00ffu) * (256 - w) + (b & 0x00ff00ffu) * w) >> 8) & 0x00ff00ffu;
    const std::uint32_t ag = ((((a >> 8) & 0x00ff00ffu) * (256 - w) + ((b >> 8) & 0x00ff00ffu) * w)) & 0xff00ff00u;
    return rb | ag;
}

/// The bilinear blend of the four texels at `at` (and its right neighbour, and the two below):
/// across by `wx`, then down by `wy`, as mix does it.
std::uint32_t bilinear(const std::uint8_t* at, std::ptrdiff_t stride, std::uint32_t wx, std::uint32_t wy) {
#ifdef __SSE2__
    // Sixteen bits a channel: a texel and its neighbour side by side, each product at most
    // 255 * 256 and their sum no more, so nothing carries from lane to lane.
    const __m128i zero = _mm_setzero_si128();
    const auto weights = [](std::uint32_t w) {
        const __m128i of = _mm_set1_epi16(static_cast<short>(w));
        return _mm_unpacklo_epi64(_mm_sub_epi16(_mm_set1_epi16(256), of), of);
    };
    const auto blended = [](__m128i pair, __m128i w) {
        const __m128i products = _mm_mullo_epi16(pair, w);
        return _mm_srli_epi16(_mm_add_epi16(products, _mm_srli_si128(products, 8)), 8);
    };
    const __m128i across = weights(wx);
    const __m128i upper = blended(_mm_unpacklo_epi8(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(at)), zero), across);
    const __m128i lower =
        blended(_mm_unpacklo_epi8(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(at + stride)), zero), across);
    const __m128i down = blended(_mm_unpacklo_epi64(upper, lower), weights(wy));
    return static_cast<std::uint32_t>(_mm_cvtsi128_si32(_mm_packus_epi16(down, down)));
#else
    std::uint32_t p00, p10, p01, p11;
    std::memcpy(&p00, at, 4);
    std::memcpy(&p10, at + 4, 4);
    std::memcpy(&p01, at + stride, 4);
    std::memcpy(&p11, at + stride + 4, 4);
    return mix(mix(p00, p10, wx), mix(p01, p11, wx), wy);
#endif
}

std::optional<std::pair<int, int>> drawnPixelSize(const Rect& rect, const Linear& toDevice) {
    // As cairo_matrix_transform_distance maps the rectangle's sides.
    const double wx = toDevice.xx * rect.width, wy = toDevice.yx * rect.width;
    const double hx = toDevice.xy * rect.height, hy = toDevice.yy * rect.height;
    const long pw = std::lround(std::hypot(wx, wy)), ph = std::lround(std::hypot(hx, hy));
    if (pw <= 0 || ph <= 0 || pw > maxImagePixels || ph > maxImagePixels) return std::nullopt;
    return std::pair{static_cast<int>(pw), static_cast<int>(ph)};
}

bool drawnFromRows(const imaging::Image& image, int width, int height) {
    // The header's first chunk: IHDR's width and height, big-endian, then depth, colour type,
    // compression, filter and interlace method.
    const std::string_view bytes = image.encodedBytes();
    if (bytes.size() < 33 || !bytes.starts_with(pngSignature) || bytes.substr(12, 4) != "IHDR") return false;
    const auto at = [&](std::size_t i) {
        const auto* b = reinterpret_cast<const unsigned char*>(bytes.data()) + i;
        return (std::uint32_t{b[0]} << 24) | (std::uint32_t{b[1]} << 16) | (std::uint32_t{b[2]} << 8) | b[3];
    };
    return at(16) == static_cast<std::uint32_t>(width) && at(20) == static_cast<std::uint32_t>(height) && bytes[28] == 0;
}

/// Rows of a PNG file decoded top to bottom as they are asked for, premultiplied as the
/// image decoder makes them; rows above those asked for last are let go.
class StreamedRows {
public:
    /// Nothing unless `bytes` are a PNG file whose rows come in order (not interlaced).
    static std::shared_ptr<StreamedRows> open(std::string_view bytes) {
        if (!bytes.starts_with(pngSignature)) return nullptr;
        auto out = std::make_shared<StreamedRows>();
        spng_ctx* ctx = out->ctx_.get();
        if (!ctx) return nullptr;
        spng_set_image_limits(ctx, maxPngSide, maxPngSide);
        spng_ihdr ihdr{};
        if (spng_set_png_buffer(ctx, bytes.data(), bytes.size()) != 0 || spng_get_ihdr(ctx, &ihdr) != 0 ||
            ihdr.interlace_method != SPNG_INTERLACE_NONE ||
            static_cast<long long>(ihdr.width) * ihdr.height > maxPngPixels ||
            spng_decode_image(ctx, nullptr, 0, SPNG_FMT_RGBA8, SPNG_DECODE_TRNS | SPNG_DECODE_PROGRESSIVE) != 0)
            return nullptr;
        out->width_ = static_cast<int>(ihdr.width);
        out->height_ = static_cast<int>(ihdr.height);
        out->stride_ = cairo_format_stride_for_width(CAIRO_FORMAT_ARGB32, out->width_);
        out->rgba_.resize(static_cast<std::size_t>(out->width_) * 4);
        return out;
    }

    int width() const { return width_; }
    int height() const { return height_; }
    int stride() const { return stride_; }
    int first() const { return first_; }
    int count() const { return next_ - first_; }
    unsigned char* data() { return rows_.data(); }

    /// Holds rows [top, bottom) (within the picture) and none above: false when rows above
    /// those already let go are asked for, or the file is damaged before `bottom`.
    bool hold(int top, int bottom) {
        top = std::clamp(top, 0, height_);
        bottom = std::clamp(bottom, top, height_);
        if (top < first_ || failed_) return false;
        const auto rowBytes = static_cast<std::size_t>(stride_);
        const int drop = std::min(top, next_) - first_;
        if (drop > 0) {
            rows_.erase(rows_.begin(), rows_.begin() + static_cast<std::ptrdiff_t>(drop * rowBytes));
            first_ += drop;
        }
        if (first_ < top) first_ = next_ = top;  // not reached yet: rows in between are skipped below
        while (next_ < bottom) {
            if (decoded_ > next_) return false;
            const int status = spng_decode_row(ctx_.get(), rgba_.data(), rgba_.size());
            if (status != 0 && status != SPNG_EOI) {
                failed_ = true;
                return false;
            }
            if (decoded_++ < first_) continue;  // above what is asked for
            rows_.resize(rows_.size() + rowBytes);
            imaging::premultiplyRgba(rgba_.data(), width_,
                                     reinterpret_cast<std::uint32_t*>(rows_.data() + rows_.size() - rowBytes));
            ++next_;
        }
        return true;
    }

private:
    struct ContextFree {
        void operator()(spng_ctx* ctx) const { spng_ctx_free(ctx); }
    };
    std::unique_ptr<spng_ctx, ContextFree> ctx_{spng_ctx_new(0)};
    int width_ = 0, height_ = 0, stride_ = 0;
    int first_ = 0, next_ = 0;  ///< rows [first_, next_) are held
    int decoded_ = 0;           ///< rows the decoder has handed over
    bool failed_ = false;
    std::vector<std::uint8_t> rgba_;
    std::vector<std::uint8_t> rows_;
};

// A PNG picture at its own size, upright, on a banded canvas: drawn from the rows near the
// band alone, so that it is never decoded whole. The band's pixels are those of drawing the
// whole picture: bilinear sampling reaches at most a row beyond the band's, and two are kept.
bool Replay::drawStreamed(const DrawImage& c, int width, int height) {
    if (!bands_ || vector_ || measuring_) return false;
    Bands::Kept& kept = bands_->kept(next_);
    const std::lock_guard making(kept.making);
    if (!kept.streamed) {
        if (!drawnFromRows(c.image, width, height)) return false;
        kept.streamed = StreamedRows::open(c.image.encodedBytes());
        if (!kept.streamed) return false;
        kept.image = c.image;  // the bytes read from
    }
    StreamedRows& rows = *kept.streamed;
    if (rows.width() != width || rows.height() != height) return false;
    cairo_save(cr_);
    cairo_translate(cr_, c.rect.x, c.rect.y);
    cairo_scale(cr_, c.rect.width / width, c.rect.height / height);
    cairo_matrix_t toImage;
    cairo_get_matrix(cr_, &toImage);
    if (toImage.xy != 0 || toImage.yx != 0 || cairo_matrix_invert(&toImage) != CAIRO_STATUS_SUCCESS) {
        cairo_restore(cr_);
        return false;
    }
    const double top = toImage.yy * bands_->top + toImage.y0, bottom = toImage.yy * bands_->bottom + toImage.y0;
    const int first = static_cast<int>(std::floor(std::min(top, bottom))) - 2;
    const int last = static_cast<int>(std::ceil(std::max(top, bottom))) + 2;
    if (!rows.hold(first, last)) {
        cairo_restore(cr_);
        return false;
    }
    if (rows.count() > 0) {
        SurfacePtr surface(cairo_image_surface_create_for_data(rows.data(), CAIRO_FORMAT_ARGB32, width, rows.count(),
                                                               rows.stride()));
        if (cairo_surface_status(surface.get()) == CAIRO_STATUS_SUCCESS) {
            cairo_set_source_surface(cr_, surface.get(), 0, rows.first());
            cairo_pattern_t* pattern = cairo_get_source(cr_);
            cairo_pattern_set_filter(pattern, CAIRO_FILTER_BILINEAR);
            cairo_pattern_set_extend(pattern, CAIRO_EXTEND_PAD);
            cairo_rectangle(cr_, 0, 0, width, height);
            cairo_clip(cr_);
            cairo_paint_with_alpha(cr_, opacity_);
        }
        cairo_restore(cr_);
        cairo_surface_finish(surface.get());
        return true;
    }
    cairo_restore(cr_);
    return true;
}

namespace {

bool usable(const imaging::PixelBuffer* buffer) {
    return buffer && buffer->width > 0 && buffer->height > 0 &&
           buffer->stride >= cairo_format_stride_for_width(CAIRO_FORMAT_ARGB32, buffer->width) &&
           buffer->data.size() >= static_cast<std::size_t>(buffer->stride) * static_cast<std::size_t>(buffer->height);
}

}  // namespace

void Replay::draw(const DrawImage& c) {
    if (c.image.empty() || !finite(c.rect) || c.rect.width <= 0 || c.rect.height <= 0) return;
    if (coverageOnly_) {
        cairo_set_source_rgba(cr_, 0, 0, 0, 1);
        cairo_rectangle(cr_, c.rect.x, c.rect.y, c.rect.width, c.rect.height);
        cairo_fill(cr_);
        return;
    }
    // Decode at exactly the size the image covers on the device.
    cairo_matrix_t ctm;
    cairo_get_matrix(cr_, &ctm);
    const auto size = drawnPixelSize(c.rect, ctm);
    if (!size) return;
    const auto [pw, ph] = *size;
    // A picture without transparency drawn for its coverage alone needs no pixels: the same
    // placement and sampling, of opaque texels, give the alpha its pixels would, to the bit.
    const bool coverage = opaqueAsCoverage_ && c.image.opaque();
    std::shared_ptr<const imaging::PixelBuffer> buffer;
    // A picture still being decoded, on a canvas painted in bands: each band draws from the
    // rows it samples as soon as they are made, not once the whole picture is.
    std::shared_ptr<const imaging::DecodingRows> decoding;
    if (!coverage) {
        if (drawStreamed(c, pw, ph)) return;
        if (bands_ && !vector_ && !measuring_) decoding = c.image.rowsBeingDecoded(pw, ph);
        if (!decoding) {
            buffer = pixelsFor(c, pw, ph);
            if (!usable(buffer.get())) return;
        }
    }
    const int width = buffer ? buffer->width : pw, height = buffer ? buffer->height : ph;
    cairo_save(cr_);
    cairo_translate(cr_, c.rect.x, c.rect.y);
    cairo_scale(cr_, c.rect.width / width, c.rect.height / height);
    cairo_matrix_t toDevice;
    cairo_get_matrix(cr_, &toDevice);
    const std::uint8_t* texels = buffer ? buffer->data.data() : nullptr;
    int stride = buffer ? buffer->stride : 0;
    const bool turned = toDevice.xy != 0 || toDevice.yx != 0;
    // Where it shows, found once: for the rows a decode must have made, and for a turned
    // picture's pixels.
    const auto shown = decoding || turned ? pixelsShown(width, height, toDevice) : std::nullopt;
    if (decoding) {
        const auto ready = decoding->waitFor(shown ? rowsSampled(*shown, toDevice, height) : 0);
        if (ready.ended) {
            buffer = ready.whole ? pixelsFor(c, pw, ph) : nullptr;
            if (!usable(buffer.get()) || buffer->width != width || buffer->height != height) {
                cairo_restore(cr_);
                return;
            }
            texels = buffer->data.data();
            stride = buffer->stride;
        } else if (!ready.data) {
            // Nothing of it shows here (its rows, if any, come with the decode's end).
            cairo_restore(cr_);
            return;
        } else {
            texels = ready.data;
            stride = ready.stride;
            // The pixels the decode ends with are let go when the bands are past the picture.
            Bands::Kept& kept = bands_->kept(next_);
            const std::lock_guard making(kept.making);
            kept.image = c.image;
            kept.drawnAsDecoded = true;
        }
    }
    SurfacePtr surface;
    if (turned) {
        // Turned: resample here (Cairo's turned bilinear path is several times slower) and
        // hand Cairo an upright picture, which vector output embeds in place of the picture.
        if (auto upright = shown ? turnedImage(texels, stride, width, height, toDevice, *shown) : std::nullopt) {
            if (vector_) attachPng(upright->surface.get());
            cairo_identity_matrix(cr_);
            cairo_set_source_surface(cr_, upright->surface.get(), upright->x, upright->y);
            cairo_paint_with_alpha(cr_, opacity_);
        }
    } else {
        if (coverage) {
            cairo_set_source_rgba(cr_, 0, 0, 0, 1);
        } else {
            // Vector output embeds the picture once for the document, already encoded.
            surface.reset(vector_ ? cairo_surface_reference(vectorPicture(cr_, buffer))
                                  : cairo_image_surface_create_for_data(const_cast<unsigned char*>(texels),
                                                                        CAIRO_FORMAT_ARGB32, width, height, stride));
            if (!surface || cairo_surface_status(surface.get()) != CAIRO_STATUS_SUCCESS) {
                cairo_restore(cr_);
                return;
            }
            cairo_set_source_surface(cr_, surface.get(), 0, 0);
            cairo_pattern_t* pattern = cairo_get_source(cr_);
            // Decoded at the drawn size, so bilinear sampling loses nothing.
            cairo_pattern_set_filter(pattern, CAIRO_FILTER_BILINEAR);
            cairo_pattern_set_extend(pattern, CAIRO_EXTEND_PAD);
        }
        cairo_rectangle(cr_, 0, 0, width, height);
        cairo_clip(cr_);
        cairo_paint_with_alpha(cr_, opacity_);
    }
    cairo_restore(cr_);
    // The source must not outlive the buffer it points into (vector output keeps the buffer).
    if (surface && !vector_) cairo_surface_finish(surface.get());
}

std::optional<Replay::Shown> Replay::pixelsShown(int width, int height, const cairo_matrix_t& toDevice) const {
    const DeviceBox box =
        pixelsAround(transformedBounds({0, 0, double(width), double(height)}, toDevice), deviceWidth_, deviceHeight_);
    if (box.width <= 0 || box.height <= 0) return std::nullopt;
    double cx0 = 0, cy0 = 0, cx1 = 0, cy1 = 0;
    cairo_save(cr_);
    cairo_identity_matrix(cr_);
    cairo_clip_extents(cr_, &cx0, &cy0, &cx1, &cy1);
    cairo_restore(cr_);
    const int x0 = std::max(box.x, static_cast<int>(std::floor(cx0)) - 1);
    const int y0 = std::max(box.y, static_cast<int>(std::floor(cy0)) - 1);
    const int x1 = std::min(box.x + box.width, static_cast<int>(std::ceil(cx1)) + 1);
    const int y1 = std::min(box.y + box.height, static_cast<int>(std::ceil(cy1)) + 1);
    if (x1 <= x0 || y1 <= y0) return std::nullopt;
    return Shown{box, DeviceBox{x0, y0, x1 - x0, y1 - y0}};
}

int Replay::rowsSampled(const Shown& shown, const cairo_matrix_t& toDevice, int height) {
    cairo_matrix_t toImage = toDevice;
    if (cairo_matrix_invert(&toImage) != CAIRO_STATUS_SUCCESS) return 0;
    // The lowest picture row any shown pixel samples lies under one of the corners (the map
    // is affine); bilinear sampling reaches the row below it, and one more is kept for the
    // rounding of the sample positions.
    double lowest = 0;
    const DeviceBox& visible = shown.visible;
    for (const int x : {visible.x, visible.x + visible.width}) {
        for (const int y : {visible.y, visible.y + visible.height}) {
            double px = x, py = y;
            cairo_matrix_transform_point(&toImage, &px, &py);
            lowest = std::max(lowest, py);
        }
    }
    if (!std::isfinite(lowest)) return height;
    return static_cast<int>(std::clamp(std::ceil(lowest) + 2, 0.0, static_cast<double>(height)));
}

// The picture mapped onto device pixels by `toDevice` (picture pixels to device pixels), as
// an upright surface over the canvas pixels it covers that the clip shows (a band's rows, a
// card's rounded frame). Bilinear, transparent outside the picture, so its edges come out
// antialiased. Each pixel is sampled where it would be were the whole picture turned, so a
// clip or a band changes which pixels are made, never their values.
std::optional<Replay::Upright> Replay::turnedImage(const std::uint8_t* texels, int stride, int width, int height,
                                                   const cairo_matrix_t& toDevice, const Shown& shown) const {
    cairo_matrix_t toImage = toDevice;
    if (cairo_matrix_invert(&toImage) != CAIRO_STATUS_SUCCESS) return std::nullopt;
    const DeviceBox& box = shown.box;
    const int x0 = shown.visible.x, y0 = shown.visible.y, x1 = x0 + shown.visible.width, y1 = y0 + shown.visible.height;

    Upright out;
    out.x = x0;
    out.y = y0;
    // Every pixel of the surface is set below: its memory need not be cleared first.
    const int dstStride = cairo_format_stride_for_width(CAIRO_FORMAT_ARGB32, x1 - x0);
    if (dstStride <= 0) return std::nullopt;
    std::unique_ptr<unsigned char[]> memory(new (std::nothrow)
                                                unsigned char[static_cast<std::size_t>(dstStride) * static_cast<std::size_t>(y1 - y0)]);
    if (!memory) return std::nullopt;
    unsigned char* dst = memory.get();
    out.surface.reset(cairo_image_surface_create_for_data(dst, CAIRO_FORMAT_ARGB32, x1 - x0, y1 - y0, dstStride));
    static const cairo_user_data_key_t heldMemory{};
    if (cairo_surface_status(out.surface.get()) != CAIRO_STATUS_SUCCESS ||
        cairo_surface_set_user_data(out.surface.get(), &heldMemory, memory.get(),
                                    [](void* p) { delete[] static_cast<unsigned char*>(p); }) != CAIRO_STATUS_SUCCESS)
        return std::nullopt;
    memory.release();  // the surface's now
    // Without pixels, every texel of the picture is opaque black: the blends below then give
    // the alpha the pixels would.
    constexpr std::uint32_t opaque = 0xff000000u;
    const std::uint8_t* src = texels;
    const auto texel = [&](int x, int y) -> std::uint32_t {
        if (x < 0 || y < 0 || x >= width || y >= height) return 0;
        if (!src) return opaque;
        std::uint32_t v;
        std::memcpy(&v, src + static_cast<std::ptrdiff_t>(y) * stride + x * 4, 4);
        return v;
    };
    // Picture coordinates in 16.16 fixed point, stepped by one device pixel along a row from
    // the box's left edge.
    constexpr double one = 65536.0;
    const auto stepX = static_cast<std::int64_t>(std::llround(toImage.xx * one));
    const auto stepY = static_cast<std::int64_t>(std::llround(toImage.yx * one));
    const std::int64_t limitX = static_cast<std::int64_t>(width) << 16;
    const std::int64_t limitY = static_cast<std::int64_t>(height) << 16;
    for (int y = y0; y < y1; ++y) {
        auto* row = reinterpret_cast<std::uint32_t*>(dst + static_cast<std::ptrdiff_t>(y - y0) * dstStride);
        double startX = box.x + 0.5, startY = y + 0.5;
        cairo_matrix_transform_point(&toImage, &startX, &startY);
        auto sx = static_cast<std::int64_t>(std::llround((startX - 0.5) * one)) + (x0 - box.x) * stepX;
        auto sy = static_cast<std::int64_t>(std::llround((startY - 0.5) * one)) + (x0 - box.x) * stepY;
        for (int x = x0; x < x1; ++x, sx += stepX, sy += stepY) {
            if (sx <= -65536 || sy <= -65536 || sx >= limitX || sy >= limitY) {
                row[x - x0] = 0;
                continue;
            }
            const int ix = static_cast<int>(sx >> 16), iy = static_cast<int>(sy >> 16);
            const auto wx = static_cast<std::uint32_t>((sx >> 8) & 0xff);
            const auto wy = static_cast<std::uint32_t>((sy >> 8) & 0xff);
            if (ix >= 0 && iy >= 0 && ix + 1 < width && iy + 1 < height) {
                // A blend of four opaque texels, without pixels.
                row[x - x0] = src ? bilinear(src + static_cast<std::ptrdiff_t>(iy) * stride + ix * 4, stride, wx, wy) : opaque;
                continue;
            }
            const std::uint32_t p00 = texel(ix, iy), p10 = texel(ix + 1, iy), p01 = texel(ix, iy + 1),
                                p11 = texel(ix + 1, iy + 1);
            row[x - x0] = mix(mix(p00, p10, wx), mix(p01, p11, wx), wy);
        }
    }
    cairo_surface_mark_dirty(out.surface.get());
    return out;
}

}  // namespace platform::toolkit::detail
