#include "platform/toolkit/paint/CairoCanvas.hpp"

#include <cairo-svg.h>
#include <cairo.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>
#include <numbers>
#include <vector>

#include "platform/toolkit/paint/Blur.hpp"
#include "platform/toolkit/paint/Path.hpp"

namespace platform::toolkit {

namespace {

struct SurfaceDestroy {
    void operator()(cairo_surface_t* s) const { cairo_surface_destroy(s); }
};
struct ContextDestroy {
    void operator()(cairo_t* c) const { cairo_destroy(c); }
};
struct PatternDestroy {
    void operator()(cairo_pattern_t* p) const { cairo_pattern_destroy(p); }
};
using SurfacePtr = std::unique_ptr<cairo_surface_t, SurfaceDestroy>;
using ContextPtr = std::unique_ptr<cairo_t, ContextDestroy>;
using PatternPtr = std::unique_ptr<cairo_pattern_t, PatternDestroy>;

// No widget is larger than this many points on a side; anything bigger is a caller's mistake.
constexpr double maxCanvasPoints = 2048;
// Guards the image decoder against absurd drawn sizes from a broken layout.
constexpr int maxImagePixels = 4 * std::max(imaging::maxDrawnPixelWidth, imaging::maxDrawnPixelHeight);

cairo_status_t appendToString(void* closure, const unsigned char* data, unsigned int length) {
    static_cast<std::string*>(closure)->append(reinterpret_cast<const char*>(data), length);
    return CAIRO_STATUS_SUCCESS;
}

struct ReadCursor {
    std::string_view bytes;
    std::size_t offset = 0;
};

cairo_status_t readFromString(void* closure, unsigned char* data, unsigned int length) {
    auto* cursor = static_cast<ReadCursor*>(closure);
    if (cursor->bytes.size() - cursor->offset < length) return CAIRO_STATUS_READ_ERROR;
    std::memcpy(data, cursor->bytes.data() + cursor->offset, length);
    cursor->offset += length;
    return CAIRO_STATUS_SUCCESS;
}

void appendPath(cairo_t* cr, const Path& path) {
    for (const PathCommand& c : path) {
        switch (c.verb) {
        case PathCommand::Verb::Move: cairo_move_to(cr, c.p[0].x, c.p[0].y); break;
        case PathCommand::Verb::Line: cairo_line_to(cr, c.p[0].x, c.p[0].y); break;
        case PathCommand::Verb::Cubic:
            cairo_curve_to(cr, c.p[0].x, c.p[0].y, c.p[1].x, c.p[1].y, c.p[2].x, c.p[2].y);
            break;
        case PathCommand::Verb::Close: cairo_close_path(cr); break;
        }
    }
}

bool finite(const Rect& r) {
    return std::isfinite(r.x) && std::isfinite(r.y) && std::isfinite(r.width) && std::isfinite(r.height);
}

// Lock-screen vibrancy: what shows is brightness, as white over whatever lies behind.
Rgba vibrant(const Rgba& c) {
    const double luma = 0.2126 * c.red + 0.7152 * c.green + 0.0722 * c.blue;
    return {1, 1, 1, std::clamp(luma * c.alpha, 0.0, 1.0)};
}

void vibrantPixels(cairo_surface_t* surface) {
    cairo_surface_flush(surface);
    unsigned char* data = cairo_image_surface_get_data(surface);
    const int w = cairo_image_surface_get_width(surface), h = cairo_image_surface_get_height(surface);
    const int stride = cairo_image_surface_get_stride(surface);
    for (int y = 0; y < h; ++y) {
        auto* row = reinterpret_cast<std::uint32_t*>(data + static_cast<std::ptrdiff_t>(y) * stride);
        for (int x = 0; x < w; ++x) {
            const std::uint32_t p = row[x];
            // Premultiplied: the luma of the stored channels is already luma x alpha.
            const double luma = 0.2126 * ((p >> 16) & 0xff) + 0.7152 * ((p >> 8) & 0xff) + 0.0722 * (p & 0xff);
            const auto v = static_cast<std::uint32_t>(std::clamp(std::lround(luma), 0L, 255L));
            row[x] = (v << 24) | (v << 16) | (v << 8) | v;
        }
    }
    cairo_surface_mark_dirty(surface);
}

struct GroupState {
    bool pushed = false;  // content goes to an intermediate surface
    double opacity = 1;
    std::optional<Shadow> shadow;
};

// One replay of a display list onto a context whose user space is in points.
class Replay {
public:
    Replay(cairo_t* cr, const PangoTextMeasurer& text, const ColorCatalog& colors, const SymbolSet& symbols,
           Appearance appearance, bool vibrantColors, int deviceWidth, int deviceHeight, double scale)
        : cr_(cr), text_(text), colors_(colors), symbols_(symbols), appearance_(appearance),
          vibrant_(vibrantColors), deviceWidth_(deviceWidth), deviceHeight_(deviceHeight), scale_(scale) {}

