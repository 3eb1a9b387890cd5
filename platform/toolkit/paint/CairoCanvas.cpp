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
#include "platform/toolkit/paint/PngFile.hpp"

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

Rect unite(const std::optional<Rect>& a, const Rect& b) {
    if (!a) return b;
    const double minX = std::min(a->x, b.x), minY = std::min(a->y, b.y);
    const double maxX = std::max(a->x + a->width, b.x + b.width), maxY = std::max(a->y + a->height, b.y + b.height);
    return {minX, minY, maxX - minX, maxY - minY};
}

std::optional<Rect> intersect(const Rect& a, const Rect& b) {
    const double minX = std::max(a.x, b.x), minY = std::max(a.y, b.y);
    const double maxX = std::min(a.x + a.width, b.x + b.width), maxY = std::min(a.y + a.height, b.y + b.height);
    if (maxX <= minX || maxY <= minY) return std::nullopt;
    return Rect{minX, minY, maxX - minX, maxY - minY};
}

Rect grow(const Rect& r, double by) { return {r.x - by, r.y - by, r.width + 2 * by, r.height + 2 * by}; }

// The smallest rectangle holding `r` mapped through `m`.
Rect transformedBounds(const Rect& r, const cairo_matrix_t& m) {
    double minX = infinity, minY = infinity, maxX = -infinity, maxY = -infinity;
    for (const Point corner : {Point{r.x, r.y}, Point{r.x + r.width, r.y}, Point{r.x, r.y + r.height},
                               Point{r.x + r.width, r.y + r.height}}) {
        double x = corner.x, y = corner.y;
        cairo_matrix_transform_point(&m, &x, &y);
        minX = std::min(minX, x);
        minY = std::min(minY, y);
        maxX = std::max(maxX, x);
        maxY = std::max(maxY, y);
    }
    return {minX, minY, maxX - minX, maxY - minY};
}

// A group's turn about its anchor, from the space inside the group to the space around it.
cairo_matrix_t rotationMatrix(const Rotation& rotation) {
    cairo_matrix_t m;
    cairo_matrix_init_translate(&m, rotation.anchor.x, rotation.anchor.y);
    cairo_matrix_rotate(&m, rotation.degrees * std::numbers::pi / 180);
    cairo_matrix_translate(&m, -rotation.anchor.x, -rotation.anchor.y);
    return m;
}

double shadowReach(const Shadow& shadow) {
    const double radius = std::isfinite(shadow.radius) ? std::max(0.0, shadow.radius) : 0.0;
    const double dx = std::isfinite(shadow.x) ? std::fabs(shadow.x) : 0.0;
    const double dy = std::isfinite(shadow.y) ? std::fabs(shadow.y) : 0.0;
    return 3 * radius + std::max(dx, dy);
}

bool usableRotation(const std::optional<Rotation>& r) {
    return r && std::isfinite(r->degrees) && r->degrees != 0 && std::isfinite(r->anchor.x) && std::isfinite(r->anchor.y);
}

// Where one command can draw, in the space it is given in. Text may reach a little past its box.
std::optional<Rect> commandBounds(const DisplayCommand& command) {
    std::optional<Rect> r;
    if (const auto* c = std::get_if<FillShape>(&command)) r = c->rect;
    else if (const auto* a = std::get_if<StrokeArc>(&command))
        r = grow({a->center.x - a->radius, a->center.y - a->radius, 2 * a->radius, 2 * a->radius}, a->lineWidth);
    else if (const auto* t = std::get_if<DrawText>(&command)) r = grow(t->rect, 0.5 * t->run.font.size);
    else if (const auto* i = std::get_if<DrawImage>(&command)) r = i->rect;
    else if (const auto* s = std::get_if<DrawSymbol>(&command)) r = s->rect;
    if (r && !finite(*r)) return std::nullopt;
    return r;
}

