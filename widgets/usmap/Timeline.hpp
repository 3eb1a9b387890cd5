// US Scratch Map: the entry, the provider and the timeline request.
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
#include "widgets/usmap/State.hpp"

namespace widgets {

using platform::foundation::Date;
using platform::widgetkit::Timeline;
using platform::widgetkit::TimelineProviderContext;

struct SimpleEntry5 {
    Date date;
    std::string title;
};

platform::foundation::JsonObject entryFields(const SimpleEntry5& entry);

inline constexpr int usMapRefreshSeconds = 5;

/// What one request decoded; a value left out changes nothing.
struct UsMapUpdate {
    std::optional<std::string> title;
    std::optional<std::vector<std::string>> states;
    std::optional<platform::imaging::Image> image;
};

/// Reads data1.txt, data13.txt and data14.txt in that order, stopping at the wrong shape.
UsMapUpdate readUsMapFiles(const data::Container& container, platform::foundation::Console& console);

/// Stores what was decoded; the states list is followed by its count phrase.
void apply(UsMapState& state, const UsMapUpdate& update);

SimpleEntry5 makeEntry(const UsMapState& state, Date date);

/// What a timeline request reads, as the provider runs it.
struct UsMapReading {
    using State = UsMapState;
    using Entry = SimpleEntry5;
    using Update = UsMapUpdate;
    static constexpr int refreshSeconds = usMapRefreshSeconds;
    /// Reads the files of the app group's container in the world of the request.
    static Update read(const platform::widgetkit::World& world);
};

struct Provider5 : platform::widgetkit::ReadingProvider<UsMapReading> {};

}  // namespace widgets
