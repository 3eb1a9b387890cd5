// Before a display list is painted: its pictures decoded side by side at their drawn sizes.
#pragma once

#include <cairo.h>

#include "platform/toolkit/layout/DisplayList.hpp"

namespace platform::toolkit::detail {

/// Decodes every picture `list` draws, at the device pixels it will cover when replayed on
/// `cr` (whose matrix maps points to device pixels), several at once; returns when they are
/// ready for the replay to find.
void decodeImagesAhead(const DisplayList& list, cairo_t* cr);

}  // namespace platform::toolkit::detail
