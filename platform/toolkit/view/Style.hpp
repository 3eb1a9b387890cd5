// Colours, gradients, fonts and text attributes, as values that views carry and painters resolve.
#pragma once

#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "platform/toolkit/view/Geometry.hpp"

namespace platform::toolkit {

/// sRGB components in 0...1, not premultiplied.
struct Rgba {
    double red = 0, green = 0, blue = 0, alpha = 1;
    constexpr bool operator==(const Rgba&) const = default;
};

/// Colours whose value the system picks for the appearance (light or dark).
enum class SystemColor {
    Primary,    ///< black in light, white in dark
    Secondary,  ///< grey at 60 % in both
};

/// A colour as a view names it: a fixed value, a named colour of the asset catalogue or a system
/// colour, the last two resolved by the painter for its appearance (light or dark); `opacity`
/// multiplies its alpha.
struct Color {
    std::variant<Rgba, std::string, SystemColor> value = Rgba{};
    double opacity = 1;

    static Color named(std::string name) { return {std::move(name), 1}; }
    static Color primary() { return {SystemColor::Primary, 1}; }
    static Color secondary() { return {SystemColor::Secondary, 1}; }
    static Color rgb(double r, double g, double b, double a = 1) { return {Rgba{r, g, b, a}, 1}; }
    static Color white() { return rgb(1, 1, 1); }
    static Color black() { return rgb(0, 0, 0); }
    static Color clear() { return rgb(0, 0, 0, 0); }
    Color withOpacity(double o) const { Color c = *this; c.opacity *= o; return c; }
    bool operator==(const Color&) const = default;
};

struct GradientStop {
    Color color;
    double location = 0;
    bool operator==(const GradientStop&) const = default;
};

struct LinearGradient {
    std::vector<GradientStop> stops;  ///< evenly spaced when made from colours alone
    UnitPoint startPoint = UnitPoint::top();
    UnitPoint endPoint = UnitPoint::bottom();
    bool operator==(const LinearGradient&) const = default;

    /// Colours spread evenly from `start` to `end`.
    static LinearGradient colors(std::vector<Color> colors, UnitPoint start = UnitPoint::top(),
                                 UnitPoint end = UnitPoint::bottom()) {
        LinearGradient g{{}, start, end};
        const std::size_t n = colors.size();
        for (std::size_t i = 0; i < n; ++i)
            g.stops.push_back({std::move(colors[i]), n > 1 ? double(i) / double(n - 1) : 0.0});
        return g;
    }
};

/// What fills a shape or a text.
using Paint = std::variant<Color, LinearGradient>;

enum class TextStyle { LargeTitle, Title, Title2, Title3, Headline, Body, Callout, Subheadline, Footnote, Caption, Caption2 };
enum class FontWeight { UltraLight = 100, Thin = 200, Light = 300, Regular = 400, Medium = 500, Semibold = 600, Bold = 700, Heavy = 800, Black = 900 };
enum class FontDesign { Default, Rounded, Serif, Monospaced };
enum class FontWidth { Standard, Condensed, Compressed, Expanded };
enum class TextAlignment { Leading, Center, Trailing };

/// A font after the environment has been applied: everything a measurer or painter needs.
struct ResolvedFont {
    double size = 17;
    FontWeight weight = FontWeight::Regular;
    FontDesign design = FontDesign::Default;
    FontWidth width = FontWidth::Standard;
    double tracking = 0;  ///< extra advance per character, in points
    bool operator==(const ResolvedFont&) const = default;
};

}  // namespace platform::toolkit
