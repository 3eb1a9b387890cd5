// A widget's static configuration, and the same configuration with its entry type erased so
// that a host can hold every widget of a bundle in one list.
#pragma once

#include <any>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/foundation/Json.hpp"
#include "platform/toolkit/view/View.hpp"
#include "platform/widgetkit/Timeline.hpp"
#include "platform/widgetkit/WidgetFamily.hpp"

namespace platform::widgetkit {

using platform::foundation::JsonObject;

/// An entry describes its fields after `date` through `entryFields(entry)`, found by argument-
/// dependent lookup next to the entry type, in the order the record declares them.
template <class E>
concept DescribableEntry = TimelineEntry<E> && requires(const E& entry) {
    { entryFields(entry) } -> std::same_as<JsonObject>;
};

template <class P>
concept WidgetProvider = TimelineProvider<P> && DescribableEntry<typename P::Entry>;

/// What a widget's view reads besides its entry: the family in which it is shown and the
/// widgets' state in the extension process that draws it.
struct EnvironmentValues {
    WidgetFamily widgetFamily;
    const WidgetStateStore& states;

    template <class State>
    const WidgetState<State>& state() const {
        return states.state<State>();
    }
};

template <WidgetProvider P>
class StaticConfiguration {
public:
    using Provider = P;
    using Entry = typename P::Entry;
    using StateDescription = std::function<JsonObject(const WidgetStateStore&)>;
    /// Builds the view of an entry as it is shown.
    using Content = std::function<platform::toolkit::View(const Entry&, const EnvironmentValues&)>;

    StaticConfiguration(std::string kind, P provider, Content content = {})
        : kind_(std::move(kind)), provider_(std::move(provider)), content_(std::move(content)) {}

    StaticConfiguration configurationDisplayName(std::string name) && {
        displayName_ = std::move(name);
        return std::move(*this);
    }
    StaticConfiguration description(std::string text) && {
        description_ = std::move(text);
        return std::move(*this);
    }
    StaticConfiguration supportedFamilies(std::vector<WidgetFamily> families) && {
        families_ = std::move(families);
        return std::move(*this);
    }
    StaticConfiguration contentMarginsDisabled() && {
        contentMarginsDisabled_ = true;
        return std::move(*this);
    }
    /// How a host shows the widget's process-wide state (named values, as the views read them).
    StaticConfiguration stateDescription(StateDescription describe) && {
        stateDescription_ = std::move(describe);
        return std::move(*this);
    }

    const std::string& kind() const { return kind_; }
    const std::string& displayName() const { return displayName_; }
    const std::string& descriptionText() const { return description_; }
    const std::vector<WidgetFamily>& families() const { return families_; }
    bool isContentMarginsDisabled() const { return contentMarginsDisabled_; }
    const StateDescription& stateDescriptionFunction() const { return stateDescription_; }
    const Content& contentFunction() const { return content_; }
    P& provider() { return provider_; }

private:
    std::string kind_;
    P provider_;
    Content content_;
    std::string displayName_;
    std::string description_;
    // Without a choice the host offers every family.
    std::vector<WidgetFamily> families_{allWidgetFamilies.begin(), allWidgetFamilies.end()};
    bool contentMarginsDisabled_ = false;
    StateDescription stateDescription_;
};

enum class TimelineRequest { placeholder, snapshot, timeline };

std::string_view requestName(TimelineRequest request);
std::optional<TimelineRequest> requestNamed(std::string_view name);

/// One entry as the host sees it: its date, its other fields as JSON, and the typed entry
/// itself for whoever knows its type (the widget's content).
struct ErasedEntry {
    Date date;
    JsonObject fields;
    std::any value;
};

struct TimelineReply {
    std::vector<ErasedEntry> entries;
    std::optional<Date> reloadAfter;  ///< nothing for placeholder and snapshot replies
};

/// A widget configuration whatever its provider and entry types.
class WidgetConfiguration {
public:
    template <WidgetProvider P>
    WidgetConfiguration(StaticConfiguration<P> configuration)  // NOLINT: implicit on purpose
        : kind_(configuration.kind()),
          displayName_(configuration.displayName()),
          description_(configuration.descriptionText()),
          families_(configuration.families()),
          contentMarginsDisabled_(configuration.isContentMarginsDisabled()),
          stateDescription_(configuration.stateDescriptionFunction()) {
        auto provider = std::make_shared<P>(std::move(configuration.provider()));
        request_ = [provider](TimelineRequest request, const TimelineProviderContext& context) {
            return answer(*provider, request, context);
        };
        if (auto content = configuration.contentFunction()) {
            using Entry = typename P::Entry;
            content_ = [content = std::move(content)](const std::any& entry, const EnvironmentValues& environment)
                -> std::optional<platform::toolkit::View> {
                const auto* typed = std::any_cast<Entry>(&entry);
                if (!typed) return std::nullopt;
                return content(*typed, environment);
            };
        }
    }