// Where the group opened at `begin` can draw, in the space outside it (its own shadow aside);
// `end` is set to the index of its EndGroup (or the list's end). Nothing: it draws nothing.
std::optional<Rect> groupBounds(const std::vector<DisplayCommand>& commands, std::size_t begin, std::size_t& end) {
    const auto& group = std::get<BeginGroup>(commands[begin]);
    std::optional<Rect> content;
    std::size_t k = begin + 1;
    while (k < commands.size() && !std::holds_alternative<EndGroup>(commands[k])) {
        if (const auto* inner = std::get_if<BeginGroup>(&commands[k])) {
            std::size_t innerEnd = k;
            if (auto b = groupBounds(commands, k, innerEnd))
                content = unite(content, inner->shadow ? grow(*b, shadowReach(*inner->shadow)) : *b);
            k = innerEnd + 1;
            continue;
        }
        if (auto b = commandBounds(commands[k])) content = unite(content, *b);
        ++k;
    }
    end = k;
    if (content && group.clip && finite(group.clip->first)) content = intersect(*content, group.clip->first);
    if (content && usableRotation(group.rotation)) content = transformedBounds(*content, rotationMatrix(*group.rotation));
    return content;
}

struct DeviceBox {
    int x = 0, y = 0, width = 0, height = 0;
};

// The device pixels that a rectangle in device space touches, and one more on each side, kept
// on a canvas of `width` x `height` pixels.
DeviceBox pixelsAround(const Rect& r, int width, int height) {
    if (!finite(r)) return {};
    const auto clampX = [&](double v) { return static_cast<int>(std::clamp(v, 0.0, double(width))); };
    const auto clampY = [&](double v) { return static_cast<int>(std::clamp(v, 0.0, double(height))); };
    DeviceBox box;
    box.x = clampX(std::floor(r.x) - 1);
    box.y = clampY(std::floor(r.y) - 1);
    box.width = clampX(std::ceil(r.x + r.width) + 1) - box.x;
    box.height = clampY(std::ceil(r.y + r.height) + 1) - box.y;
    return box;
}

struct GroupState {
    bool pushed = false;  // content goes to an intermediate surface covering only `box`
    DeviceBox box;
    double outerOpacity = 1;  // vector output: the opacity around the group
    double opacity = 1;
    std::optional<Shadow> shadow;
    std::size_t begin = 0, end = 0;  // the group's commands, its BeginGroup to its EndGroup
};

// One replay of a display list onto a context whose user space is in points.
class Replay {
public:
    Replay(cairo_t* cr, const PangoTextMeasurer& text, const ColorCatalog& colors, const SymbolSet& symbols,
           Appearance appearance, bool vibrantColors, int deviceWidth, int deviceHeight, double scale)
        : cr_(cr), text_(text), colors_(colors), symbols_(symbols), appearance_(appearance),
          vibrant_(vibrantColors), deviceWidth_(deviceWidth), deviceHeight_(deviceHeight), scale_(scale) {}

    void run(const DisplayList& list) { run(list.commands, 0, list.commands.size(), false); }

    // Commands [begin, end) of `commands`; a group left open ends with them. With
    // `withoutFirstShadow`, the group opened at `begin` is drawn without its shadow.
    void run(const std::vector<DisplayCommand>& commands, std::size_t begin, std::size_t end, bool withoutFirstShadow) {
        commands_ = &commands;
        for (next_ = begin; next_ < end; ++next_) {
            if (next_ == begin && withoutFirstShadow && std::holds_alternative<BeginGroup>(commands[begin])) {
                // A group replayed for its coverage alone: without its own shadow.
                BeginGroup group = std::get<BeginGroup>(commands[begin]);
                group.shadow.reset();
                draw(group);
                continue;
            }
            std::visit([this](const auto& c) { draw(c); }, commands[next_]);
        }
        while (!groups_.empty()) draw(EndGroup{});
    }

