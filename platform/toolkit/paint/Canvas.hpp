// Where a display list is painted: widget families on device profiles, scale and appearance.
#pragma once

#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "platform/toolkit/paint/ColorCatalog.hpp"
#include "platform/toolkit/paint/PngFile.hpp"
#include "platform/toolkit/view/Geometry.hpp"
#include "platform/toolkit/view/WidgetFamily.hpp"

namespace platform::toolkit {

/// What cuts into the top of a screen for the front camera and sensors.
enum class SensorHousing {
    None,           ///< a home-button phone: the sensors sit in the bezel above the screen
    Notch,          ///< cut in from the top edge, rounded at its lower corners
    DynamicIsland,  ///< a capsule just below the top edge
};

/// The screen's shape and the room the system keeps at its edges, in points.
struct DisplayShape {
    double cornerRadius = 0;  ///< continuous corners; 0 for square ones
    SensorHousing housing = SensorHousing::None;
    Size housingSize;         ///< the notch or the island
    double housingTop = 0;    ///< from the screen's top edge to the housing
    double safeAreaTop = 20;  ///< the status bar's height
    double safeAreaBottom = 0;  ///< the home indicator's strip; 0 on a home-button phone
};

/// A phone screen and the widget sizes it offers, in points.
struct DeviceProfile {
    std::string_view name;  ///< "393x852": the screen's width x height in points
    Size screen;
    int scale = 3;
    Size small, medium, large, circular, rectangular, inlineSize;
    double widgetCornerRadius = 22;  ///< the home screen's mask, continuous corners
    DisplayShape display;

    /// The size of a widget of that family on this screen.
    Size size(WidgetFamily family) const;
};

/// Every known profile; the first is the default (393 x 852 points at scale 3).
std::span<const DeviceProfile> deviceProfiles();
const DeviceProfile& defaultDevice();
/// A profile by its name ("393x852"); nothing for an unknown name.
const DeviceProfile* findDevice(std::string_view name);

struct CanvasOptions {
    /// The widget family drawn: its size comes from the device, system families are masked with
    /// the home screen's rounded corners and accessory families are drawn as the lock screen
    /// draws them. Nothing: a plain canvas the display list's own size.
    std::optional<WidgetFamily> family;
    const DeviceProfile* device = &defaultDevice();
    int scale = 3;  ///< 1, 2 or 3 device pixels per point
    Appearance appearance = Appearance::Light;
    /// PNG output: how hard the encoder works for a smaller file.
    PngCompression pngCompression = PngCompression::Fast;
    /// PNG output: rows painted and encoded at a time; 0 for about a megabyte of canvas.
    int bandRows = 0;
};

}  // namespace platform::toolkit
