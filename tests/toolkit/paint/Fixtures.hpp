// Small display lists that exercise the painter: what the widgets draw, in miniature.
#pragma once

#include <string>

#include "platform/toolkit/layout/DisplayList.hpp"

namespace paint_fixtures {

using namespace platform::toolkit;

/// A photo-like picture of `width` x `height` pixels: sky gradient, a sun and a ridge; PNG bytes.
std::string landscapePng(int width, int height);

/// A percentage badge in a small widget: background gradient, a header symbol, a gradient
/// continuous-corner badge with centred bold rounded text.
DisplayList badgeWidget();

/// A rounded, clipped photo turned by 5 degrees with a soft shadow, over a gradient.
DisplayList rotatedPhotoCard();

/// A lock-screen gauge: open ring, value arc and marker, percentage text and a symbol.
DisplayList gaugeRing();

}  // namespace paint_fixtures
