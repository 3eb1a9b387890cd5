// The overview sheet: every drawn widget on phone-sized home screens, the lock-screen widgets and
// the controls on a lock screen, as one display list.
#pragma once

#include <string>
#include <vector>

#include "platform/imaging/Image.hpp"
#include "platform/toolkit/layout/DisplayList.hpp"
#include "platform/toolkit/layout/TextMeasurer.hpp"
#include "platform/toolkit/paint/Canvas.hpp"

namespace platform::host {

/// One drawn widget: its picture (already masked or made vibrant as its family is shown) and the
/// name shown below it.
struct SheetTile {
    std::string name;
    toolkit::WidgetFamily family = toolkit::WidgetFamily::systemSmall;
    imaging::Image picture;
    /// How far from its leading edge the picture shows something, in points; 0 for all of it.
    /// A lock screen's inline widget is centred on what it shows.
    double inkWidth = 0;
};

/// A control, drawn as a round button with its symbol and its label.
struct SheetControl {
    std::string title;
    std::string symbol;
};

struct SheetInput {
    const toolkit::DeviceProfile* device = &toolkit::defaultDevice();
    toolkit::Appearance appearance = toolkit::Appearance::Light;
    std::vector<SheetTile> tiles;  ///< in the order they are to appear
    std::vector<SheetControl> controls;
};

/// Where something landed on the sheet, in points from its top left.
struct SheetPlacement {
    enum class Kind { Widget, WidgetName, Control, Screen };
    Kind kind = Kind::Widget;
    std::size_t index = 0;  ///< into the tiles, the controls or the screens
    toolkit::Rect rect;
};

struct SheetLayout {
    toolkit::DisplayList list;
    std::vector<SheetPlacement> placements;
    int homeScreens = 0;
    bool lockScreen = false;  ///< after the home screens
};

/// What the screens show as the time and date.
struct SheetClock {
    std::string time = "9:41";
    std::string date = "Thursday 17 December";  ///< above the lock screen's clock
    std::string shortDate = "Thu 17";           ///< there instead, before an inline widget
};

/// Lays the sheet out: the home-screen widgets (small, medium and large) fill as many home
/// screens as they need, two small ones side by side, each with its name below; a lock screen
/// follows with the clock, the lock-screen widgets under it (an inline one beside the date above
/// it) and the controls. Text is measured with `measurer`.
SheetLayout layoutSheet(const SheetInput& input, const toolkit::TextMeasurer& measurer, const SheetClock& clock = {});

}  // namespace platform::host
