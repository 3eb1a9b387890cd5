// Memories: the entry, the provider and the timeline request.
#pragma once

#include <functional>
#include <optional>
#include <string>

#include "data/Read.hpp"
#include "platform/foundation/Date.hpp"
#include "platform/foundation/Json.hpp"
#include "platform/widgetkit/ProviderEffects.hpp"
#include "platform/widgetkit/Timeline.hpp"
#include "widgets/memories/State.hpp"

namespace widgets {

using platform::foundation::Date;
using platform::widgetkit::Timeline;
using platform::widgetkit::TimelineProviderContext;

struct SimpleEntry4 {
    Date date;
    std::string title;
    std::string text;
};

platform::foundation::JsonObject entryFields(const SimpleEntry4& entry);

inline constexpr int memoriesRefreshSeconds = 5;

/// What one request decoded; a value left out changes nothing.
struct MemoriesUpdate {
    std::optional<std::string> title;
    std::optional<std::string> text;
    std::optional<platform::imaging::Image> photo1;
    std::optional<platform::imaging::Image> photo2;
    std::optional<platform::imaging::Image> photo3;
};

/// Reads data8.txt to data12.txt in that order, stopping at a photo file of the wrong shape.
MemoriesUpdate readMemoriesFiles(const data::Container& container, platform::foundation::Console& console);

void apply(MemoriesState& state, const MemoriesUpdate& update);

SimpleEntry4 makeEntry(const MemoriesState& state, Date date);

class Provider4 {
public:
    using Entry = SimpleEntry4;

    explicit Provider4(platform::widgetkit::WidgetState<MemoriesState>& state = memoriesState(),
                       platform::widgetkit::ProviderEffects effects = {})
        : state_(&state), effects_(effects) {}

    SimpleEntry4 placeholder(const TimelineProviderContext& context) const;
    void getSnapshot(const TimelineProviderContext& context, const std::function<void(SimpleEntry4)>& completion) const;
    void getTimeline(const TimelineProviderContext& context,
                     const std::function<void(Timeline<SimpleEntry4>)>& completion) const;

private:
    platform::widgetkit::WidgetState<MemoriesState>* state_;
    platform::widgetkit::ProviderEffects effects_;
};

}  // namespace widgets
