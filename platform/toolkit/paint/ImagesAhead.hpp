// Before a display list is painted: its pictures decoded side by side at their drawn sizes.
#pragma once

#include <cairo.h>

#include <cstddef>
#include <functional>
#include <memory>
#include <vector>

#include "platform/toolkit/layout/DisplayList.hpp"

namespace platform::toolkit::detail {

struct Bands;
struct Linear;

/// A picture a display list draws, at the device pixels it covers.
struct PictureDrawn {
    std::size_t index = 0;  ///< of its command
    const DrawImage& command;
    int width = 0, height = 0;
    bool upright = true;  ///< not turned: its rows run along the device's
};

/// Calls `each` for every picture `list` draws, in order, drawn under `toDevice` (the painter's
/// matrix before the list). The sizes follow the replay's own arithmetic: the matrix turned by
/// each open group's rotation (clips, opacity and shadows change no size). Pictures that draw
/// nothing are left out.
void forEachPictureDrawn(const DisplayList& list, const Linear& toDevice,
                         const std::function<void(const PictureDrawn&)>& each);

/// Decodes the pictures `list` draws, at the device pixels each will cover when replayed on
/// `cr` (whose matrix maps points to device pixels), several at once; returns when they are
/// ready for the replay to find. In bands, only the pictures the band being painted crosses,
/// and that the bands do not hold already; those that the rows below it cross are started on
/// other threads without waiting (kept in `bands`), so that the band is painted meanwhile.
/// The pixels are held while the result lives: keep it until the replay is done.
[[nodiscard]] std::vector<std::shared_ptr<const imaging::PixelBuffer>> decodeImagesAhead(const DisplayList& list,
                                                                                       cairo_t* cr, Bands* bands);

}  // namespace platform::toolkit::detail