    void run(const DisplayList& list) {
        for (const DisplayCommand& command : list.commands) std::visit([this](const auto& c) { draw(c); }, command);
        while (!groups_.empty()) draw(EndGroup{});  // an unclosed group ends with the list
    }

private:
    Rgba resolve(const Color& color) const {
        const Rgba c = colors_.resolve(color, appearance_);
        return vibrant_ ? vibrant(c) : c;
    }

    // Sets the source for `paint` spread over `rect`. False when it would draw nothing.
    bool setSource(const Paint& paint, const Rect& rect) {
        if (const auto* color = std::get_if<Color>(&paint)) {
            const Rgba c = resolve(*color);
            if (c.alpha <= 0) return false;
            cairo_set_source_rgba(cr_, c.red, c.green, c.blue, c.alpha);
            return true;
        }
        const auto& gradient = std::get<LinearGradient>(paint);
        if (gradient.stops.empty()) return false;
        const double x0 = rect.x + gradient.startPoint.x * rect.width, y0 = rect.y + gradient.startPoint.y * rect.height;
        const double x1 = rect.x + gradient.endPoint.x * rect.width, y1 = rect.y + gradient.endPoint.y * rect.height;
        PatternPtr pattern(cairo_pattern_create_linear(x0, y0, x1, y1));
        bool visible = false;
        for (const GradientStop& stop : gradient.stops) {
            const Rgba c = resolve(stop.color);
            visible = visible || c.alpha > 0;
            cairo_pattern_add_color_stop_rgba(pattern.get(), std::clamp(stop.location, 0.0, 1.0), c.red, c.green,
                                              c.blue, c.alpha);
        }
        if (!visible) return false;
        cairo_pattern_set_extend(pattern.get(), CAIRO_EXTEND_PAD);
        cairo_set_source(cr_, pattern.get());
        return true;
    }

    void draw(const FillShape& c) {
        if (!finite(c.rect) || c.rect.width <= 0 || c.rect.height <= 0) return;
        if (!setSource(c.paint, c.rect)) return;
        cairo_set_antialias(cr_, c.shape.antialiased ? CAIRO_ANTIALIAS_DEFAULT : CAIRO_ANTIALIAS_NONE);
        appendPath(cr_, shapePath(c.rect, c.shape));
        cairo_fill(cr_);
        cairo_set_antialias(cr_, CAIRO_ANTIALIAS_DEFAULT);
    }

    void draw(const StrokeArc& c) {
        if (!(c.radius > 0) || !(c.lineWidth > 0) || !std::isfinite(c.startDegrees) || !std::isfinite(c.endDegrees))
            return;
        const Rect box{c.center.x - c.radius, c.center.y - c.radius, 2 * c.radius, 2 * c.radius};
        if (!setSource(c.paint, box)) return;
        // 0 degrees at 12 o'clock, clockwise: Cairo counts from 3 o'clock, clockwise in y-down space.
        const auto toRadians = [](double degrees) { return (degrees - 90) * std::numbers::pi / 180; };
        const double sweep = std::clamp(c.endDegrees - c.startDegrees, 0.0, 360.0);
        cairo_new_path(cr_);
        cairo_arc(cr_, c.center.x, c.center.y, c.radius, toRadians(c.startDegrees),
                  toRadians(c.startDegrees) + sweep * std::numbers::pi / 180);
        cairo_set_line_width(cr_, c.lineWidth);
        cairo_set_line_cap(cr_, c.roundCaps ? CAIRO_LINE_CAP_ROUND : CAIRO_LINE_CAP_BUTT);
        cairo_stroke(cr_);
    }

    void draw(const DrawText& c) {
        if (!finite(c.rect) || c.run.text.empty()) return;
        if (!setSource(c.paint, c.rect)) return;
        text_.draw(cr_, c.run, c.rect);
    }

