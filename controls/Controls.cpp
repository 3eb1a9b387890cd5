#include "controls/Controls.hpp"

#include "controls/Intents.hpp"

namespace controls {

using platform::widgetkit::ControlWidgetButton;
using platform::widgetkit::Label;

StaticControlConfiguration Roamlet_ControlWidget1::body() const {
    return StaticControlConfiguration("com.pemo.Roamlet.newMemory",
                                      ControlWidgetButton{NewMemoryIntent{}, Label{"Create New Memory", "clock.arrow.circlepath"}})
        .displayName("Create New Memory")
        .description("Open the app and create a new memory.");
}

StaticControlConfiguration Roamlet_ControlWidget2::body() const {
    return StaticControlConfiguration("com.pemo.Roamlet.latest",
                                      ControlWidgetButton{LatestIntent{}, Label{"View Latest Photo", "photo.stack"}})
        .displayName("View Latest Photo")
        .description("Open the app and view the latest picture on the map.");
}

StaticControlConfiguration Roamlet_ControlWidget3::body() const {
    return StaticControlConfiguration(
               "com.pemo.Roamlet.latestRoute",
               ControlWidgetButton{LatestRouteIntent{},
                                   Label{"View Latest Route", "point.bottomleft.forward.to.point.topright.filled.scurvepath"}})
        .displayName("View Latest Route")
        // The leading "S" is part of the text the system shows; it stays as it is.
        .description("SOpen the app and view the latest route on the map.");
}

}  // namespace controls
