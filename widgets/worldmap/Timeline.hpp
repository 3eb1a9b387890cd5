// World Scratch Map: the entry, the provider and the timeline request.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "data/Read.hpp"
#include "platform/foundation/Date.hpp"
#include "platform/foundation/Json.hpp"
#include "platform/widgetkit/ReadingProvider.hpp"
#include "platform/widgetkit/Timeline.hpp"
#include "widgets/worldmap/State.hpp"

namespace widgets {

using platform::foundation::Date;
using platform::widgetkit::Timeline;
using platform::widgetkit::TimelineProviderContext;

struct SimpleEntry3 {
    Date date;
    std::string title;
};

platform::foundation::JsonObject entryFields(const SimpleEntry3& entry);

inline constexpr int worldMapRefreshSeconds = 5;

/// What one request decoded; a value left out changes nothing.
struct WorldMapUpdate {
    std::optional<std::string> title;
    std::optional<std::vector<std::string>> countries;
    std::optional<std::vector<std::string>> continents;
    std::optional<platform::imaging::Image> image;
};

/// Reads data1.txt, data2.txt, data3.txt and data7.txt in that order, stopping at the wrong shape.
WorldMapUpdate readWorldMapFiles(const data::Container& container, platform::foundation::Console& console);

/// Stores what was decoded; each list is followed by its count phrase.
void apply(WorldMapState& state, const WorldMapUpdate& update);

SimpleEntry3 makeEntry(const WorldMapState& state, Date date);

/// What a timeline request reads, as the provider runs it.
struct WorldMapReading {
    using State = WorldMapState;
    using Entry = SimpleEntry3;
    using Update = WorldMapUpdate;
    static constexpr int refreshSeconds = worldMapRefreshSeconds;
    /// Reads the files of the app group's container in the world of the request.
    static Update read(const platform::widgetkit::World& world);
};

struct Provider3 : platform::widgetkit::ReadingProvider<WorldMapReading> {};

}  // namespace widgets
