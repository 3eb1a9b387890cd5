// The timeline provider of a widget that reads its files into its state on every timeline
// request. The widget supplies the reading; the requests are answered the same way for all.
#pragma once

#include <concepts>
#include <functional>
#include <utility>

#include "platform/foundation/Date.hpp"
#include "platform/widgetkit/Timeline.hpp"

namespace platform::widgetkit {

/// `now` plus `seconds`, added to the seconds component of the current calendar without wrapping.
inline Date secondsAfter(Date now, int seconds) {
    using foundation::Calendar;
    using foundation::CalendarComponent;
    return Calendar::current().dateByAdding(CalendarComponent::Second, seconds, now);
}

/// A widget's reading: its state and entry types, how often it refreshes and what one timeline
/// request decodes (`Update`) from the world. Beside the state type, found by argument-dependent
/// lookup, `apply(state, update)` stores an update and `makeEntry(state, date)` makes an entry.
template <class R>
concept WidgetReading = requires(const World& world, typename R::State& state, const typename R::Update& update,
                                 Date date) {
    { R::refreshSeconds } -> std::convertible_to<int>;
    { R::read(world) } -> std::same_as<typename R::Update>;
    apply(state, update);
    { makeEntry(std::as_const(state), date) } -> std::same_as<typename R::Entry>;
};

/// Placeholder and snapshot build an entry dated now from the widget's state and read no file.
/// A timeline request reads the files (without the state's lock, so views never wait on the
/// disk), stores what it decoded in one step and delivers one entry dated at the refresh date,
/// to be reloaded after it.
template <WidgetReading R>
class ReadingProvider {
public:
    using Entry = typename R::Entry;
    using State = typename R::State;

    Entry placeholder(const TimelineProviderContext& context) const {
        const Date now = context.world.clock().now();
        return context.states.state<State>().read([&](const State& state) { return makeEntry(state, now); });
    }

    void getSnapshot(const TimelineProviderContext& context, const std::function<void(Entry)>& completion) const {
        completion(placeholder(context));
    }

    void getTimeline(const TimelineProviderContext& context,
                     const std::function<void(Timeline<Entry>)>& completion) const {
        const typename R::Update update = R::read(context.world);
        const Date refresh = secondsAfter(context.world.clock().now(), R::refreshSeconds);
        Entry entry = context.states.state<State>().write([&](State& state) {
            apply(state, update);
            return makeEntry(state, refresh);
        });
        completion(Timeline<Entry>{{std::move(entry)}, TimelineReloadPolicy::after(refresh)});
    }
};

}  // namespace platform::widgetkit
