// Text, set by Pango, and symbols: outlines from the symbol set, stroked as heavily as the font
// they stand in.
#include <cairo.h>

#include <algorithm>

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
    cairo_save(cr_);
    // Cut-out lines take ink away from the symbol alone, so its layers are drawn apart first.
    if (cuts) {
        cairo_rectangle(cr_, c.rect.x - 1, c.rect.y - 1, c.rect.width + 2, c.rect.height + 2);
        cairo_clip(cr_);
        cairo_push_group(cr_);
    }
    cairo_translate(cr_, c.rect.x + (c.rect.width - box.width * k) / 2, c.rect.y + (c.rect.height - box.height * k) / 2);
    cairo_scale(cr_, k, k);
    cairo_translate(cr_, -box.x, -box.y);
    const double stroke = SymbolSet::strokeWidth(c.font.weight);
    // Filled glyphs grow a little with weight too, by an outline of the extra stroke.
    const double fillGrowth = SymbolSet::fillGrowth(c.font.weight);
    cairo_set_line_cap(cr_, CAIRO_LINE_CAP_ROUND);
    cairo_set_line_join(cr_, CAIRO_LINE_JOIN_ROUND);
    cairo_set_fill_rule(cr_, CAIRO_FILL_RULE_WINDING);
    for (const SymbolLayer& layer : symbol.layers) {
        cairo_new_path(cr_);
        appendPath(cr_, layer.path);
        if (layer.paint == SymbolLayer::Paint::Cut) {
            cairo_set_operator(cr_, CAIRO_OPERATOR_CLEAR);
            cairo_set_line_width(cr_, SymbolSet::cutWidth(layer.width, c.font.weight));
            cairo_stroke(cr_);
            cairo_set_operator(cr_, CAIRO_OPERATOR_OVER);
            continue;
        }
        const bool fill = layer.paint != SymbolLayer::Paint::Stroke;
        const bool strokeIt = layer.paint != SymbolLayer::Paint::Fill;
        if (fill) cairo_fill_preserve(cr_);
        if (strokeIt || fillGrowth > 0) {
            cairo_set_line_width(cr_, strokeIt ? stroke : fillGrowth);
            cairo_stroke_preserve(cr_);
        }
        cairo_new_path(cr_);
    }
    if (cuts) {
        cairo_pop_group_to_source(cr_);
        cairo_paint(cr_);
    }
    cairo_restore(cr_);
}

}  // namespace platform::toolkit::detail
