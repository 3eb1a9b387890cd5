// US Scratch Map: the entry view, the world's scratch map layout filled with the US values.
#pragma once

#include <cstddef>
#include <cstdint>

#include "platform/toolkit/view/View.hpp"
#include "widgets/usmap/State.hpp"
#include "widgets/usmap/Timeline.hpp"

namespace widgets {

/// The number of states that counts as the whole US.
inline constexpr int usStateTotal = 50;

/// The share of the US seen in whole percent: the count over 50, times 100, truncated; not
/// capped. The quotient is rounded before the multiplication, so 29 states are 57, not 58.
std::int64_t usMapSeenPercent(std::size_t stateCount);

platform::toolkit::View usMapView(const UsMapState& state);

/// What the host draws for an entry: the process's state, read under its lock when the body is
/// built. The entry itself is not shown.
struct Roamlet_WidgetsEntryView5 {
    SimpleEntry5 entry;

    platform::toolkit::View body() const;
};

}  // namespace widgets
