// The app intents behind the controls: each opens the host app and posts its notification names
// to the centre the system hands it.
#pragma once

#include <string>
#include <string_view>

#include "platform/widgetkit/Controls.hpp"

namespace controls {

using platform::widgetkit::IntentContext;
using platform::widgetkit::IntentResult;

struct NewMemoryIntent {
    static constexpr std::string_view typeName = "NewMemoryIntent";
    static constexpr bool openAppWhenRun = true;
    static std::string title();
    /// Posts "goTo1", "createMemory" and "scrollAfterCreateMemory", in that order.
    IntentResult perform(const IntentContext& context) const;
};

struct LatestIntent {
    static constexpr std::string_view typeName = "LatestIntent";
    static constexpr bool openAppWhenRun = true;
    static std::string title();
    /// Posts "goToLastPicOnMap".
    IntentResult perform(const IntentContext& context) const;
};

struct LatestRouteIntent {
    static constexpr std::string_view typeName = "LatestRouteIntent";
    static constexpr bool openAppWhenRun = true;
    static std::string title();
    /// Posts "goToLastRoute".
    IntentResult perform(const IntentContext& context) const;
};

}  // namespace controls
