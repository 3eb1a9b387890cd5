#include "platform/widgetkit/WidgetFamily.hpp"

namespace platform::widgetkit {

std::string_view familyName(WidgetFamily family) {
    switch (family) {
        case WidgetFamily::systemSmall: return "systemSmall";
        case WidgetFamily::systemMedium: return "systemMedium";
        case WidgetFamily::systemLarge: return "systemLarge";
        case WidgetFamily::accessoryRectangular: return "accessoryRectangular";
        case WidgetFamily::accessoryInline: return "accessoryInline";
        case WidgetFamily::accessoryCircular: return "accessoryCircular";
    }
    return "systemSmall";
}

std::optional<WidgetFamily> familyNamed(std::string_view name) {
    for (WidgetFamily family : allWidgetFamilies) {
        if (familyName(family) == name) return family;
    }
    return std::nullopt;
}

}  // namespace platform::widgetkit
