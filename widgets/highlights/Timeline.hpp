// Travel Highlights: the entry, the provider and the timeline request.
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
#include "widgets/highlights/State.hpp"

namespace widgets {

using platform::foundation::Date;
using platform::widgetkit::Timeline;
using platform::widgetkit::TimelineProviderContext;

struct SimpleEntry {
    Date date;
    std::string title;
    std::vector<std::string> countries;
    std::vector<std::string> continents;
};

platform::foundation::JsonObject entryFields(const SimpleEntry& entry);

inline constexpr int highlightsRefreshSeconds = 30;

/// What one request decoded; a value left out was not decoded and changes nothing.
struct HighlightsUpdate {
    std::optional<std::string> title;
    std::optional<std::vector<std::string>> countries;
    std::optional<std::vector<std::string>> continents;
};

/// Reads data1.txt, data2.txt and data3.txt in that order, stopping at a list of the wrong shape.
HighlightsUpdate readHighlightsFiles(const data::Container& container, platform::foundation::Console& console);

/// Stores what was decoded: each list, then its count phrase, then its list phrase (an empty
/// list keeps the list phrase it had).
void apply(HighlightsState& state, const HighlightsUpdate& update);

SimpleEntry makeEntry(const HighlightsState& state, Date date);

/// What a timeline request reads, as the provider runs it.
struct HighlightsReading {
    using State = HighlightsState;
    using Entry = SimpleEntry;
    using Update = HighlightsUpdate;
    static constexpr int refreshSeconds = highlightsRefreshSeconds;
    /// Reads the files of the app group's container in the world of the request.
    static Update read(const platform::widgetkit::World& world);
};

struct Provider : platform::widgetkit::ReadingProvider<HighlightsReading> {};

}  // namespace widgets
