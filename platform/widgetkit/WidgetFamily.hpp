// The families in which a widget can be shown, under the names the widget host uses.
#pragma once

#include <array>
#include <optional>
#include <string_view>

namespace platform::widgetkit {

// Enumerators keep the host's own spelling so that names read the same in code and on the
// command line.
enum class WidgetFamily {
    systemSmall,
    systemMedium,
    systemLarge,
    accessoryRectangular,
    accessoryInline,
    accessoryCircular,
};

inline constexpr std::array<WidgetFamily, 6> allWidgetFamilies = {
    WidgetFamily::systemSmall,          WidgetFamily::systemMedium,    WidgetFamily::systemLarge,
    WidgetFamily::accessoryRectangular, WidgetFamily::accessoryInline, WidgetFamily::accessoryCircular,
};

/// "systemSmall", "accessoryCircular", ...
std::string_view familyName(WidgetFamily family);

/// The family with exactly that name (case-sensitive), or nothing.
std::optional<WidgetFamily> familyNamed(std::string_view name);

}  // namespace platform::widgetkit
