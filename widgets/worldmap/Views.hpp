// World Scratch Map: the entry view, the scratch map layout filled with the world values.
#pragma once

#include <cstddef>
#include <cstdint>

#include "platform/toolkit/view/View.hpp"
#include "widgets/worldmap/State.hpp"
#include "widgets/worldmap/Timeline.hpp"

namespace widgets {

/// The share of the world seen in whole percent: the count over 197, times 100, truncated; not
/// capped, so 250 countries are 126.
std::int64_t worldMapSeenPercent(std::size_t countryCount);

platform::toolkit::View worldMapView(const WorldMapState& state);

/// What the host draws for an entry: the process's state, read under its lock when the body is
/// built. The entry itself is not shown.
struct Roamlet_WidgetsEntryView3 {
    SimpleEntry3 entry;

    platform::toolkit::View body() const;
};

}  // namespace widgets
