// The overview sheet and the widget gallery: the drawn widgets on phone screens as the system
// shows them, built as view trees and laid out by the toolkit.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "platform/imaging/Image.hpp"
#include "platform/toolkit/layout/DisplayList.hpp"
#include "platform/toolkit/layout/TextMeasurer.hpp"
#include "platform/toolkit/paint/Canvas.hpp"
#include "platform/toolkit/view/View.hpp"

namespace platform::host {

/// A widget as the gallery lists it.
struct SheetWidget {
    std::string displayName;
    std::string description;
    std::vector<toolkit::WidgetFamily> families;  ///< every family it offers, in its own order
};

/// One drawn widget: its picture, already masked or made vibrant as its family is shown.
struct SheetTile {
    std::size_t widget = 0;  ///< into the widgets
    toolkit::WidgetFamily family = toolkit::WidgetFamily::systemSmall;
    imaging::Image picture;
    /// How far from its leading edge the picture shows something, in points; 0 for all of it.
    /// A lock screen's inline widget is centred on what it shows.
    double inkWidth = 0;
};

/// A control: its symbol, and the title shown where there is room for it.
struct SheetControl {
    std::string title;
    std::string symbol;
};

/// What the screens show as the time and date.
struct SheetClock {
    std::string time = "9:41";
    std::string date = "Thursday 17 December";  ///< above the lock screen's clock
    std::string shortDate = "Thu 17";           ///< there instead, before an inline widget
};

struct SheetInput {
    const toolkit::DeviceProfile* device = &toolkit::defaultDevice();
    toolkit::Appearance appearance = toolkit::Appearance::Light;
    std::string appName;  ///< under each home-screen widget, as under an app's icon
    std::vector<SheetWidget> widgets;
    std::vector<SheetTile> tiles;  ///< in the order they are to appear
    std::vector<SheetControl> controls;
    SheetClock clock;
};

/// The sheet's view tree and what it shows.
struct Sheet {
    toolkit::View view;
    int homeScreens = 0;
    bool lockScreen = false;
    bool controlCenter = false;
};

/// Phones side by side, each with its caption: home screens with the home-screen widgets on the
/// system's grid, the app's name under each; a lock screen with the date, the clock, the
/// lock-screen widgets and the first two controls in its bottom corners; a Control Center page
/// with every control, small (symbol) and wide (symbol and title).
Sheet buildSheet(const SheetInput& input);

/// The widget gallery as the add-widget sheet lists the app's widgets: each with its display
/// name, description, a preview and the families it comes in.
toolkit::View buildGallery(const SheetInput& input);

/// Lays `page` out at its own ideal size on a grid of `scale` pixels per point.
toolkit::DisplayList layoutPage(const toolkit::View& page, const toolkit::TextMeasurer& measurer, double scale);

/// The named pieces, as accessibility identifiers: a piece alone ("LockScreen") or one of many
/// ("WidgetTile/3", numbered by tile, control or widget).
namespace sheet_piece {
inline constexpr std::string_view homeScreen = "HomeScreen";
inline constexpr std::string_view lockScreen = "LockScreen";
inline constexpr std::string_view controlCenter = "ControlCenter";
inline constexpr std::string_view statusBar = "StatusBar";
inline constexpr std::string_view sensorHousing = "SensorHousing";
inline constexpr std::string_view homeButton = "HomeButton";
inline constexpr std::string_view widgetTile = "WidgetTile";
inline constexpr std::string_view appName = "AppName";
inline constexpr std::string_view lockScreenControl = "LockScreenControl";
inline constexpr std::string_view controlButton = "ControlButton";          ///< small: the symbol
inline constexpr std::string_view wideControlButton = "WideControlButton";  ///< the symbol and title
inline constexpr std::string_view galleryEntry = "GalleryEntry";
}  // namespace sheet_piece

/// "WidgetTile/3".
std::string pieceId(std::string_view piece, std::size_t index);

}  // namespace platform::host
