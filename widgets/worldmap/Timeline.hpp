// World Scratch Map: the entry, the provider and the timeline request.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "data/Read.hpp"
#include "platform/foundation/Date.hpp"
#include "platform/foundation/Json.hpp"
#include "platform/widgetkit/ProviderEffects.hpp"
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

class Provider3 {
public:
    using Entry = SimpleEntry3;

    explicit Provider3(platform::widgetkit::WidgetState<WorldMapState>& state = worldMapState(),
                       platform::widgetkit::ProviderEffects effects = {})
        : state_(&state), effects_(effects) {}

    SimpleEntry3 placeholder(const TimelineProviderContext& context) const;
    void getSnapshot(const TimelineProviderContext& context, const std::function<void(SimpleEntry3)>& completion) const;
    void getTimeline(const TimelineProviderContext& context,
                     const std::function<void(Timeline<SimpleEntry3>)>& completion) const;

private:
    platform::widgetkit::WidgetState<WorldMapState>* state_;
    platform::widgetkit::ProviderEffects effects_;
};

}  // namespace widgets
