// Visited Countries as the bundle registers it.
#pragma once

#include <string>

#include "platform/widgetkit/StaticConfiguration.hpp"

namespace widgets {

struct Roamlet_Widgets2 {
    std::string kind = "Roamlet_Widgets2";
    platform::widgetkit::WidgetConfiguration body() const;
};

}  // namespace widgets