    void draw(const DrawImage& c) {
        if (c.image.empty() || !finite(c.rect) || c.rect.width <= 0 || c.rect.height <= 0) return;
        // Decode at exactly the size the image covers on the device.
        double wx = c.rect.width, wy = 0, hx = 0, hy = c.rect.height;
        cairo_user_to_device_distance(cr_, &wx, &wy);
        cairo_user_to_device_distance(cr_, &hx, &hy);
        const long pw = std::lround(std::hypot(wx, wy)), ph = std::lround(std::hypot(hx, hy));
        if (pw <= 0 || ph <= 0 || pw > maxImagePixels || ph > maxImagePixels) return;
        auto buffer = c.image.pixels(static_cast<int>(pw), static_cast<int>(ph));
        if (!buffer || buffer->width <= 0 || buffer->height <= 0 ||
            buffer->stride < cairo_format_stride_for_width(CAIRO_FORMAT_ARGB32, buffer->width) ||
            buffer->data.size() < static_cast<std::size_t>(buffer->stride) * static_cast<std::size_t>(buffer->height))
            return;
        SurfacePtr surface(cairo_image_surface_create_for_data(const_cast<unsigned char*>(buffer->data.data()),
                                                               CAIRO_FORMAT_ARGB32, buffer->width, buffer->height,
                                                               buffer->stride));
        if (cairo_surface_status(surface.get()) != CAIRO_STATUS_SUCCESS) return;
        cairo_save(cr_);
        cairo_translate(cr_, c.rect.x, c.rect.y);
        cairo_scale(cr_, c.rect.width / buffer->width, c.rect.height / buffer->height);
        cairo_set_source_surface(cr_, surface.get(), 0, 0);
        cairo_pattern_t* pattern = cairo_get_source(cr_);
        cairo_pattern_set_filter(pattern, CAIRO_FILTER_GOOD);
        cairo_pattern_set_extend(pattern, CAIRO_EXTEND_PAD);
        cairo_rectangle(cr_, 0, 0, buffer->width, buffer->height);
        cairo_fill(cr_);
        cairo_restore(cr_);
        // The source must not outlive the buffer it points into.
        cairo_surface_finish(surface.get());
    }

    void draw(const DrawSymbol& c) {
        if (!finite(c.rect) || c.rect.width <= 0 || c.rect.height <= 0) return;
        const Symbol* found = symbols_.find(c.name);
        const Symbol& symbol = found ? *found : SymbolSet::placeholder();
        if (symbol.bounds.width <= 0 || symbol.bounds.height <= 0) return;
        if (!setSource(c.paint, c.rect)) return;
        const double k = std::min(c.rect.width / symbol.bounds.width, c.rect.height / symbol.bounds.height);
        cairo_save(cr_);
        cairo_translate(cr_, c.rect.x + (c.rect.width - symbol.bounds.width * k) / 2,
                        c.rect.y + (c.rect.height - symbol.bounds.height * k) / 2);
        cairo_scale(cr_, k, k);
        cairo_translate(cr_, -symbol.bounds.x, -symbol.bounds.y);
        const double stroke = SymbolSet::strokeWidth(c.font.weight);
        // Filled glyphs grow a little with weight too, by an outline of the extra stroke.
        const double fillGrowth = std::max(0.0, stroke - SymbolSet::regularStrokeWidth);
        cairo_set_line_cap(cr_, CAIRO_LINE_CAP_ROUND);
        cairo_set_line_join(cr_, CAIRO_LINE_JOIN_ROUND);
        cairo_set_fill_rule(cr_, CAIRO_FILL_RULE_WINDING);
        for (const SymbolLayer& layer : symbol.layers) {
            cairo_new_path(cr_);
            appendPath(cr_, layer.path);
            const bool fill = layer.paint != SymbolLayer::Paint::Stroke;
            const bool strokeIt = layer.paint != SymbolLayer::Paint::Fill;
            if (fill) cairo_fill_preserve(cr_);
            if (strokeIt || fillGrowth > 0) {
                cairo_set_line_width(cr_, strokeIt ? stroke : fillGrowth);
                cairo_stroke_preserve(cr_);
            }
            cairo_new_path(cr_);
        }
        cairo_restore(cr_);
    }

