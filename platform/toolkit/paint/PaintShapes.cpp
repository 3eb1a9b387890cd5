// Filled shapes and stroked arcs.
#include <cairo.h>

#include <algorithm>
#include <cmath>
#include <numbers>

#include "platform/toolkit/paint/Replay.hpp"

namespace platform::toolkit::detail {

void Replay::draw(const FillShape& c) {
    if (!finite(c.rect) || c.rect.width <= 0 || c.rect.height <= 0) return;
    if (!setSource(c.paint, c.rect)) return;
    cairo_set_antialias(cr_, c.shape.antialiased ? CAIRO_ANTIALIAS_DEFAULT : CAIRO_ANTIALIAS_NONE);
    appendPath(cr_, shapePath(c.rect, c.shape));
    cairo_fill(cr_);
    cairo_set_antialias(cr_, CAIRO_ANTIALIAS_DEFAULT);
}

void Replay::draw(const StrokeArc& c) {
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

}  // namespace platform::toolkit::detail
