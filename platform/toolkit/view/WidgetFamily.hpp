// The families in which a widget is shown, as views read them from their environment and as the
// host sizes and draws them.
#pragma once

#include <array>
#include <optional>
#include <string_view>

namespace platform::toolkit {

// Enumerators keep the widget system's own spelling so that names read the same in code and on
// the command line.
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
constexpr std::string_view familyName(WidgetFamily family) {
    switch (family) {
        case WidgetFamily::systemSmall: return "systemSmall";
        case WidgetFamily::systemMedium: return "systemMedium";
        case WidgetFamily::systemLarge: return "systemLarge";
        case WidgetFamily::accessoryRectangular: return "accessoryRectangular";
        case WidgetFamily::accessoryInline: return "accessoryInline";
        case WidgetFamily::accessoryCircular: return "accessoryCircular";
    }
    return {};
}

/// The family with exactly that name (case-sensitive), or nothing.
constexpr std::optional<WidgetFamily> familyNamed(std::string_view name) {
    for (WidgetFamily family : allWidgetFamilies) {
        if (familyName(family) == name) return family;
    }
    return std::nullopt;
}

/// Lock-screen families: drawn without a container background, in the lock screen's tones.
constexpr bool isAccessory(WidgetFamily family) {
    switch (family) {
        case WidgetFamily::systemSmall:
        case WidgetFamily::systemMedium:
        case WidgetFamily::systemLarge: return false;
        case WidgetFamily::accessoryRectangular:
        case WidgetFamily::accessoryInline:
        case WidgetFamily::accessoryCircular: return true;
    }
    return false;
}

}  // namespace platform::toolkit
