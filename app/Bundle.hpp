// The extension's widget bundle: five widgets, then the controls where the system offers them.
#pragma once

#include <vector>

#include "platform/widgetkit/WidgetBundle.hpp"

namespace app {

struct Roamlet_WidgetsBundle {
    /// The members offered on a system of the given version.
    std::vector<platform::widgetkit::BundleMember> body(const platform::widgetkit::SystemVersion& system) const;
};

/// The version from which the system offers controls.
platform::widgetkit::SystemVersion controlsMinimumVersion();

}  // namespace app
