// Font resolution: text styles to sizes and weights, and the tracking the system font adds.
#include <array>
#include <cmath>
#include <utility>

#include "platform/toolkit/layout/Engine.hpp"

namespace platform::toolkit::detail {
namespace {

struct StyleMetrics {
    double size;
    FontWeight weight;
};

StyleMetrics styleMetrics(TextStyle style) {
    switch (style) {
        case TextStyle::LargeTitle: return {34, FontWeight::Regular};
        case TextStyle::Title: return {28, FontWeight::Regular};
        case TextStyle::Title2: return {22, FontWeight::Regular};
        case TextStyle::Title3: return {20, FontWeight::Regular};
        case TextStyle::Headline: return {17, FontWeight::Semibold};
        case TextStyle::Body: return {17, FontWeight::Regular};
        case TextStyle::Callout: return {16, FontWeight::Regular};
        case TextStyle::Subheadline: return {15, FontWeight::Regular};
        case TextStyle::Footnote: return {13, FontWeight::Regular};
        case TextStyle::Caption: return {12, FontWeight::Regular};
        case TextStyle::Caption2: return {11, FontWeight::Regular};
    }
    return {17, FontWeight::Regular};
}

// The system font's tracking by point size, in thousandths of an em; sizes in between are
// interpolated, sizes outside take the nearest end.
constexpr std::array<std::pair<double, double>, 35> trackingTable{{
    {6, 41},  {7, 34},  {8, 26},  {9, 19},  {10, 12}, {11, 6},  {12, 0},  {13, -6}, {14, -11},
    {15, -16}, {16, -20}, {17, -26}, {18, -25}, {19, -24}, {20, -23}, {21, -18}, {22, -12}, {23, -4},
    {24, 3},  {25, 6},  {26, 8},  {27, 11}, {28, 14}, {29, 14}, {30, 14}, {31, 13}, {32, 13},
    {33, 12}, {34, 12}, {35, 11}, {36, 10}, {37, 10}, {38, 8},  {39, 8},  {40, 6},
}};

}  // namespace

double trackingFor(double size, FontDesign) {
    // The rounded design keeps the default tracking: the rounded system font's own values are
    // relative to its tight spacing, and the stand-in fonts drawn here have no such spacing.
    if (!(size > 0)) return 0;
    double milliEm = trackingTable.front().second;
    if (size >= trackingTable.back().first) {
        milliEm = trackingTable.back().second;
    } else if (size > trackingTable.front().first) {
        for (std::size_t i = 1; i < trackingTable.size(); ++i) {
            const auto [s1, t1] = trackingTable[i];
            if (size <= s1) {
                const auto [s0, t0] = trackingTable[i - 1];
                milliEm = t0 + (t1 - t0) * (size - s0) / (s1 - s0);
                break;
            }
        }
    }
    return milliEm * size / 1000.0;
}

ResolvedFont resolveFont(const Environment& env) {
    ResolvedFont f;
    FontWeight weight = FontWeight::Regular;
    if (const auto* style = std::get_if<TextStyle>(&env.font.base)) {
        const StyleMetrics m = styleMetrics(*style);
        f.size = m.size;
        weight = m.weight;
    } else {
        const double size = std::get<double>(env.font.base);
        f.size = std::isfinite(size) && size > 0 ? size : 0;
    }
    f.weight = env.weight.value_or(env.font.weight.value_or(weight));
    f.design = env.design.value_or(env.font.design.value_or(FontDesign::Default));
    f.width = env.width.value_or(env.font.width.value_or(FontWidth::Standard));
    f.tracking = trackingFor(f.size, f.design);
    return f;
}

double ceilToPixel(double v, double scale) {
    if (!(scale > 0) || !std::isfinite(v)) return v;
    // A hair of tolerance keeps exact pixel multiples, computed in floating point, where they are.
    return std::ceil(v * scale - 1e-6) / scale;
}

}  // namespace platform::toolkit::detail
