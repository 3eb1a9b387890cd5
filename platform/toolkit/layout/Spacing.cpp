// Default gaps between stack neighbours: 8 points between plain views, none next to a spacer,
// and gaps from the system font's metrics where text meets text or a plain view vertically.
#include <algorithm>

#include "platform/toolkit/layout/Engine.hpp"

namespace platform::toolkit::detail {
namespace {

struct TextGaps {
    double aboveText = 0;   ///< text above text: the font's leading, none for the system font
    double abovePlain = 0;  ///< this text above a plain view
    double belowPlain = 0;  ///< a plain view above this text
};

TextGaps textGaps(double size, double scale) {
    const double ascender = ascenderEm * size;
    const double descender = descenderEm * size;
    const double lineHeight = ascender + descender;
    const double t = ceilToPixel(0.1 * lineHeight, scale);
    const double d = lineHeight + t;
    return {0, std::max(d - capHeightEm * size, t + descender), d - ascender};
}

double verticalGap(const SpacingAtom& above, const SpacingAtom& below, double scale) {
    if (above.text && below.text) return textGaps(above.fontSize, scale).aboveText;
    if (above.text) return textGaps(above.fontSize, scale).abovePlain;
    if (below.text) return textGaps(below.fontSize, scale).belowPlain;
    return defaultSpacing;
}

}  // namespace

EdgeSpacing EdgeSpacing::plain() {
    const std::vector<SpacingAtom> p{SpacingAtom{}};
    return {p, p, p, p};
}

double spacingBetween(const EdgeSpacing& first, const EdgeSpacing& second, Axis axis, double scale) {
    const auto& a = axis == Axis::Vertical ? first.bottom : first.trailing;
    const auto& b = axis == Axis::Vertical ? second.top : second.leading;
    if (a.empty() || b.empty()) return 0;
    if (axis != Axis::Vertical) return defaultSpacing;
    // Both sides state what they want next to each kind of neighbour; the larger wish wins.
    double gap = 0;
    for (const auto& x : a)
        for (const auto& y : b) gap = std::max(gap, verticalGap(x, y, scale));
    return gap;
}

}  // namespace platform::toolkit::detail
