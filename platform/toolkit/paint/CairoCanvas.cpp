// The canvas: checks what is asked for, makes the surface, replays the display list on it and
// hands back the file or the pixels. What each command draws lives in the Paint*.cpp files.
#include "platform/toolkit/paint/CairoCanvas.hpp"

#include <cairo-svg.h>
#include <cairo.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <deque>
#include <functional>
#include <future>
#include <system_error>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "platform/foundation/Workers.hpp"
#include "platform/toolkit/paint/ImagesAhead.hpp"
#include "platform/toolkit/paint/PngFile.hpp"
#include "platform/toolkit/paint/Replay.hpp"

namespace platform::toolkit {

namespace detail {

bool finite(const Rect& r) {
    return std::isfinite(r.x) && std::isfinite(r.y) && std::isfinite(r.width) && std::isfinite(r.height);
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

// Commands [begin, end) of `commands`; a group left open ends with them.
void Replay::run(const std::vector<DisplayCommand>& commands, std::size_t begin, std::size_t end, bool bareFirstGroup,
                 bool contentAlone) {
    commands_ = &commands;
    if (bands_ && measuring_) {
        bands_->rows.assign(commands.size(), {});
    }
    for (next_ = begin; next_ < end; ++next_) {
        if (measuring_) {
            measure(commands[next_]);
            continue;
        }
        if (shadowOf_) {
            // Only the groups around the one whose shadow is made, for their turns and clips.
            if (next_ > *shadowOf_) break;
            if (!std::holds_alternative<BeginGroup>(commands[next_]) && !std::holds_alternative<EndGroup>(commands[next_]))
                continue;
        }
        if (bands_ && !std::holds_alternative<EndGroup>(commands[next_]) && !bands_->crosses(next_)) {
            // Wholly outside the band: a group is passed over with everything in it.
            if (std::holds_alternative<BeginGroup>(commands[next_])) next_ = bands_->rows[next_].end;
            continue;
        }
        if (next_ == begin && bareFirstGroup && std::holds_alternative<BeginGroup>(commands[begin])) {
            // A group replayed for its coverage alone: without its own shadow.
            BeginGroup group = std::get<BeginGroup>(commands[begin]);
            group.shadow.reset();
            if (contentAlone) group.opacity = 1;
            draw(group);
            continue;
        }
        std::visit([this](const auto& c) { draw(c); }, commands[next_]);
    }
    while (!groups_.empty()) draw(EndGroup{});
}

std::shared_ptr<const imaging::PixelBuffer> Replay::pixelsFor(const DrawImage& c, int width, int height) {
    if (!bands_) return c.image.pixels(width, height);
    Bands::Kept& kept = bands_->kept(next_);
    {
        const std::lock_guard making(kept.making);
        if (kept.pixels && kept.pixels->width == width && kept.pixels->height == height) return kept.pixels;
    }
    // Decoded without the entry's lock, which others take only to look: bands that want the
    // picture at once wait in the picture itself for its one decode.
    auto pixels = c.image.pixels(width, height);
    const std::lock_guard making(kept.making);
    kept.image = c.image;
    kept.pixels = pixels;
    return pixels;
}

Bands::Kept& Bands::kept(std::size_t command) {
    const std::lock_guard lock(store_->mutex);
    return store_->kept[command];
}

Bands::Kept* Bands::find(std::size_t command) const {
    const std::lock_guard lock(store_->mutex);
    const auto it = store_->kept.find(command);
    return it == store_->kept.end() ? nullptr : &it->second;
}

bool Bands::keepsPixels(std::size_t command) const {
    Kept* found = find(command);
    if (!found) return false;
    const std::lock_guard making(found->making);
    return found->pixels != nullptr;
}

void Bands::passed(int row) {
    const std::lock_guard lock(store_->mutex);
    for (auto it = store_->kept.begin(); it != store_->kept.end();) {
        if (rows[it->first].bottom > row) {
            ++it;
            continue;
        }
        if (it->second.pixels || it->second.drawnAsDecoded) {
            it->second.pixels.reset();
            it->second.image.releasePixels();
        }
        it = store_->kept.erase(it);
    }
}

void Bands::decodingAhead(foundation::Joined<void> decodes) {
    const std::lock_guard lock(store_->mutex);
    std::erase_if(store_->decodes, [](const foundation::Joined<void>& d) {
        return d.wait_for(std::chrono::seconds(0)) == std::future_status::ready;
    });
    store_->decodes.push_back(std::move(decodes));
}

Rgba Replay::resolve(const Color& color) const {
    Rgba c = colors_.resolve(color, appearance_);
    c.alpha *= opacity_;
    return vibrant_ ? vibrant(c) : c;
}

// Sets the source for `paint` spread over `rect`. False when it would draw nothing.
bool Replay::setSource(const Paint& paint, const Rect& rect) {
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

}  // namespace detail

using namespace detail;

namespace {

// No widget is larger than this many points on a side; anything bigger is a caller's mistake.
constexpr double maxCanvasPoints = 2048;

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

// What a render hands back for a target it cannot paint.
template <class Rendered>
Rendered refusal(const Target& target) {
    Rendered out;
    out.status = target.status;
    out.message = target.message;
    return out;
}

// Paints the list on a fresh context of `surface`: the list, the family's mask and the lock
// screen's treatment of colours. Raster output cuts the mask once at the end rather than
// clipping every command; vector output clips, which it can express.
void paintOn(cairo_surface_t* surface, const Target& target, const DisplayList& list, const CanvasOptions& options,
             const PangoTextMeasurer& text, const ColorCatalog& colors, const SymbolSet& symbols, bool vector,
             Bands* bands = nullptr) {
    ContextPtr cr(cairo_create(surface));
    cairo_scale(cr.get(), options.scale, options.scale);
    const bool accessory = options.family && isAccessory(*options.family);
    const bool masked = options.family && !accessory;
    const double cornerRadius = (options.device ? *options.device : defaultDevice()).widgetCornerRadius;
    if (masked && vector) clipToWidgetMask(cr.get(), target.size, cornerRadius);
    // The lock screen shows content as white of varying strength over its own background.
    const Appearance appearance = accessory ? Appearance::Dark : options.appearance;
    Replay replay(cr.get(), text, colors, symbols, appearance, accessory, target.width, target.height, options.scale);
    if (vector) replay.vectorOutput();
    if (bands) replay.inBand(*bands);
    const auto ahead = decodeImagesAhead(list, cr.get(), bands);
    replay.run(list);
    if (masked && !vector)
        cutWidgetCorners(cr.get(), target.size, cornerRadius, target.width, target.height, options.scale);
}

/// PNG output is painted in bands of about this many bytes of canvas in all (shared by the
/// bands painted side by side), each band's rows handed to the writer in turn: memory does not
/// grow with the canvas.
constexpr std::size_t bandBytes = std::size_t{512} << 10;
constexpr int minBandRows = 16;
/// Canvas bytes below a band whose pictures are decoded ahead.
constexpr std::size_t aheadBytes = std::size_t{2} << 20;
/// How many bands of one picture are painted side by side.
constexpr int maxBandsAtOnce = 3;

/// Where each command of the list draws on the canvas, for painting it in bands.
Bands measureBands(const Target& target, const DisplayList& list, const CanvasOptions& options,
                   const PangoTextMeasurer& text, const ColorCatalog& colors, const SymbolSet& symbols) {
    Bands bands;
    SurfacePtr surface(cairo_image_surface_create(CAIRO_FORMAT_A8, 1, 1));
    ContextPtr cr(cairo_create(surface.get()));
    cairo_scale(cr.get(), options.scale, options.scale);
    Replay replay(cr.get(), text, colors, symbols, options.appearance, false, target.width, target.height,
                  options.scale);
    replay.measureInto(bands);
    replay.run(list);
    return bands;
}

/// Shadow masks made ahead at once: each holds a strip of its group's content while it is made.
constexpr std::size_t shadowMasksAtOnce = 3;

/// Starts making on workers, a few side by side and from the top down, the shadow masks of the
/// groups that bands of `rows` rows cut near the canvas's top (as far as pictures are decoded
/// ahead), which the first bands would otherwise wait for in turn, one after another. Each is
/// made as the first band to need it would make it; the masks of groups further down are made
/// by the bands, so that the masks held at once stay those near the bands.
std::vector<foundation::Joined<void>> shadowsAhead(const Target& target, const DisplayList& list,
                                                   const CanvasOptions& options, const PangoTextMeasurer& text,
                                                   const ColorCatalog& colors, const SymbolSet& symbols,
                                                   const Bands& bands, int rows) {
    struct Queue {
        std::vector<std::size_t> groups;
        std::atomic<std::size_t> next{0};
    };
    auto queue = std::make_shared<Queue>();
    for (std::size_t index = 0; index < list.commands.size() && index < bands.rows.size(); ++index) {
        const auto* group = std::get_if<BeginGroup>(&list.commands[index]);
        const Bands::Rows& r = bands.rows[index];
        if (!group || !group->shadow || r.top >= r.bottom || r.bottom <= 0 || r.top >= bands.aheadRows) continue;
        // Within one band, a band draws the shadow from its own copy of the group.
        const int first = std::max(r.top, 0) / rows, last = (std::min(r.bottom, target.height) - 1) / rows;
        if (first == last && r.top >= 0 && r.bottom <= target.height) continue;
        queue->groups.push_back(index);
    }
    std::stable_sort(queue->groups.begin(), queue->groups.end(),
                     [&](std::size_t a, std::size_t b) { return bands.rows[a].top < bands.rows[b].top; });
    const auto make = [&, queue, rows] {
        for (std::size_t at; (at = queue->next.fetch_add(1)) < queue->groups.size();) {
            const std::size_t index = queue->groups[at];
            SurfacePtr surface(cairo_image_surface_create(CAIRO_FORMAT_A8, 1, 1));
            ContextPtr cr(cairo_create(surface.get()));
            cairo_scale(cr.get(), options.scale, options.scale);
            const bool accessory = options.family && isAccessory(*options.family);
            Replay replay(cr.get(), text, colors, symbols, accessory ? Appearance::Dark : options.appearance, accessory,
                          target.width, target.height, options.scale);
            Bands band = bands;
            band.top = bands.rows[index].top;
            band.bottom = band.top + rows;
            replay.shadowMaskOnly(band, index);
            replay.run(list);
        }
    };
    std::vector<foundation::Joined<void>> made;
    for (std::size_t i = 0; i < std::min(shadowMasksAtOnce, queue->groups.size()); ++i) {
        try {
            made.push_back(foundation::onWorker(make));
        } catch (const std::system_error&) {
            break;  // no thread to spare: the bands make them
        }
    }
    return made;
}

}  // namespace

CairoCanvas::CairoCanvas(const PangoTextMeasurer& text, const ColorCatalog& colors, const SymbolSet& symbols)
    : text_(text), colors_(colors), symbols_(symbols) {}

Size CairoCanvas::canvasSize(const DisplayList& list, const CanvasOptions& options) {
    if (!options.family) return list.size;
    return (options.device ? *options.device : defaultDevice()).size(*options.family);
}

RenderedPixels CairoCanvas::renderPixels(const DisplayList& list, const CanvasOptions& options) const {
    const Target target = checkTarget(list, options);
    if (target.status != RenderStatus::Rendered) return refusal<RenderedPixels>(target);
    RenderedPixels out;
    // Paint straight into the buffer handed back: zeroed memory is a clear canvas.
    out.pixels.width = target.width;
    out.pixels.height = target.height;
    out.pixels.stride = cairo_format_stride_for_width(CAIRO_FORMAT_ARGB32, target.width);
    out.pixels.data.resize(static_cast<std::size_t>(out.pixels.stride) * static_cast<std::size_t>(target.height));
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
    return renderPng(list, options, [](std::string_view) { return true; }, true);
}

RenderedBytes CairoCanvas::renderPng(const DisplayList& list, const CanvasOptions& options,
                                     const std::function<bool(std::string_view)>& sink, bool keepBytes) const {
    const Target target = checkTarget(list, options);
    if (target.status != RenderStatus::Rendered) return refusal<RenderedBytes>(target);
    RenderedBytes out;
    const int stride = cairo_format_stride_for_width(CAIRO_FORMAT_ARGB32, target.width);
    PngWriter writer(
        target.width, target.height,
        [&](std::string_view bytes) {
            if (keepBytes) out.bytes += bytes;
            return sink(bytes);
        },
        options.pngCompression);
    Bands bands = measureBands(target, list, options, text_, colors_, symbols_);
    const bool vibrantColors = options.family && isAccessory(*options.family);
    // Paints the band from `top` to `bottom` into `pixels`, on its own copy of the bands.
    const auto paintBand = [&](int top, int bottom, std::vector<std::uint8_t>& pixels) -> std::string {
        // A clear canvas is zeros.
        pixels.assign(static_cast<std::size_t>(stride) * static_cast<std::size_t>(bottom - top), 0);
        SurfacePtr surface(cairo_image_surface_create_for_data(pixels.data(), CAIRO_FORMAT_ARGB32, target.width,
                                                               bottom - top, stride));
        if (cairo_surface_status(surface.get()) != CAIRO_STATUS_SUCCESS)
            return "cannot make a " + std::to_string(target.width) + "x" + std::to_string(bottom - top) + " surface";
        // The band keeps the canvas's coordinates: its first row is the canvas's row `top`.
        cairo_surface_set_device_offset(surface.get(), 0, -top);
        Bands band = bands;
        band.top = top;
        band.bottom = bottom;
        paintOn(surface.get(), target, list, options, text_, colors_, symbols_, false, &band);
        if (vibrantColors) vibrantPixels(surface.get());
        cairo_surface_flush(surface.get());
        cairo_surface_finish(surface.get());
        return {};
    };
    // Bands are painted a few at a time, side by side, and handed to the writer in order;
    // pictures drawn from their rows as the bands reach them need the bands one at a time.
    // Bands painted side by side share the canvas bytes one band would have.
    const int sideBySide = bands.streams ? 1 : maxBandsAtOnce;
    const int rows = options.bandRows > 0
                         ? options.bandRows
                         : std::max(minBandRows, static_cast<int>(bandBytes / static_cast<std::size_t>(stride) /
                                                                  static_cast<std::size_t>(sideBySide)));
    // Pictures are decoded ahead for the bands under way and a few after them: the decoding
    // of the next pictures overlaps the painting of these.
    bands.aheadRows = std::max(rows, static_cast<int>(aheadBytes / static_cast<std::size_t>(stride)));
    const auto shadows = sideBySide > 1 ? shadowsAhead(target, list, options, text_, colors_, symbols_, bands, rows)
                                        : std::vector<foundation::Joined<void>>();
    struct Band {
        int top = 0, bottom = 0;
        std::vector<std::uint8_t> pixels;
        foundation::Joined<std::string> painted;
    };
    std::deque<Band> painting;
    std::vector<std::vector<std::uint8_t>> spare;  // buffers of bands written, for the next
    int nextTop = 0;
    const auto start = [&] {
        Band band;
        band.top = nextTop;
        band.bottom = std::min(target.height, nextTop + rows);
        nextTop = band.bottom;
        if (!spare.empty()) {
            band.pixels = std::move(spare.back());
            spare.pop_back();
        }
        painting.push_back(std::move(band));
        Band& b = painting.back();
        if (sideBySide > 1) {
            try {
                // Workers take no stop signals: those stay with the writing thread.
                b.painted = foundation::onWorker([&paintBand, &b] { return paintBand(b.top, b.bottom, b.pixels); });
                return;
            } catch (const std::system_error&) {  // no thread to spare: painted here, when written
            }
        }
        b.painted = foundation::deferred([&paintBand, &b] { return paintBand(b.top, b.bottom, b.pixels); });
    };
    std::string failure;
    bool written = true;
    while (nextTop < target.height || !painting.empty()) {
        while (nextTop < target.height && static_cast<int>(painting.size()) < sideBySide) start();
        Band& band = painting.front();
        std::string message = band.painted.get();
        if (failure.empty() && written) {
            if (!message.empty()) {
                failure = std::move(message);
            } else {
                written = writer.writeRows(band.pixels.data(), stride, band.bottom - band.top);
                bands.passed(band.bottom);
            }
        }
        spare.push_back(std::move(band.pixels));
        painting.pop_front();
        // After a failure the bands under way are still waited for: they use what this holds.
        if (!failure.empty() || !written) nextTop = target.height;
    }
    if (!failure.empty()) {
        out.bytes.clear();
        out.message = failure;
        return out;
    }
    bands.passed(target.height);
    if (!writer.finish()) {
        out.bytes.clear();
        out.message = "cannot write the PNG file";
        return out;
    }
    out.status = RenderStatus::Rendered;
    return out;
}

RenderedBytes CairoCanvas::renderSvg(const DisplayList& list, const CanvasOptions& options) const {
    std::string bytes;
    RenderedBytes out = renderSvg(list, options, [&bytes](std::string_view part) {
        bytes += part;
        return true;
    });
    if (out.status == RenderStatus::Rendered) out.bytes = std::move(bytes);
    return out;
}

RenderedBytes CairoCanvas::renderSvg(const DisplayList& list, const CanvasOptions& options,
                                     const std::function<bool(std::string_view)>& sink) const {
    const Target target = checkTarget(list, options);
    if (target.status != RenderStatus::Rendered) return refusal<RenderedBytes>(target);
    RenderedBytes out;
    {
        const auto write = [](void* closure, const unsigned char* data, unsigned int length) {
            const auto& to = *static_cast<const std::function<bool(std::string_view)>*>(closure);
            return to({reinterpret_cast<const char*>(data), length}) ? CAIRO_STATUS_SUCCESS : CAIRO_STATUS_WRITE_ERROR;
        };
        SurfacePtr surface(cairo_svg_surface_create_for_stream(write, const_cast<std::function<bool(std::string_view)>*>(&sink),
                                                               target.width, target.height));
        if (cairo_surface_status(surface.get()) != CAIRO_STATUS_SUCCESS) {
            out.message = "cannot make an SVG surface";
            return out;
        }
        cairo_svg_surface_set_document_unit(surface.get(), CAIRO_SVG_UNIT_PX);
        paintOn(surface.get(), target, list, options, text_, colors_, symbols_, true);
        cairo_surface_finish(surface.get());
        if (cairo_surface_status(surface.get()) != CAIRO_STATUS_SUCCESS) {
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
