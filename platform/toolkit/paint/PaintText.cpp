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

}  // namespace platform::toolkit::detail
