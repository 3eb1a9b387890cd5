#include "platform/widgetkit/WidgetBundle.hpp"

namespace platform::widgetkit {

std::vector<WidgetConfiguration> widgetsOf(const std::vector<BundleMember>& members) {
    std::vector<WidgetConfiguration> widgets;
    for (const auto& member : members) {
        if (const auto* widget = std::get_if<WidgetConfiguration>(&member)) widgets.push_back(*widget);
    }
    return widgets;
}

std::vector<StaticControlConfiguration> controlsOf(const std::vector<BundleMember>& members) {
    std::vector<StaticControlConfiguration> controls;
    for (const auto& member : members) {
        if (const auto* group = std::get_if<LimitedAvailabilityWidget>(&member)) {
            controls.insert(controls.end(), group->controls.begin(), group->controls.end());
        }
    }
    return controls;
}

}  // namespace platform::widgetkit
