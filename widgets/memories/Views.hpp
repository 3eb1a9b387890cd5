// Memories: the entry view, the first photo alone (small) and the collage of three photos with
// the memory's title and text (medium, large).
#pragma once

#include <string_view>

#include "platform/imaging/Image.hpp"
#include "platform/toolkit/view/View.hpp"
#include "platform/widgetkit/StaticConfiguration.hpp"
#include "platform/widgetkit/WidgetFamily.hpp"
#include "widgets/memories/State.hpp"
#include "widgets/memories/Timeline.hpp"

namespace widgets {

inline constexpr std::string_view memoriesURL = "roamlet://memories";

/// Where one photo lies in a collage. The padding is what places the card, and may be negative.
struct MemoryCardPlacement {
    double cornerRadius = 12;
    double width = 0, height = 0;
    platform::toolkit::EdgeInsets padding;
    double rotationDegrees = 0;  ///< 0 for none
    double shadowOpacity = 0, shadowRadius = 0, shadowX = 0, shadowY = 0;
    /// Cut the photo to its frame before rounding the corners; otherwise the rounded photo keeps its
    /// own aspect and may reach past the frame.
    bool clippedToFrame = false;
};

/// One photo of a collage: resizable, filling its aspect, then clipped, framed, placed, turned and
/// shadowed as `placement` says.
platform::toolkit::View MemoryPhotoCard(const platform::imaging::Image& photo, const MemoryCardPlacement& placement);

platform::toolkit::View memoriesSmallLayout(const MemoriesState& state);
platform::toolkit::View memoriesMediumLayout(const MemoriesState& state);
platform::toolkit::View memoriesLargeLayout(const MemoriesState& state);

/// Medium and large have their own layouts; every other family shows the small one.
platform::toolkit::View memoriesView(const MemoriesState& state, platform::widgetkit::WidgetFamily family);

/// What the host draws for an entry: the widget's state in the environment's extension process,
/// read under its lock when the body is built.
struct Roamlet_WidgetsEntryView4 {
    SimpleEntry4 entry;
    const platform::widgetkit::EnvironmentValues& environment;  ///< the family shown in, and the state

    platform::toolkit::View body() const;
};

}  // namespace widgets
