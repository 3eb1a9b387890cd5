// Travel Highlights: the entry, the provider and the timeline request.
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

class Provider {
public:
    using Entry = SimpleEntry;

    explicit Provider(platform::widgetkit::WidgetState<HighlightsState>& state = highlightsState(),
                      platform::widgetkit::ProviderEffects effects = {})
        : state_(&state), effects_(effects) {}

    SimpleEntry placeholder(const TimelineProviderContext& context) const;
    void getSnapshot(const TimelineProviderContext& context, const std::function<void(SimpleEntry)>& completion) const;
    void getTimeline(const TimelineProviderContext& context,
                     const std::function<void(Timeline<SimpleEntry>)>& completion) const;

private:
    platform::widgetkit::WidgetState<HighlightsState>* state_;
    platform::widgetkit::ProviderEffects effects_;
};

}  // namespace widgets
