// Timelines, their reload policy and the provider protocol that the host calls.
#pragma once

#include <concepts>
#include <functional>
#include <vector>

#include "platform/foundation/Date.hpp"
#include "platform/toolkit/view/Geometry.hpp"
#include "platform/widgetkit/WidgetFamily.hpp"
#include "platform/widgetkit/WidgetState.hpp"
#include "platform/widgetkit/World.hpp"

namespace platform::widgetkit {

using platform::foundation::Date;

/// When the host should ask for the next timeline. Widgets here only ever ask to be reloaded
/// after a given date, so that is the one policy there is.
class TimelineReloadPolicy {
public:
    static TimelineReloadPolicy after(Date date) { return TimelineReloadPolicy(date); }
    Date date() const { return date_; }
    bool operator==(const TimelineReloadPolicy&) const = default;

private:
    explicit TimelineReloadPolicy(Date date) : date_(date) {}
    Date date_;
};

template <class Entry>
struct Timeline {
    std::vector<Entry> entries;
    TimelineReloadPolicy policy;
};

/// What the host hands a provider with each request: the world the request runs in, the
/// widgets' state in the extension process it serves, and the placement it asks for.
struct TimelineProviderContext {
    const World& world;
    WidgetStateStore& states;
    WidgetFamily family = WidgetFamily::systemSmall;
    platform::toolkit::Size displaySize{};
    bool isPreview = false;
};

/// An entry is a plain record whose first field is its `date`.
template <class E>
concept TimelineEntry = std::copyable<E> && requires(const E& entry) {
    { entry.date } -> std::convertible_to<Date>;
};

/// The host calls all three synchronously; getSnapshot and getTimeline call their completion
/// once before they return.
template <class P>
concept TimelineProvider = requires(P& provider, const TimelineProviderContext& context,
                                    std::function<void(typename P::Entry)> snapshotDone,
                                    std::function<void(Timeline<typename P::Entry>)> timelineDone) {
    requires TimelineEntry<typename P::Entry>;
    { provider.placeholder(context) } -> std::same_as<typename P::Entry>;
    provider.getSnapshot(context, snapshotDone);
    provider.getTimeline(context, timelineDone);
};

}  // namespace platform::widgetkit
