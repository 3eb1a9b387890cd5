// App intents and the static controls that run them.
#pragma once

#include <concepts>
#include <functional>
#include <string>
#include <string_view>
#include <utility>

#include "platform/foundation/NotificationCenter.hpp"

namespace platform::widgetkit {

/// What `perform` returns: the empty result, carrying no value.
struct IntentResult {
    static IntentResult result() { return {}; }
    bool operator==(const IntentResult&) const = default;
};

/// What the system hands an intent that it performs: the centre its app observes.
struct IntentContext {
    platform::foundation::NotificationCenter& notificationCenter;
};

/// An intent is a value type with no fields and three declarations: its title, whether running
/// it opens the app, and `perform`. `typeName` is the name under which hosts show it.
template <class I>
concept AppIntent = std::default_initializable<I> && requires(const I& intent, const IntentContext& context) {
    { I::typeName } -> std::convertible_to<std::string_view>;
    { I::title() } -> std::convertible_to<std::string>;
    { I::openAppWhenRun } -> std::convertible_to<bool>;
    { intent.perform(context) } -> std::same_as<IntentResult>;
};

/// An intent whatever its type.
class AnyIntent {
public:
    template <AppIntent I>
    AnyIntent(I intent)  // NOLINT: implicit on purpose, as a control's action
        : typeName_(I::typeName),
          title_(I::title()),
          openAppWhenRun_(I::openAppWhenRun),
          perform_([intent](const IntentContext& context) { return intent.perform(context); }) {}

    const std::string& typeName() const { return typeName_; }
    const std::string& title() const { return title_; }
    bool openAppWhenRun() const { return openAppWhenRun_; }
    /// Runs the intent. Hosts call it on their main thread, where the intents' posts belong.
    IntentResult perform(const IntentContext& context) const { return perform_(context); }

private:
    std::string typeName_;
    std::string title_;
    bool openAppWhenRun_ = false;
    std::function<IntentResult(const IntentContext&)> perform_;
};

/// A text with a system symbol beside it.
struct Label {
    std::string title;
    std::string systemImage;
};

/// A button that runs its intent when pressed.
struct ControlWidgetButton {
    AnyIntent action;
    Label label;
};

class StaticControlConfiguration {
public:
    StaticControlConfiguration(std::string kind, ControlWidgetButton content)
        : kind_(std::move(kind)), content_(std::move(content)) {}

    StaticControlConfiguration displayName(std::string name) && {
        displayName_ = std::move(name);
        return std::move(*this);
    }
    StaticControlConfiguration description(std::string text) && {
        description_ = std::move(text);
        return std::move(*this);
    }

    const std::string& kind() const { return kind_; }
    const ControlWidgetButton& button() const { return content_; }
    const std::string& displayNameText() const { return displayName_; }
    const std::string& descriptionText() const { return description_; }

private:
    std::string kind_;
    ControlWidgetButton content_;
    std::string displayName_;
    std::string description_;
};

/// A control is a type with no fields whose body is one static control configuration.
template <class C>
concept ControlWidget = std::default_initializable<C> && requires(const C& control) {
    { control.body() } -> std::same_as<StaticControlConfiguration>;
};

}  // namespace platform::widgetkit
