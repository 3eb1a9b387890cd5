// Drawing for the page: a widget's entry in one family, and the phones around the widgets.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/foundation/Date.hpp"
#include "platform/host/Sheet.hpp"
#include "platform/toolkit/layout/DisplayList.hpp"
#include "platform/toolkit/paint/Canvas.hpp"
#include "platform/widgetkit/StaticConfiguration.hpp"

namespace platform::host::serve {

enum class PictureFormat { Png, Svg };

std::string_view formatName(PictureFormat format);  ///< "png", "svg"
std::optional<PictureFormat> formatNamed(std::string_view name);
std::string_view contentType(PictureFormat format);

/// A drawn picture and what the page needs beside it.
struct Picture {
    PictureFormat format = PictureFormat::Png;
    std::string bytes;
    toolkit::Size size;                     ///< in points
    std::vector<toolkit::LinkArea> links;   ///< where it can be tapped, later ones on top
    double inkWidth = 0;                    ///< for an inline widget, how much of it shows something
};

/// Where and how a picture is drawn.
struct Look {
    const toolkit::DeviceProfile* device = &toolkit::defaultDevice();
    toolkit::Appearance appearance = toolkit::Appearance::Light;
    PictureFormat format = PictureFormat::Png;
};

struct Drawn {
    std::optional<Picture> picture;
    std::string problem;  ///< why there is no picture
};

/// The view of `entry` in `family`, built from the widgets' state as it is now, laid out at the
/// family's size on the device and painted at the device's scale.
Drawn drawWidget(const widgetkit::WidgetConfiguration& widget, const widgetkit::ErasedEntry& entry,
                 widgetkit::WidgetFamily family, const widgetkit::WidgetStateStore& states, const Look& look);

/// What the phones show as the time and date at `date`, in the machine's time zone.
SheetClock sheetClockAt(foundation::Date date);
/// The same as one text, to tell when the phones need drawing again.
std::string phonesClockText(foundation::Date date);

/// Where the phones show something the page lays a control over, in points from the picture's
/// top left: a widget's tile, a control's button, a screen.
struct PhonesPlacement {
    enum class Kind { Widget, Control, Screen };
    Kind kind = Kind::Widget;
    std::size_t index = 0;  ///< into the sheet's tiles or controls
    std::string name;       ///< a screen's caption
    toolkit::Rect rect;
};

/// The phones of the overview sheet without the widgets' pictures, which the page lays over
/// them at the placements; drawn as SVG, so it stays sharp at any zoom.
struct Backdrop {
    Picture picture;
    std::vector<PhonesPlacement> placements;  ///< in the sheet's order, a control once per button
};
std::optional<Backdrop> drawBackdrop(const SheetInput& input);

}  // namespace platform::host::serve
