// Memories as the bundle registers it.
#pragma once

#include <string>

#include "platform/widgetkit/StaticConfiguration.hpp"

namespace widgets {

struct Roamlet_Widgets4 {
    std::string kind = "Roamlet_Widgets4";
    platform::widgetkit::WidgetConfiguration body() const;
};

}  // namespace widgets