    const std::string& kind() const { return kind_; }
    const std::string& displayName() const { return displayName_; }
    const std::string& description() const { return description_; }
    const std::vector<WidgetFamily>& supportedFamilies() const { return families_; }
    bool contentMarginsDisabled() const { return contentMarginsDisabled_; }

    /// Calls the provider as the host does. Nothing when the provider returned without calling
    /// its completion.
    std::optional<TimelineReply> request(TimelineRequest request, const TimelineProviderContext& context) const {
        return request_(request, context);
    }

    bool hasContent() const { return static_cast<bool>(content_); }

    /// The view of an entry from this widget's replies, as shown in an environment. Nothing when
    /// the widget has no content or the entry came from another widget.
    std::optional<platform::toolkit::View> content(const ErasedEntry& entry, const EnvironmentValues& environment) const {
        if (!content_) return std::nullopt;
        return content_(entry.value, environment);
    }

    /// The widget's state in a process as named values; empty when the widget offers no
    /// description.
    JsonObject describeState(const WidgetStateStore& states) const {
        return stateDescription_ ? stateDescription_(states) : JsonObject{};
    }

private:
    template <class Entry>
    static ErasedEntry erase(Entry entry) {
        ErasedEntry erased{entry.date, entryFields(entry), {}};
        erased.value = std::move(entry);
        return erased;
    }

    template <WidgetProvider P>
    static std::optional<TimelineReply> answer(P& provider, TimelineRequest request,
                                               const TimelineProviderContext& context) {
        using Entry = typename P::Entry;
        std::optional<TimelineReply> reply;
        switch (request) {
            case TimelineRequest::placeholder:
                reply = TimelineReply{{erase(provider.placeholder(context))}, std::nullopt};
                break;
            case TimelineRequest::snapshot:
                // Only the first completion counts; a provider that never calls it gives nothing.
                provider.getSnapshot(context, [&reply](Entry entry) {
                    if (!reply) reply = TimelineReply{{erase(std::move(entry))}, std::nullopt};
                });
                break;
            case TimelineRequest::timeline:
                provider.getTimeline(context, [&reply](Timeline<Entry> timeline) {
                    if (reply) return;
                    TimelineReply delivered{{}, timeline.policy.date()};
                    delivered.entries.reserve(timeline.entries.size());
                    for (auto& entry : timeline.entries) delivered.entries.push_back(erase(std::move(entry)));
                    reply = std::move(delivered);
                });
                break;
        }
        return reply;
    }

    std::string kind_;
    std::string displayName_;
    std::string description_;
    std::vector<WidgetFamily> families_;
    bool contentMarginsDisabled_ = false;
    std::function<JsonObject(const WidgetStateStore&)> stateDescription_;
    std::function<std::optional<platform::toolkit::View>(const std::any&, const EnvironmentValues&)> content_;
    std::function<std::optional<TimelineReply>(TimelineRequest, const TimelineProviderContext&)> request_;
};

}  // namespace platform::widgetkit
