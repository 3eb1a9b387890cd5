#include "platform/toolkit/paint/VectorPictures.hpp"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <map>
#include <string>

#include "platform/toolkit/paint/PngFile.hpp"

namespace platform::toolkit::detail {

namespace {

// The embedded pictures favour speed: the document is text around them and is rarely kept.
constexpr PngCompression embeddedCompression = PngCompression::Fast;

// Hands Cairo the PNG file to embed for `surface`; it keeps the bytes as long as the surface.
void attachBytes(cairo_surface_t* surface, std::string png) {
    if (png.empty()) return;  // Cairo encodes the picture itself
    auto* kept = new std::string(std::move(png));
    const auto* data = reinterpret_cast<const unsigned char*>(kept->data());
    if (cairo_surface_set_mime_data(surface, CAIRO_MIME_TYPE_PNG, data, kept->size(),
                                    [](void* p) { delete static_cast<std::string*>(p); }, kept) != CAIRO_STATUS_SUCCESS)
        delete kept;
}

// The pictures of one document, by the buffer they show. Each surface points into its buffer,
// which is kept with it.
struct DocumentPictures {
    struct Kept {
        std::shared_ptr<const imaging::PixelBuffer> buffer;
        cairo_surface_t* surface = nullptr;
    };
    std::map<const imaging::PixelBuffer*, Kept> pictures;

    ~DocumentPictures() {
        for (auto& [key, kept] : pictures) cairo_surface_destroy(kept.surface);
    }
};

const cairo_user_data_key_t documentKey{};

DocumentPictures& picturesOf(cairo_surface_t* target) {
    auto* found = static_cast<DocumentPictures*>(cairo_surface_get_user_data(target, &documentKey));
    if (found) return *found;
    auto* made = new DocumentPictures;
    if (cairo_surface_set_user_data(target, &documentKey, made, [](void* p) { delete static_cast<DocumentPictures*>(p); }) !=
        CAIRO_STATUS_SUCCESS) {
        // Cannot keep it with the target: kept for the process, which only costs memory.
        static DocumentPictures leftOver;
        delete made;
        return leftOver;
    }
    return *made;
}

}  // namespace

cairo_surface_t* vectorPicture(cairo_t* cr, const std::shared_ptr<const imaging::PixelBuffer>& buffer) {
    if (!buffer) return nullptr;
    DocumentPictures& document = picturesOf(cairo_get_target(cr));
    if (const auto found = document.pictures.find(buffer.get()); found != document.pictures.end())
        return found->second.surface;
    cairo_surface_t* surface = cairo_image_surface_create_for_data(
        const_cast<unsigned char*>(buffer->data.data()), CAIRO_FORMAT_ARGB32, buffer->width, buffer->height, buffer->stride);
    if (cairo_surface_status(surface) != CAIRO_STATUS_SUCCESS) {
        cairo_surface_destroy(surface);
        return nullptr;
    }
    attachBytes(surface, encodePng(*buffer, embeddedCompression));
    document.pictures.emplace(buffer.get(), DocumentPictures::Kept{buffer, surface});
    return surface;
}

void attachPng(cairo_surface_t* surface) {
    if (cairo_image_surface_get_format(surface) != CAIRO_FORMAT_ARGB32) return;
    cairo_surface_flush(surface);
    attachBytes(surface, encodePng(cairo_image_surface_get_data(surface), cairo_image_surface_get_width(surface),
                                   cairo_image_surface_get_height(surface), cairo_image_surface_get_stride(surface),
                                   embeddedCompression));
}

void paintVectorShadow(cairo_t* cr, cairo_surface_t* coverage, int reduce, const Rgba& tint, double x, double y,
                       int width, int height) {
    const int w = cairo_image_surface_get_width(coverage), h = cairo_image_surface_get_height(coverage);
    if (w <= 0 || h <= 0 || reduce <= 0 || width <= 0 || height <= 0) return;
    cairo_surface_t* picture = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, w, h);
    if (cairo_surface_status(picture) != CAIRO_STATUS_SUCCESS) {
        cairo_surface_destroy(picture);
        return;
    }
    // The tint, premultiplied by the coverage: what the raster painter's mask lets through.
    cairo_surface_flush(coverage);
    cairo_surface_flush(picture);
    const unsigned char* in = cairo_image_surface_get_data(coverage);
    unsigned char* out = cairo_image_surface_get_data(picture);
    const int inStride = cairo_image_surface_get_stride(coverage), outStride = cairo_image_surface_get_stride(picture);
    const double alpha = std::clamp(tint.alpha, 0.0, 1.0);
    const auto channel = [](double c) { return std::clamp(std::isfinite(c) ? c : 0.0, 0.0, 1.0); };
    const double red = channel(tint.red), green = channel(tint.green), blue = channel(tint.blue);
    std::uint32_t colours[256];
    for (int m = 0; m < 256; ++m) {
        const auto a = static_cast<std::uint32_t>(std::lround(alpha * m));
        const auto premultiplied = [a](double c) { return static_cast<std::uint32_t>(std::lround(c * a)); };
        colours[m] = a << 24 | premultiplied(red) << 16 | premultiplied(green) << 8 | premultiplied(blue);
    }
    for (int row = 0; row < h; ++row) {
        const unsigned char* from = in + static_cast<std::ptrdiff_t>(row) * inStride;
        auto* to = reinterpret_cast<std::uint32_t*>(out + static_cast<std::ptrdiff_t>(row) * outStride);
        for (int col = 0; col < w; ++col) to[col] = colours[from[col]];
    }
    cairo_surface_mark_dirty(picture);
    attachPng(picture);

    cairo_save(cr);
    cairo_identity_matrix(cr);
    cairo_rectangle(cr, x, y, width, height);
    cairo_clip(cr);
    cairo_translate(cr, x, y);
    cairo_scale(cr, reduce, reduce);
    cairo_set_source_surface(cr, picture, 0, 0);
    cairo_pattern_set_filter(cairo_get_source(cr), CAIRO_FILTER_BILINEAR);
    cairo_paint(cr);
    cairo_restore(cr);
    cairo_surface_destroy(picture);
}

}  // namespace platform::toolkit::detail
