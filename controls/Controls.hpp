// The three controls: buttons that run the app intents.
#pragma once

#include "platform/widgetkit/Controls.hpp"

namespace controls {

using platform::widgetkit::StaticControlConfiguration;

struct Roamlet_ControlWidget1 {
    StaticControlConfiguration body() const;
};

struct Roamlet_ControlWidget2 {
    StaticControlConfiguration body() const;
};

struct Roamlet_ControlWidget3 {
    StaticControlConfiguration body() const;
};

}  // namespace controls
