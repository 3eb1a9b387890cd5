// The lock screen (date, clock, lock-screen widgets, controls in the bottom corners) and a
// Control Center page with every control.
#include <algorithm>

#include "platform/host/SheetPieces.hpp"

namespace platform::host::sheet {

using namespace platform::toolkit;

namespace {

// The date above the clock, the clock in a heavy 82-point face, the widgets in a row under it.
const Font lockDateFont = Font::system(TextStyle::Title3).withWeight(FontWeight::Semibold);
const Font lockClockFont = Font::system(82, FontWeight::Bold);
constexpr double lockDateTop = 8;      // below the status bar
constexpr double lockWidgetsTop = 4;   // below the clock
constexpr double inlineDateGap = 6;    // between the short date and an inline widget
constexpr double inlineLineGap = 4;    // between further inline widgets

// Two control slots, in the bottom corners, where the flashlight and camera sit by default. Only
// phones with Face ID have them.
constexpr std::size_t lockScreenControlSlots = 2;
constexpr double lockButtonDiameter = 50;
constexpr double lockButtonInset = 46;  // from the screen's side and bottom edges
const Font lockButtonSymbolFont = Font::system(20, FontWeight::Medium);

// Control Center: four modules across the width of a large widget. A small control is a round
// module with its symbol; a wide one spans two modules with its symbol and title.
constexpr int controlColumns = 4;
constexpr int wideControlColumns = 2;
constexpr double moduleSpacing = 16;
constexpr double controlCenterTop = 24;  // below the status bar
constexpr double wideSymbolInset = 12;   // the symbol's circle inside a wide module
constexpr double wideTitleGap = 8;       // between that circle and the title
const Font controlSymbolFont = Font::system(22, FontWeight::Medium);
const Font wideControlTitleFont = Font::system(TextStyle::Caption).withWeight(FontWeight::Semibold);
const Color moduleGlass = Color::white().withOpacity(0.2);
const Color dimming = Color::black().withOpacity(0.45);

View accessoryTile(const SheetInput& input, std::size_t index) {
    const Size size = input.device->size(input.tiles[index].family);
    return image(input.tiles[index].picture)
        .resizable()
        .frame(size.width, size.height)
        .accessibilityIdentifier(pieceId(sheet_piece::widgetTile, index));
}

// An inline widget, narrowed to what its picture shows so that its line can be centred on it.
View inlineTile(const SheetInput& input, std::size_t index) {
    const Size size = input.device->inlineSize;
    const double ink = input.tiles[index].inkWidth;
    const double shown = ink > 0 ? std::min(ink, size.width) : size.width;
    return image(input.tiles[index].picture)
        .resizable()
        .frame(size.width, size.height)
        .frame(shown, size.height, Alignment::leading())
        .accessibilityIdentifier(pieceId(sheet_piece::widgetTile, index));
}

// The date line, with the first inline widget after a short date; further inline widgets take
// lines of their own.
View DateLines(const SheetInput& input, const std::vector<std::size_t>& inlineTiles) {
    const auto dateText = [](const std::string& s) { return text(verbatim(s)).font(lockDateFont).lineLimit(1); };
    if (inlineTiles.empty()) return dateText(input.clock.date);
    std::vector<View> lines;
    lines.push_back(hstack({dateText(input.clock.shortDate), inlineTile(input, inlineTiles.front())},
                           VerticalAlignment::Center, inlineDateGap));
    for (std::size_t n = 1; n < inlineTiles.size(); ++n) lines.push_back(inlineTile(input, inlineTiles[n]));
    return vstack(std::move(lines), HorizontalAlignment::Center, inlineLineGap);
}

// Circular and rectangular widgets in rows as wide as a large widget; the gap is what two
// rectangular ones leave in that width.
View AccessoryRows(const SheetInput& input, const std::vector<std::size_t>& tiles) {
    const DeviceProfile& device = *input.device;
    const double room = device.large.width;
    const double gap = std::max(0.0, room - 2 * device.rectangular.width);
    std::vector<View> rows;
    std::vector<View> row;
    double width = 0;
    for (std::size_t index : tiles) {
        const double w = device.size(input.tiles[index].family).width;
        if (!row.empty() && width + gap + w > room) {
            rows.push_back(hstack(std::move(row), VerticalAlignment::Center, gap));
            row.clear();
            width = 0;
        }
        width += (row.empty() ? 0 : gap) + w;
        row.push_back(accessoryTile(input, index));
    }
    if (!row.empty()) rows.push_back(hstack(std::move(row), VerticalAlignment::Center, gap));
    return vstack(std::move(rows), HorizontalAlignment::Center, gap);
}

View LockScreenControl(const SheetControl& control, std::size_t index) {
    return systemImage(control.symbol)
        .font(lockButtonSymbolFont)
        .foregroundColor(Color::white())
        .frame(lockButtonDiameter, lockButtonDiameter)
        .background(circle().foregroundColor(Color::black().withOpacity(0.3)))
        .accessibilityIdentifier(pieceId(sheet_piece::lockScreenControl, index));
}

View LockScreenControls(const std::vector<SheetControl>& controls) {
    std::vector<View> slots;
    for (std::size_t i = 0; i < std::min(controls.size(), lockScreenControlSlots); ++i) {
        if (i > 0) slots.push_back(spacer());
        slots.push_back(LockScreenControl(controls[i], i));
    }
    if (slots.size() == 1) slots.push_back(spacer());
    return hstack(std::move(slots)).padding(EdgeInsets{0, lockButtonInset, lockButtonInset, lockButtonInset});
}

View ControlButton(const SheetControl& control, std::size_t index, double side) {
    return systemImage(control.symbol)
        .font(controlSymbolFont)
        .frame(side, side)
        .background(circle().foregroundColor(moduleGlass))
        .accessibilityIdentifier(pieceId(sheet_piece::controlButton, index));
}

View WideControlButton(const SheetControl& control, std::size_t index, double side) {
    const double symbolSide = side - 2 * wideSymbolInset;
    return hstack({
                      systemImage(control.symbol)
                          .font(controlSymbolFont)
                          .frame(symbolSide, symbolSide)
                          .background(circle().foregroundColor(moduleGlass)),
                      text(verbatim(control.title)).font(wideControlTitleFont).lineLimit(2),
                      spacer(0),
                  },
                  VerticalAlignment::Center, wideTitleGap)
        .padding(Edges::Horizontal, wideSymbolInset)
        .frame(2 * side + moduleSpacing, side)
        .background(capsule().foregroundColor(moduleGlass))
        .accessibilityIdentifier(pieceId(sheet_piece::wideControlButton, index));
}

View ControlGrid(const SheetInput& input) {
    const double width = input.device->large.width;
    const double side = (width - (controlColumns - 1) * moduleSpacing) / controlColumns;
    std::vector<View> rows;
    auto addRows = [&](int columns, auto&& button) {
        std::vector<View> row;
        for (std::size_t i = 0; i < input.controls.size(); ++i) {
            row.push_back(button(input.controls[i], i, side));
            if (row.size() == std::size_t(columns) || i + 1 == input.controls.size()) {
                rows.push_back(hstack(std::move(row), VerticalAlignment::Center, moduleSpacing));
                row.clear();
            }
        }
    };
    addRows(controlColumns, ControlButton);
    addRows(wideControlColumns, WideControlButton);
    return vstack(std::move(rows), HorizontalAlignment::Leading, moduleSpacing)
        .frame(width, std::nullopt, Alignment::topLeading());
}

}  // namespace

bool hasLockScreenContent(const SheetInput& input) {
    return !input.controls.empty() ||
           std::any_of(input.tiles.begin(), input.tiles.end(), [](const SheetTile& t) { return isAccessory(t.family); });
}

View LockScreen(const SheetInput& input, const Palette& palette) {
    const DeviceProfile& device = *input.device;
    std::vector<std::size_t> inlineTiles, others;
    for (std::size_t i = 0; i < input.tiles.size(); ++i) {
        if (input.tiles[i].family == WidgetFamily::accessoryInline) inlineTiles.push_back(i);
        else if (isAccessory(input.tiles[i].family)) others.push_back(i);
    }
    std::vector<View> content;
    content.push_back(DateLines(input, inlineTiles).foregroundColor(Color::white().withOpacity(0.9)).padding(Edges::Top, lockDateTop));
    content.push_back(text(verbatim(input.clock.time)).font(lockClockFont).foregroundColor(Color::white()).lineLimit(1));
    if (!others.empty()) content.push_back(AccessoryRows(input, others).padding(Edges::Top, lockWidgetsTop));
    content.push_back(spacer());
    if (!hasHomeButton(device) && !input.controls.empty()) content.push_back(LockScreenControls(input.controls));
    return Screen(device, Wallpaper(palette.lockWallpaper), StatusBar(device, std::nullopt),
                  vstack(std::move(content), HorizontalAlignment::Center, 0), std::string(sheet_piece::lockScreen));
}

View ControlCenter(const SheetInput& input, const Palette& palette) {
    const DeviceProfile& device = *input.device;
    View content = vstack({ControlGrid(input).padding(Edges::Top, controlCenterTop), spacer()},
                          HorizontalAlignment::Center, 0)
                       .foregroundColor(Color::white());
    // Control Center lies over the home screen, dimmed.
    return Screen(device, zstack({Wallpaper(palette.homeWallpaper), color(dimming)}), StatusBar(device, std::nullopt),
                  std::move(content), std::string(sheet_piece::controlCenter));
}

}  // namespace platform::host::sheet
