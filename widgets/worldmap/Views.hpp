// World Scratch Map: the entry view, the scratch map layout filled with the world values.
#pragma once

#include "platform/toolkit/view/View.hpp"
#include "platform/widgetkit/StaticConfiguration.hpp"
#include "widgets/worldmap/State.hpp"
#include "widgets/worldmap/Timeline.hpp"

namespace widgets {

platform::toolkit::View worldMapView(const WorldMapState& state);

/// What the host draws for an entry: the widget's state in the environment's extension process,
/// read under its lock when the body is built. The entry itself is not shown.
struct Roamlet_WidgetsEntryView3 {
    SimpleEntry3 entry;
    const platform::widgetkit::EnvironmentValues& environment;  ///< where the state is

    platform::toolkit::View body() const;
};

}  // namespace widgets
