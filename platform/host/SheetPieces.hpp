// The sheet's pieces, shared by its files: colours, the phone around a screen, what the system
// draws at a screen's edges, and the three kinds of screen.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "platform/host/Sheet.hpp"

namespace platform::host::sheet {

using toolkit::Color;
using toolkit::DeviceProfile;
using toolkit::LinearGradient;
using toolkit::View;

/// `0xRRGGBB` as a colour.
Color rgb(unsigned hex, double alpha = 1);

struct Palette {
    LinearGradient backdrop;  ///< behind the phones
    Color caption;            ///< the captions under them
    LinearGradient homeWallpaper;
    LinearGradient lockWallpaper;
    Color phoneFrame;  ///< the metal band around a phone
    Color phoneFace;   ///< the glass around the screen of a home-button phone
};

Palette paletteFor(toolkit::Appearance appearance);

bool hasHomeButton(const DeviceProfile& device);

/// The phone's outer size, in points: the screen and what surrounds it.
toolkit::Size phoneSize(const DeviceProfile& device);

/// A screen's content in the phone: the body around it and the screen's own corners.
View Phone(const DeviceProfile& device, const Palette& palette, View screen);

/// A whole screen: the wallpaper behind, `content` below the status bar, and the marks the system
/// draws over everything (the home indicator, the sensor housing). `piece` names the screen.
View Screen(const DeviceProfile& device, View wallpaper, View statusBar, View content, std::string piece);

/// Time (where the screen shows it), signal, Wi-Fi and battery, laid out around the housing.
View StatusBar(const DeviceProfile& device, std::optional<std::string> time);

/// A wallpaper: the gradient with a soft light from the top corner, as a photo has.
View Wallpaper(const LinearGradient& gradient);

/// One dot per page, the current one brighter.
View PageDots(int count, int current, Color color);

// Home screens

/// A row of the home-screen grid: one widget, or two small ones side by side.
struct HomeRow {
    std::vector<std::size_t> tiles;
};
using HomePage = std::vector<HomeRow>;

/// The home-screen tiles arranged on pages of the system's grid, in order: small ones paired
/// in rows, each page taking the next rows that still fit it.
std::vector<HomePage> homePages(const SheetInput& input);

View HomeScreen(const SheetInput& input, const Palette& palette, const HomePage& page, int number, int count);

// The lock screen and Control Center

bool hasLockScreenContent(const SheetInput& input);

View LockScreen(const SheetInput& input, const Palette& palette);

View ControlCenter(const SheetInput& input, const Palette& palette);

}  // namespace platform::host::sheet
