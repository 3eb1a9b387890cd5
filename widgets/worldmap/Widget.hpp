// World Scratch Map as the bundle registers it.
#pragma once

#include <string>

#include "platform/widgetkit/StaticConfiguration.hpp"

namespace widgets {

struct Roamlet_Widgets3 {
    std::string kind = "Roamlet_Widgets3";
    platform::widgetkit::WidgetConfiguration body() const;
};

}  // namespace widgets
