// Memories: the entry, the provider and the timeline request.
#pragma once

#include <functional>
#include <optional>
#include <string>

#include "data/Read.hpp"
#include "platform/foundation/Date.hpp"
#include "platform/foundation/Json.hpp"
#include "platform/widgetkit/ReadingProvider.hpp"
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

/// What a timeline request reads, as the provider runs it.
struct MemoriesReading {
    using State = MemoriesState;
    using Entry = SimpleEntry4;
    using Update = MemoriesUpdate;
    static constexpr int refreshSeconds = memoriesRefreshSeconds;
    /// Reads the files of the app group's container in the world of the request.
    static Update read(const platform::widgetkit::World& world);
};

struct Provider4 : platform::widgetkit::ReadingProvider<MemoriesReading> {};

}  // namespace widgets