    /// Draws pictures as the rectangles they cover (for coverage masks, where decoding them
    /// again at another size would be wasted).
    void coverageOnly() { coverageOnly_ = true; }
    /// The output is vector: Cairo's groups are recordings, which it cannot paint into masks.
    void vectorOutput() { vector_ = true; }

private:
    Rgba resolve(const Color& color) const {
        Rgba c = colors_.resolve(color, appearance_);
        c.alpha *= opacity_;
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
        if (coverageOnly_) {
            cairo_set_source_rgba(cr_, 0, 0, 0, 1);
            cairo_rectangle(cr_, c.rect.x, c.rect.y, c.rect.width, c.rect.height);
            cairo_fill(cr_);
            return;
        }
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
        cairo_matrix_t toDevice;
        cairo_get_matrix(cr_, &toDevice);
        if (toDevice.xy != 0 || toDevice.yx != 0) {
            // Turned: resample here (Cairo's turned bilinear path is several times slower) and
            // hand Cairo an upright picture.
            if (auto upright = turnedImage(*buffer, toDevice)) {
                cairo_identity_matrix(cr_);
                cairo_set_source_surface(cr_, upright->surface.get(), upright->x, upright->y);
                cairo_paint_with_alpha(cr_, opacity_);
            }
        } else {
            cairo_set_source_surface(cr_, surface.get(), 0, 0);
            cairo_pattern_t* pattern = cairo_get_source(cr_);
            // Decoded at the drawn size, so bilinear sampling loses nothing.
            cairo_pattern_set_filter(pattern, CAIRO_FILTER_BILINEAR);
            cairo_pattern_set_extend(pattern, CAIRO_EXTEND_PAD);
            cairo_rectangle(cr_, 0, 0, buffer->width, buffer->height);
            cairo_clip(cr_);
            cairo_paint_with_alpha(cr_, opacity_);
        }
        cairo_restore(cr_);
        // The source must not outlive the buffer it points into.
        cairo_surface_finish(surface.get());
    }

    struct Upright {
        SurfacePtr surface;
        int x = 0, y = 0;
    };