    void draw(const BeginGroup& c) {
        GroupState state;
        state.opacity = std::clamp(std::isfinite(c.opacity) ? c.opacity : 1.0, 0.0, 1.0);
        state.shadow = c.shadow;
        state.pushed = state.opacity < 1 || state.shadow.has_value();
        if (state.pushed) cairo_push_group(cr_);
        cairo_save(cr_);
        // Clip, then turn: the clip is cut in the content's own axes and turns with it.
        if (c.rotation && std::isfinite(c.rotation->degrees) && c.rotation->degrees != 0) {
            cairo_translate(cr_, c.rotation->anchor.x, c.rotation->anchor.y);
            cairo_rotate(cr_, c.rotation->degrees * std::numbers::pi / 180);
            cairo_translate(cr_, -c.rotation->anchor.x, -c.rotation->anchor.y);
        }
        if (c.clip && finite(c.clip->first)) {
            cairo_set_antialias(cr_, c.clip->second.antialiased ? CAIRO_ANTIALIAS_DEFAULT : CAIRO_ANTIALIAS_NONE);
            cairo_new_path(cr_);
            appendPath(cr_, shapePath(c.clip->first, c.clip->second));
            cairo_clip(cr_);
            cairo_set_antialias(cr_, CAIRO_ANTIALIAS_DEFAULT);
        }
        groups_.push_back(state);
    }

    void draw(const EndGroup&) {
        if (groups_.empty()) return;  // more ends than beginnings: nothing to close
        const GroupState state = groups_.back();
        groups_.pop_back();
        cairo_restore(cr_);
        if (!state.pushed) return;
        PatternPtr content(cairo_pop_group(cr_));
        if (state.shadow) drawShadow(content.get(), *state.shadow, state.opacity);
        cairo_set_source(cr_, content.get());
        cairo_paint_with_alpha(cr_, state.opacity);
    }

    // The shadow is the blurred coverage of the finished group, tinted and offset, drawn under it.
    void drawShadow(cairo_pattern_t* content, const Shadow& shadow, double opacity) {
        const Rgba tint = resolve(shadow.color);
        if (tint.alpha <= 0 || opacity <= 0 || !std::isfinite(shadow.x) || !std::isfinite(shadow.y)) return;
        SurfacePtr mask(cairo_image_surface_create(CAIRO_FORMAT_A8, deviceWidth_, deviceHeight_));
        if (cairo_surface_status(mask.get()) != CAIRO_STATUS_SUCCESS) return;
        {
            ContextPtr m(cairo_create(mask.get()));
            cairo_matrix_t ctm;
            cairo_get_matrix(cr_, &ctm);
            cairo_set_matrix(m.get(), &ctm);
            cairo_set_source(m.get(), content);
            cairo_paint_with_alpha(m.get(), opacity);
        }
        cairo_surface_flush(mask.get());
        unsigned char* data = cairo_image_surface_get_data(mask.get());
        const int stride = cairo_image_surface_get_stride(mask.get());
        // Blur only around what was drawn.
        int minX = deviceWidth_, minY = deviceHeight_, maxX = -1, maxY = -1;
        for (int y = 0; y < deviceHeight_; ++y) {
            const unsigned char* row = data + static_cast<std::ptrdiff_t>(y) * stride;
            for (int x = 0; x < deviceWidth_; ++x) {
                if (!row[x]) continue;
                minX = std::min(minX, x);
                maxX = std::max(maxX, x);
                minY = std::min(minY, y);
                maxY = std::max(maxY, y);
            }
        }
        if (maxX < 0) return;
        const double sigma = std::max(0.0, std::isfinite(shadow.radius) ? shadow.radius : 0.0) * scale_;
        const int reach = static_cast<int>(std::ceil(3 * sigma)) + 1;
        minX = std::max(0, minX - reach);
        minY = std::max(0, minY - reach);
        maxX = std::min(deviceWidth_ - 1, maxX + reach);
        maxY = std::min(deviceHeight_ - 1, maxY + reach);
        gaussianBlurAlpha(data + static_cast<std::ptrdiff_t>(minY) * stride + minX, maxX - minX + 1, maxY - minY + 1,
                          stride, sigma);
        cairo_surface_mark_dirty(mask.get());

        cairo_save(cr_);
        cairo_identity_matrix(cr_);
        cairo_set_source_rgba(cr_, tint.red, tint.green, tint.blue, tint.alpha);
        cairo_mask_surface(cr_, mask.get(), shadow.x * scale_, shadow.y * scale_);
        cairo_restore(cr_);
    }

