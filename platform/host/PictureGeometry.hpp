// What a host reads off a drawn widget besides its pixels: where it can be tapped and how much
// of it shows something.
#pragma once

#include <vector>

#include "platform/imaging/Image.hpp"
#include "platform/toolkit/layout/DisplayList.hpp"

namespace platform::host {

/// Each link's tappable area: the part of its rectangle inside the widget, rounded to a
/// hundredth of a point, since a tap outside the widget never reaches it. A link wholly
/// outside is left out; later links lie on top, as in the display list.
std::vector<toolkit::LinkArea> visibleLinks(const std::vector<toolkit::LinkArea>& links, toolkit::Size widget);

/// The width of what a lock-screen picture shows, from its leading edge, in points.
double inkedWidth(const imaging::PixelBuffer& pixels, int scale);

}  // namespace platform::host