    // The picture mapped onto device pixels by `toDevice` (picture pixels to device pixels), as
    // an upright surface over the canvas pixels it covers. Bilinear, transparent outside the
    // picture, so its edges come out antialiased.
    std::optional<Upright> turnedImage(const imaging::PixelBuffer& image, const cairo_matrix_t& toDevice) const {
        const DeviceBox box = pixelsAround(
            transformedBounds({0, 0, double(image.width), double(image.height)}, toDevice), deviceWidth_, deviceHeight_);
        if (box.width <= 0 || box.height <= 0) return std::nullopt;
        const int x0 = box.x, y0 = box.y, x1 = box.x + box.width, y1 = box.y + box.height;
        cairo_matrix_t toImage = toDevice;
        if (cairo_matrix_invert(&toImage) != CAIRO_STATUS_SUCCESS) return std::nullopt;

        Upright out;
        out.x = x0;
        out.y = y0;
        out.surface.reset(cairo_image_surface_create(CAIRO_FORMAT_ARGB32, x1 - x0, y1 - y0));
        if (cairo_surface_status(out.surface.get()) != CAIRO_STATUS_SUCCESS) return std::nullopt;
        cairo_surface_flush(out.surface.get());
        unsigned char* dst = cairo_image_surface_get_data(out.surface.get());
        const int dstStride = cairo_image_surface_get_stride(out.surface.get());
        const std::uint8_t* src = image.data.data();
        const auto texel = [&](int x, int y) -> std::uint32_t {
            if (x < 0 || y < 0 || x >= image.width || y >= image.height) return 0;
            std::uint32_t v;
            std::memcpy(&v, src + static_cast<std::ptrdiff_t>(y) * image.stride + x * 4, 4);
            return v;
        };
        // Blends two premultiplied pixels, weight w of b in 0..256, all four channels at once.
        const auto mix = [](std::uint32_t a, std::uint32_t b, std::uint32_t w) {
            const std::uint32_t rb = (((a & 0x00ff00ffu) * (256 - w) + (b & 0x00ff00ffu) * w) >> 8) & 0x00ff00ffu;
            const std::uint32_t ag = ((((a >> 8) & 0x00ff00ffu) * (256 - w) + ((b >> 8) & 0x00ff00ffu) * w)) & 0xff00ff00u;
            return rb | ag;
        };
        // Picture coordinates in 16.16 fixed point, stepped by one device pixel along a row.
        constexpr double one = 65536.0;
        const auto stepX = static_cast<std::int64_t>(std::llround(toImage.xx * one));
        const auto stepY = static_cast<std::int64_t>(std::llround(toImage.yx * one));
        const std::int64_t limitX = static_cast<std::int64_t>(image.width) << 16;
        const std::int64_t limitY = static_cast<std::int64_t>(image.height) << 16;
        for (int y = y0; y < y1; ++y) {
            auto* row = reinterpret_cast<std::uint32_t*>(dst + static_cast<std::ptrdiff_t>(y - y0) * dstStride);
            double startX = x0 + 0.5, startY = y + 0.5;
            cairo_matrix_transform_point(&toImage, &startX, &startY);
            auto sx = static_cast<std::int64_t>(std::llround((startX - 0.5) * one));
            auto sy = static_cast<std::int64_t>(std::llround((startY - 0.5) * one));
            for (int x = x0; x < x1; ++x, sx += stepX, sy += stepY) {
                if (sx <= -65536 || sy <= -65536 || sx >= limitX || sy >= limitY) {
                    row[x - x0] = 0;
                    continue;
                }
                const int ix = static_cast<int>(sx >> 16), iy = static_cast<int>(sy >> 16);
                const auto wx = static_cast<std::uint32_t>((sx >> 8) & 0xff);
                const auto wy = static_cast<std::uint32_t>((sy >> 8) & 0xff);
                std::uint32_t p00, p10, p01, p11;
                if (ix >= 0 && iy >= 0 && ix + 1 < image.width && iy + 1 < image.height) {
                    const std::uint8_t* at = src + static_cast<std::ptrdiff_t>(iy) * image.stride + ix * 4;
                    std::memcpy(&p00, at, 4);
                    std::memcpy(&p10, at + 4, 4);
                    std::memcpy(&p01, at + image.stride, 4);
                    std::memcpy(&p11, at + image.stride + 4, 4);
                } else {
                    p00 = texel(ix, iy);
                    p10 = texel(ix + 1, iy);
                    p01 = texel(ix, iy + 1);
                    p11 = texel(ix + 1, iy + 1);
                }
                row[x - x0] = mix(mix(p00, p10, wx), mix(p01, p11, wx), wy);
            }
        }
        cairo_surface_mark_dirty(out.surface.get());
        return out;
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
        state.box = {0, 0, deviceWidth_, deviceHeight_};
        state.outerOpacity = opacity_;
        if (state.opacity < 1 || state.shadow) {
            // The intermediate surface, and the shadow's, need only cover what the group draws and
            // the shadow's reach: far less than the canvas for a card.
            std::size_t end = next_;
            const auto bounds = groupBounds(*commands_, next_, end);
            state.begin = next_;
            state.end = end;
            state.box = bounds ? deviceBox(grow(*bounds, state.shadow ? shadowReach(*state.shadow) : 0)) : DeviceBox{};
        }
        if (vector_) {
            // Vector output keeps groups out of Cairo (its SVG writer leaks each one): the shadow
            // is drawn first from the group's coverage, and the group's opacity multiplies every
            // colour inside it.
            if (state.shadow) drawShadow(nullptr, state);
            opacity_ *= state.opacity;
        } else if (state.opacity < 1 || state.shadow) {
            state.pushed = true;
            cairo_save(cr_);
            cairo_save(cr_);
            cairo_identity_matrix(cr_);
            cairo_rectangle(cr_, state.box.x, state.box.y, state.box.width, state.box.height);
            cairo_restore(cr_);
            cairo_clip(cr_);
            cairo_push_group(cr_);
        }
        cairo_save(cr_);
        // Turn, then clip: the clip is cut in the content's own axes and turns with it.
        if (usableRotation(c.rotation)) {
            const cairo_matrix_t turn = rotationMatrix(*c.rotation);
            cairo_transform(cr_, &turn);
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

    // The device pixels a rectangle in the current user space covers, kept on the canvas.
    DeviceBox deviceBox(const Rect& r) const {
        cairo_matrix_t toDevice;
        cairo_get_matrix(cr_, &toDevice);
        return pixelsAround(transformedBounds(r, toDevice), deviceWidth_, deviceHeight_);
    }

    void draw(const EndGroup&) {
        if (groups_.empty()) return;  // more ends than beginnings: nothing to close
        const GroupState state = groups_.back();
        groups_.pop_back();
        cairo_restore(cr_);
        opacity_ = state.outerOpacity;
        if (state.pushed) {
            PatternPtr content(cairo_pop_group(cr_));
            if (state.shadow) drawShadow(content.get(), state);
            cairo_set_source(cr_, content.get());
            cairo_paint_with_alpha(cr_, state.opacity);
            cairo_restore(cr_);
        }
    }

    // The shadow is the blurred coverage of the group (its finished content, or else the group
    // drawn again), tinted and offset, drawn under it.
    // A wide blur is computed on a reduced copy (a few pixels per sigma are plenty for something
    // that smooth) and enlarged back with bilinear sampling.
    void drawShadow(cairo_pattern_t* content, const GroupState& group) {
        const Shadow& shadow = *group.shadow;
        const double opacity = group.opacity;
        const DeviceBox& box = group.box;
        const Rgba tint = resolve(shadow.color);
        if (tint.alpha <= 0 || opacity <= 0 || !std::isfinite(shadow.x) || !std::isfinite(shadow.y)) return;
        if (box.width <= 0 || box.height <= 0) return;
        const double sigma = std::max(0.0, std::isfinite(shadow.radius) ? shadow.radius : 0.0) * scale_;
        const int reduce = std::clamp(static_cast<int>(sigma / 3), 1, 16);
        const int w = (box.width + reduce - 1) / reduce, h = (box.height + reduce - 1) / reduce;
        SurfacePtr mask(cairo_image_surface_create(CAIRO_FORMAT_A8, w, h));
        if (cairo_surface_status(mask.get()) != CAIRO_STATUS_SUCCESS) return;
        {
            // The canvas's device pixels, shifted to the box's origin and reduced.
            ContextPtr m(cairo_create(mask.get()));
            cairo_matrix_t ctm, shrink;
            cairo_get_matrix(cr_, &ctm);
            ctm.x0 -= box.x;
            ctm.y0 -= box.y;
            cairo_matrix_init_scale(&shrink, 1.0 / reduce, 1.0 / reduce);
            cairo_matrix_multiply(&ctm, &ctm, &shrink);
            cairo_set_matrix(m.get(), &ctm);
            if (!content) {
                // Draw the group again, for its coverage alone.
                Replay coverage(m.get(), text_, colors_, symbols_, appearance_, vibrant_, w, h, scale_ / reduce);
                coverage.coverageOnly();
                coverage.run(*commands_, group.begin, std::min(group.end + 1, commands_->size()), true);
            } else {
                cairo_set_source(m.get(), content);
                cairo_pattern_set_filter(content, CAIRO_FILTER_BILINEAR);
                cairo_paint_with_alpha(m.get(), opacity);
            }
        }
        cairo_surface_flush(mask.get());
        gaussianBlurAlpha(cairo_image_surface_get_data(mask.get()), w, h, cairo_image_surface_get_stride(mask.get()),
                          sigma / reduce);
        // Back to full size here: Cairo's own scaled masks take a slow path.
        SurfacePtr full(reduce == 1 ? cairo_surface_reference(mask.get())
                                    : cairo_image_surface_create(CAIRO_FORMAT_A8, box.width, box.height));
        if (cairo_surface_status(full.get()) != CAIRO_STATUS_SUCCESS) return;
        if (reduce > 1) {
            cairo_surface_flush(full.get());
            upscaleAlpha(cairo_image_surface_get_data(mask.get()), w, h, cairo_image_surface_get_stride(mask.get()),
                         reduce, cairo_image_surface_get_data(full.get()), box.width, box.height,
                         cairo_image_surface_get_stride(full.get()));
        }
        cairo_surface_mark_dirty(full.get());

        cairo_save(cr_);
        cairo_identity_matrix(cr_);
        cairo_set_source_rgba(cr_, tint.red, tint.green, tint.blue, tint.alpha);
        cairo_mask_surface(cr_, full.get(), box.x + shadow.x * scale_, box.y + shadow.y * scale_);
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
    const std::vector<DisplayCommand>* commands_ = nullptr;
    std::size_t next_ = 0;  // the command being drawn
    bool coverageOnly_ = false;
    bool vector_ = false;
    double opacity_ = 1;  // vector output: the product of the open groups' opacities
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

// Paints the list on a fresh context of `surface`: the list, the family's mask and the lock
// screen's treatment of colours. Raster output cuts the mask once at the end rather than
// clipping every command; vector output clips, which it can express.
void paintOn(cairo_surface_t* surface, const Target& target, const DisplayList& list, const CanvasOptions& options,
             const PangoTextMeasurer& text, const ColorCatalog& colors, const SymbolSet& symbols, bool vector) {
    ContextPtr cr(cairo_create(surface));
    cairo_scale(cr.get(), options.scale, options.scale);
    const bool accessory = options.family && isAccessory(*options.family);
    const bool masked = options.family && !accessory;
    const auto maskPath = [&] {
        const double radius = (options.device ? *options.device : defaultDevice()).widgetCornerRadius;
        cairo_new_path(cr.get());
        appendPath(cr.get(), shapePath({0, 0, target.size.width, target.size.height},
                                       ShapeGeometry::roundedRectangle(radius, CornerStyle::Continuous)));
    };
    if (masked && vector) {
        maskPath();
        cairo_clip(cr.get());
    }
    // The lock screen shows content as white of varying strength over its own background.
    const Appearance appearance = accessory ? Appearance::Dark : options.appearance;
    Replay replay(cr.get(), text, colors, symbols, appearance, accessory, target.width, target.height, options.scale);
    if (vector) replay.vectorOutput();
    replay.run(list);
    if (masked && !vector) {
        // Only the corners change: cut each corner's square alone, squares on whole pixels so
        // their edges leave no seam.
        const double radius = (options.device ? *options.device : defaultDevice()).widgetCornerRadius;
        const int reach = static_cast<int>(std::ceil(
            std::min(radius * continuousCornerExtent, std::min(target.size.width, target.size.height) / 2) * options.scale));
        const int right = std::max(0, target.width - reach), bottom = std::max(0, target.height - reach);
        cairo_set_operator(cr.get(), CAIRO_OPERATOR_DEST_IN);
        cairo_set_source_rgba(cr.get(), 0, 0, 0, 1);
        for (const auto& [x, y] : {std::pair{0, 0}, std::pair{right, 0}, std::pair{0, bottom}, std::pair{right, bottom}}) {
            cairo_save(cr.get());
            cairo_identity_matrix(cr.get());
            cairo_new_path(cr.get());
            cairo_rectangle(cr.get(), x, y, reach, reach);
            cairo_clip(cr.get());
            cairo_scale(cr.get(), options.scale, options.scale);
            maskPath();
            cairo_fill(cr.get());
            cairo_restore(cr.get());
        }
    }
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
    // Paint straight into the buffer handed back: zeroed memory is a clear canvas.
    out.pixels.width = target.width;
    out.pixels.height = target.height;
    out.pixels.stride = cairo_format_stride_for_width(CAIRO_FORMAT_ARGB32, target.width);
    out.pixels.data.assign(static_cast<std::size_t>(out.pixels.stride) * static_cast<std::size_t>(target.height), 0);
    SurfacePtr surface(cairo_image_surface_create_for_data(out.pixels.data.data(), CAIRO_FORMAT_ARGB32, target.width,
                                                           target.height, out.pixels.stride));
    if (cairo_surface_status(surface.get()) != CAIRO_STATUS_SUCCESS) {
        out.pixels = {};
        out.message = "cannot make a " + std::to_string(target.width) + "x" + std::to_string(target.height) + " surface";
        return out;
    }
    paintOn(surface.get(), target, list, options, text_, colors_, symbols_, false);
    if (options.family && isAccessory(*options.family)) vibrantPixels(surface.get());
    cairo_surface_flush(surface.get());
    cairo_surface_finish(surface.get());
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
        paintOn(surface.get(), target, list, options, text_, colors_, symbols_, true);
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
    // Lives as long as the process: Pango's font caches and worker threads are never torn down
    // half-way through an exit.
    static const PangoTextMeasurer* measurer = new PangoTextMeasurer;
    return *measurer;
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

}  // namespace platform::toolkit