    cairo_t* cr_;
    const PangoTextMeasurer& text_;
    const ColorCatalog& colors_;
    const SymbolSet& symbols_;
    Appearance appearance_;
    bool vibrant_;
    int deviceWidth_, deviceHeight_;
    double scale_;
    std::vector<GroupState> groups_;
};

struct Target {
    RenderStatus status = RenderStatus::Rendered;
    std::string message;
    Size size;
    int width = 0, height = 0;
};

Target checkTarget(const DisplayList& list, const CanvasOptions& options) {
    Target t;
    if (options.scale < 1 || options.scale > 3) {
        t.status = RenderStatus::InvalidScale;
        t.message = "scale " + std::to_string(options.scale) + " is not 1, 2 or 3";
        return t;
    }
    t.size = CairoCanvas::canvasSize(list, options);
    if (!(t.size.width > 0 && t.size.height > 0 && t.size.width <= maxCanvasPoints && t.size.height <= maxCanvasPoints)) {
        t.status = RenderStatus::InvalidCanvas;
        t.message = "the canvas must be between 0 and " + std::to_string(static_cast<int>(maxCanvasPoints)) +
                    " points on each side";
        return t;
    }
    t.width = static_cast<int>(std::lround(t.size.width * options.scale));
    t.height = static_cast<int>(std::lround(t.size.height * options.scale));
    if (t.width <= 0 || t.height <= 0) {
        t.status = RenderStatus::InvalidCanvas;
        t.message = "the canvas is smaller than a pixel";
    }
    return t;
}

}  // namespace

CairoCanvas::CairoCanvas(const PangoTextMeasurer& text, const ColorCatalog& colors, const SymbolSet& symbols)
    : text_(text), colors_(colors), symbols_(symbols) {}

Size CairoCanvas::canvasSize(const DisplayList& list, const CanvasOptions& options) {
    if (!options.family) return list.size;
    return familySize(options.device ? *options.device : defaultDevice(), *options.family);
}

namespace {

// Paints the list on a fresh context of `surface`: the family's mask, the list, and the lock
// screen's treatment of colours.
void paintOn(cairo_surface_t* surface, const Target& target, const DisplayList& list, const CanvasOptions& options,
             const PangoTextMeasurer& text, const ColorCatalog& colors, const SymbolSet& symbols) {
    ContextPtr cr(cairo_create(surface));
    cairo_scale(cr.get(), options.scale, options.scale);
    const bool accessory = options.family && isAccessory(*options.family);
    if (options.family && !accessory) {
        const double radius = (options.device ? *options.device : defaultDevice()).widgetCornerRadius;
        appendPath(cr.get(), shapePath({0, 0, target.size.width, target.size.height},
                                       ShapeGeometry::roundedRectangle(radius, CornerStyle::Continuous)));
        cairo_clip(cr.get());
    }
    // The lock screen shows content as white of varying strength over its own background.
    const Appearance appearance = accessory ? Appearance::Dark : options.appearance;
    Replay(cr.get(), text, colors, symbols, appearance, accessory, target.width, target.height, options.scale).run(list);
}

}  // namespace

RenderedPixels CairoCanvas::renderPixels(const DisplayList& list, const CanvasOptions& options) const {
    RenderedPixels out;
    const Target target = checkTarget(list, options);
    if (target.status != RenderStatus::Rendered) {
        out.status = target.status;
        out.message = target.message;
        return out;
    }
    SurfacePtr surface(cairo_image_surface_create(CAIRO_FORMAT_ARGB32, target.width, target.height));
    if (cairo_surface_status(surface.get()) != CAIRO_STATUS_SUCCESS) {
        out.message = "cannot make a " + std::to_string(target.width) + "x" + std::to_string(target.height) + " surface";
        return out;
    }
    paintOn(surface.get(), target, list, options, text_, colors_, symbols_);
    if (options.family && isAccessory(*options.family)) vibrantPixels(surface.get());
    cairo_surface_flush(surface.get());
    out.pixels.width = target.width;
    out.pixels.height = target.height;
    out.pixels.stride = cairo_image_surface_get_stride(surface.get());
    const unsigned char* data = cairo_image_surface_get_data(surface.get());
    out.pixels.data.assign(data, data + static_cast<std::size_t>(out.pixels.stride) * target.height);
    out.status = RenderStatus::Rendered;
    return out;
}

RenderedBytes CairoCanvas::renderPng(const DisplayList& list, const CanvasOptions& options) const {
    RenderedBytes out;
    auto pixels = renderPixels(list, options);
    out.status = pixels.status;
    out.message = std::move(pixels.message);
    if (pixels.status != RenderStatus::Rendered) return out;
    out.bytes = encodePng(pixels.pixels);
    if (out.bytes.empty()) {
        out.status = RenderStatus::DrawingFailed;
        out.message = "cannot write the PNG file";
    }
    return out;
}

RenderedBytes CairoCanvas::renderSvg(const DisplayList& list, const CanvasOptions& options) const {
    RenderedBytes out;
    const Target target = checkTarget(list, options);
    if (target.status != RenderStatus::Rendered) {
        out.status = target.status;
        out.message = target.message;
        return out;
    }
    {
        SurfacePtr surface(cairo_svg_surface_create_for_stream(appendToString, &out.bytes, target.width, target.height));
        if (cairo_surface_status(surface.get()) != CAIRO_STATUS_SUCCESS) {
            out.message = "cannot make an SVG surface";
            return out;
        }
        cairo_svg_surface_set_document_unit(surface.get(), CAIRO_SVG_UNIT_PX);
        paintOn(surface.get(), target, list, options, text_, colors_, symbols_);
        cairo_surface_finish(surface.get());
        if (cairo_surface_status(surface.get()) != CAIRO_STATUS_SUCCESS) {
            out.bytes.clear();
            out.message = "cannot write the SVG file";
            return out;
        }
    }
    out.status = RenderStatus::Rendered;
    return out;
}

const PangoTextMeasurer& defaultTextMeasurer() {
    static const PangoTextMeasurer measurer;
    return measurer;
}

const CairoCanvas& defaultCanvas() {
    static const CairoCanvas canvas(defaultTextMeasurer());
    return canvas;
}

RenderedBytes renderPng(const DisplayList& list, const CanvasOptions& options) {
    return defaultCanvas().renderPng(list, options);
}

RenderedBytes renderSvg(const DisplayList& list, const CanvasOptions& options) {
    return defaultCanvas().renderSvg(list, options);
}

std::optional<imaging::PixelBuffer> decodePng(std::string_view bytes) {
    ReadCursor cursor{bytes};
    SurfacePtr surface(cairo_image_surface_create_from_png_stream(readFromString, &cursor));
    if (cairo_surface_status(surface.get()) != CAIRO_STATUS_SUCCESS) return std::nullopt;
    // Whatever the file's format, hand back ARGB32.
    const int w = cairo_image_surface_get_width(surface.get()), h = cairo_image_surface_get_height(surface.get());
    SurfacePtr argb(cairo_image_surface_create(CAIRO_FORMAT_ARGB32, w, h));
    {
        ContextPtr cr(cairo_create(argb.get()));
        cairo_set_operator(cr.get(), CAIRO_OPERATOR_SOURCE);
        cairo_set_source_surface(cr.get(), surface.get(), 0, 0);
        cairo_paint(cr.get());
    }
    cairo_surface_flush(argb.get());
    imaging::PixelBuffer out;
    out.width = w;
    out.height = h;
    out.stride = cairo_image_surface_get_stride(argb.get());
    const unsigned char* data = cairo_image_surface_get_data(argb.get());
    out.data.assign(data, data + static_cast<std::size_t>(out.stride) * h);
    return out;
}

std::string encodePng(const imaging::PixelBuffer& pixels) {
    if (pixels.width <= 0 || pixels.height <= 0 ||
        pixels.stride < cairo_format_stride_for_width(CAIRO_FORMAT_ARGB32, pixels.width) ||
        pixels.data.size() < static_cast<std::size_t>(pixels.stride) * pixels.height)
        return {};
    SurfacePtr surface(cairo_image_surface_create_for_data(const_cast<unsigned char*>(pixels.data.data()),
                                                           CAIRO_FORMAT_ARGB32, pixels.width, pixels.height,
                                                           pixels.stride));
    std::string out;
    if (cairo_surface_write_to_png_stream(surface.get(), appendToString, &out) != CAIRO_STATUS_SUCCESS) return {};
    return out;
}

}  // namespace platform::toolkit
