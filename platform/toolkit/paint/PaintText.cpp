// Text, set by Pango, and symbols: outlines from the symbol set, stroked as heavily as the font
// they stand in.
#include <cairo.h>

#include <algorithm>
#include <cmath>

#include "platform/toolkit/paint/Replay.hpp"

namespace platform::toolkit::detail {

void Replay::draw(const DrawText& c) {
    if (!finite(c.rect) || c.run.text.empty()) return;
    if (!setSource(c.paint, c.rect)) return;
    text_.draw(cr_, c.run, c.rect);
}

void Replay::draw(const DrawSymbol& c) {
    if (!finite(c.rect) || c.rect.width <= 0 || c.rect.height <= 0) return;
    const Symbol* found = symbols_.find(c.name);
    const Symbol& symbol = found ? *found : SymbolSet::placeholder();
    // The image box (ink at this weight, with its bearings) is fitted to the frame and centred in
    // it, so no ink falls outside the frame whatever the weight or the frame's shape.
    const Rect box = SymbolSet::imageBounds(symbol, c.font.weight);
    if (box.width <= 0 || box.height <= 0) return;
    if (!setSource(c.paint, c.rect)) return;
    const bool cuts = std::any_of(symbol.layers.begin(), symbol.layers.end(),
                                  [](const SymbolLayer& l) { return l.paint == SymbolLayer::Paint::Cut; });
    const double k = std::min(c.rect.width / box.width, c.rect.height / box.height);
    const double stroke = SymbolSet::strokeWidth(c.font.weight);
    // Filled glyphs grow a little with weight too, by an outline of the extra stroke.
    const double fillGrowth = SymbolSet::fillGrowth(c.font.weight);
    // Draws the layers on `cr` in the frame's coordinates with `cr`'s source.
    const auto drawLayers = [&](cairo_t* cr) {
        cairo_translate(cr, c.rect.x + (c.rect.width - box.width * k) / 2, c.rect.y + (c.rect.height - box.height * k) / 2);
        cairo_scale(cr, k, k);
        cairo_translate(cr, -box.x, -box.y);
        cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
        cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
        cairo_set_fill_rule(cr, CAIRO_FILL_RULE_WINDING);
        for (const SymbolLayer& layer : symbol.layers) {
            cairo_new_path(cr);
            appendPath(cr, layer.path);
            if (layer.paint == SymbolLayer::Paint::Cut) {
                cairo_set_operator(cr, CAIRO_OPERATOR_CLEAR);
                cairo_set_line_width(cr, SymbolSet::cutWidth(layer.width, c.font.weight));
                cairo_stroke(cr);
                cairo_set_operator(cr, CAIRO_OPERATOR_OVER);
                continue;
            }
            const bool fill = layer.paint != SymbolLayer::Paint::Stroke;
            const bool strokeIt = layer.paint != SymbolLayer::Paint::Fill;
            if (fill) cairo_fill_preserve(cr);
            if (strokeIt || fillGrowth > 0) {
                cairo_set_line_width(cr, strokeIt ? stroke : fillGrowth);
                cairo_stroke_preserve(cr);
            }
            cairo_new_path(cr);
        }
    };
    cairo_save(cr_);
    if (cuts && vector_) {
        // Vector output keeps groups out of Cairo (its SVG writer leaks them): the symbol's shape
        // is drawn into a mask at twice the device's resolution, and the source painted through it.
        const double px = std::max(1.0, scale_) * 2;
        const int width = static_cast<int>(std::ceil(c.rect.width * px)) + 2;
        const int height = static_cast<int>(std::ceil(c.rect.height * px)) + 2;
        cairo_surface_t* mask = cairo_image_surface_create(CAIRO_FORMAT_A8, width, height);
        cairo_t* shape = cairo_create(mask);
        cairo_scale(shape, px, px);
        cairo_translate(shape, -c.rect.x + 1 / px, -c.rect.y + 1 / px);
        drawLayers(shape);
        cairo_destroy(shape);
        cairo_surface_flush(mask);
        cairo_translate(cr_, c.rect.x - 1 / px, c.rect.y - 1 / px);
        cairo_scale(cr_, 1 / px, 1 / px);
        cairo_mask_surface(cr_, mask, 0, 0);
        cairo_surface_destroy(mask);
        cairo_restore(cr_);
        return;
    }
    // Cut-out lines take ink away from the symbol alone, so its layers are drawn apart first.
    if (cuts) {
        cairo_rectangle(cr_, c.rect.x - 1, c.rect.y - 1, c.rect.width + 2, c.rect.height + 2);
        cairo_clip(cr_);
        cairo_push_group(cr_);
    }
    drawLayers(cr_);
    if (cuts) {
        cairo_pop_group_to_source(cr_);
        cairo_paint(cr_);
    }
    cairo_restore(cr_);
}

}  // namespace platform::toolkit::detail
