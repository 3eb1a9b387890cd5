// Gauges. The accessory circular style is an open ring with its opening at the bottom, the value's
// share of the ring filled in the tint, the current value in the middle and the bounds (or else
// the label) small in the opening.
#include <algorithm>
#include <cmath>
#include <numbers>

#include "platform/toolkit/layout/Engine.hpp"

namespace platform::toolkit::detail {
namespace {

/// Diameter of a circular gauge offered no size at all.
constexpr double circularIdealDiameter = 58;
/// The ring runs clockwise from 225 degrees (lower left) to 495 degrees (lower right).
constexpr double ringStart = 225;
constexpr double ringSweep = 270;
constexpr double linearTrackHeight = 4;
constexpr double linearIdealWidth = 100;

double fraction(const Gauge& g) {
    const double span = g.upperBound - g.lowerBound;
    if (!(std::isfinite(span) && span > 0) || std::isnan(g.value)) return 0;
    // Values outside the bounds pin to the ends.
    return std::clamp((g.value - g.lowerBound) / span, 0.0, 1.0);
}

Environment withFontSize(Environment env, double size) {
    env.font = Font::system(size);
    env.weight.reset();
    env.design.reset();
    env.width.reset();
    env.stackAxis.reset();
    return env;
}

std::optional<double> finite(std::optional<double> v) {
    if (v && std::isfinite(*v)) return v;
    return std::nullopt;
}

}  // namespace

Size Engine::measureGauge(const Gauge& g, const Environment& env, ProposedSize p) {
    if (env.gaugeStyle == GaugeStyle::AccessoryCircular) {
        const auto w = finite(p.width), h = finite(p.height);
        const double d = w && h ? std::min(*w, *h) : w ? *w : h ? *h : circularIdealDiameter;
        return {d, d};
    }
    const double width = finite(p.width).value_or(linearIdealWidth);
    double height = linearTrackHeight;
    if (!g.label.empty()) height += measure(whole(g.label.front()), env, {width, std::nullopt}).height + 4;
    return {width, height};
}

void Engine::renderGauge(const Gauge& g, const Environment& env, Rect rect, const std::string& path) {
    const Paint tint = env.tint.value_or(env.foreground);
    const double f = fraction(g);

    if (env.gaugeStyle != GaugeStyle::AccessoryCircular) {
        double y = rect.y;
        if (!g.label.empty()) {
            const ProposedSize lp{rect.width, std::nullopt};
            const Size ls = measure(whole(g.label.front()), env, lp);
            renderView(g.label.front(), env, lp, {rect.x, y, ls.width, ls.height}, path + "/label");
            y += ls.height + 4;
        }
        const Rect track{rect.x, y, rect.width, linearTrackHeight};
        list.commands.emplace_back(FillShape{track, ShapeGeometry::capsule(), faded(tint, 0.3)});
        if (f > 0)
            list.commands.emplace_back(
                FillShape{{track.x, track.y, track.width * f, track.height}, ShapeGeometry::capsule(), tint});
        return;
    }

    const double d = std::min(rect.width, rect.height);
    if (!(d > 0)) return;
    const Point c = rect.center();
    const double lineWidth = d * 0.065;
    const double radius = (d - lineWidth) / 2;
    list.commands.emplace_back(StrokeArc{c, radius, lineWidth, ringStart, ringStart + ringSweep, true, faded(tint, 0.3)});
    if (f > 0)
        list.commands.emplace_back(StrokeArc{c, radius, lineWidth, ringStart, ringStart + ringSweep * f, true, tint});

    // Lays out a label with a default size (its own font wins) centred on `at`.
    auto place = [&](const View& label, double fontSize, Size offer, Point at, const char* role) {
        const Environment le = withFontSize(env, fontSize);
        const ProposedSize lp{offer.width, offer.height};
        const Size ls = measure(whole(label), le, lp);
        renderView(label, le, lp, {at.x - ls.width / 2, at.y - ls.height / 2, ls.width, ls.height}, path + role);
    };
    const double opening = radius * std::cos(std::numbers::pi / 4);  // how far below the centre the ring ends lie
    const double bottomY = c.y + (opening + radius) / 2;
    if (!g.currentValueLabel.empty())
        place(g.currentValueLabel.front(), std::round(d * 0.27), {d * 0.7, d * 0.5}, c, "/currentValueLabel");
    const bool bounds = !g.minimumValueLabel.empty() || !g.maximumValueLabel.empty();
    if (bounds) {
        const Size offer{d * 0.3, d * 0.2};
        if (!g.minimumValueLabel.empty())
            place(g.minimumValueLabel.front(), std::round(d * 0.14), offer, {c.x - opening, bottomY}, "/minimumValueLabel");
        if (!g.maximumValueLabel.empty())
            place(g.maximumValueLabel.front(), std::round(d * 0.14), offer, {c.x + opening, bottomY}, "/maximumValueLabel");
    } else if (!g.label.empty()) {
        place(g.label.front(), std::round(d * 0.14), {d * 0.4, d * 0.25}, {c.x, bottomY}, "/label");
    }
}

}  // namespace platform::toolkit::detail
