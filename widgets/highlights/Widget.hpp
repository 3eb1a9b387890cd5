// Travel Highlights as the bundle registers it.
#pragma once

#include <string>

#include "platform/widgetkit/StaticConfiguration.hpp"

namespace widgets {

struct Roamlet_Widgets {
    std::string kind = "Roamlet_Widgets";
    platform::widgetkit::WidgetConfiguration body() const;
};

}  // namespace widgets
