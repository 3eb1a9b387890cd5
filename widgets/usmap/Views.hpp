// US Scratch Map: the entry view, the world's scratch map layout filled with the US values.
#pragma once

#include "platform/toolkit/view/View.hpp"
#include "platform/widgetkit/StaticConfiguration.hpp"
#include "widgets/usmap/State.hpp"
#include "widgets/usmap/Timeline.hpp"

namespace widgets {

platform::toolkit::View usMapView(const UsMapState& state);

/// What the host draws for an entry: the widget's state in the environment's extension process,
/// read under its lock when the body is built. The entry itself is not shown.
struct Roamlet_WidgetsEntryView5 {
    SimpleEntry5 entry;
    const platform::widgetkit::EnvironmentValues& environment;  ///< where the state is

    platform::toolkit::View body() const;
};

}  // namespace widgets
