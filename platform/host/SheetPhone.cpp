// The phone around a screen and what the system draws at a screen's edges: the status bar, the
// sensor housing, the home indicator or the home button.
#include "platform/host/SheetPieces.hpp"

namespace platform::host::sheet {

using namespace platform::toolkit;

namespace {

// A phone with Face ID: a thin black border around the screen inside a metal band; the band's
// corners follow the screen's.
constexpr double faceIdBorder = 10;
constexpr double bandWidth = 2;

// A home-button phone: glass with a forehead (earpiece and camera) above the screen and a chin
// with the home button below it, in proportion to the screen.
constexpr double homeButtonSideBorderPerWidth = 0.075;
constexpr double homeButtonForeheadPerHeight = 0.165;
constexpr double homeButtonBodyCornerRadius = 56;
constexpr double homeButtonDiameter = 62;
constexpr double homeButtonRing = 3;
constexpr Size earpieceSize{56, 6};
constexpr double frontCameraDiameter = 10;
constexpr double earpieceGap = 14;

// The home indicator on phones without a home button.
constexpr Size homeIndicatorSize{134, 5};
constexpr double homeIndicatorBottom = 8;

// A notch's rounded lower corners.
constexpr double notchCornerRadius = 20;

// Status bar: the time in the headline size on phones with Face ID, in the ears beside the
// housing and clear of the screen's corners; on a home-button phone's 20-point bar a smaller
// time and icons.
struct StatusBarSizes {
    double time;
    Size signal, wifi, battery;
};
constexpr StatusBarSizes islandStatusBar{17, {19, 12}, {17, 12}, {26, 13}};
constexpr StatusBarSizes notchStatusBar{17, {17, 11}, {15, 11}, {24, 12}};
constexpr StatusBarSizes homeButtonStatusBar{12, {16, 10}, {14, 10}, {23, 11}};
constexpr double statusIconSpacing = 5;
constexpr double earEdgeInset = 10;
constexpr double homeButtonBarInset = 6;

// Page dots.
constexpr double pageDotDiameter = 7;
constexpr double pageDotSpacing = 9;

View statusSymbol(const char* name, Size size) {
    return systemImage(name).resizable().frame(size.width, size.height);
}

View statusText(const std::optional<std::string>& time, double size) {
    return text(verbatim(time.value_or(""))).font(Font::system(size, FontWeight::Semibold)).lineLimit(1);
}

View SensorHousing(const DisplayShape& display) {
    switch (display.housing) {
        case SensorHousing::None:
            return color(Color::clear()).frame(0, 0);
        case SensorHousing::DynamicIsland:
            return zstack({capsule()
                               .foregroundColor(Color::black())
                               .frame(display.housingSize.width, display.housingSize.height)
                               .accessibilityIdentifier(std::string(sheet_piece::sensorHousing))})
                .padding(Edges::Top, display.housingTop);
        case SensorHousing::Notch:
            // Only the lower corners are round: the upper ones lie above the screen and are cut off.
            return roundedRectangle(notchCornerRadius, CornerStyle::Continuous)
                .foregroundColor(Color::black())
                .frame(display.housingSize.width, display.housingSize.height + notchCornerRadius)
                .padding(EdgeInsets{-notchCornerRadius, 0, 0, 0})
                .accessibilityIdentifier(std::string(sheet_piece::sensorHousing));
    }
    return color(Color::clear()).frame(0, 0);
}

View HomeIndicator() {
    return capsule()
        .foregroundColor(Color::white())
        .frame(homeIndicatorSize.width, homeIndicatorSize.height)
        .padding(Edges::Bottom, homeIndicatorBottom)
        .frame(FlexibleFrame{{}, {}, {}, {}, {}, infinity, Alignment::bottom()});
}

View HomeButton(const Palette& palette) {
    return circle()
        .foregroundColor(palette.phoneFrame)
        .frame(homeButtonDiameter, homeButtonDiameter)
        .background(circle().foregroundColor(Color::black().withOpacity(0.25)).padding(-homeButtonRing))
        .accessibilityIdentifier(std::string(sheet_piece::homeButton));
}

View Forehead() {
    return hstack({circle().foregroundColor(rgb(0x26282E)).frame(frontCameraDiameter, frontCameraDiameter),
                   capsule().foregroundColor(rgb(0x3A3C42)).frame(earpieceSize.width, earpieceSize.height),
                   color(Color::clear()).frame(frontCameraDiameter, frontCameraDiameter)},
                  VerticalAlignment::Center, earpieceGap);
}

EdgeInsets homeButtonBorders(const DeviceProfile& device) {
    const double side = device.screen.width * homeButtonSideBorderPerWidth;
    const double vertical = device.screen.height * homeButtonForeheadPerHeight;
    return {vertical, side, vertical, side};
}

}  // namespace

Color rgb(unsigned hex, double alpha) {
    return Color::rgb(((hex >> 16) & 0xff) / 255.0, ((hex >> 8) & 0xff) / 255.0, (hex & 0xff) / 255.0, alpha);
}

Palette paletteFor(Appearance appearance) {
    const bool dark = appearance == Appearance::Dark;
    Palette p;
    p.backdrop = dark ? LinearGradient::colors({rgb(0x1A1D24), rgb(0x0D0F13)})
                      : LinearGradient::colors({rgb(0xF3F4F7), rgb(0xE1E4EB)});
    p.caption = dark ? rgb(0xC9CDD6) : rgb(0x3A3F4B);
    p.homeWallpaper = dark ? LinearGradient::colors({rgb(0x8A4B3F), rgb(0x5B3563), rgb(0x1F2A55)})
                           : LinearGradient::colors({rgb(0xE58A64), rgb(0xA45C8E), rgb(0x3F4F93)});
    p.lockWallpaper = LinearGradient::colors({rgb(0x4A2C55), rgb(0x22305C), rgb(0x0E1A33)});
    p.phoneFrame = dark ? rgb(0x2C2E35) : rgb(0xB9BCC4);
    p.phoneFace = dark ? rgb(0x15161A) : rgb(0xF1F1F3);
    return p;
}

bool hasHomeButton(const DeviceProfile& device) { return device.display.housing == SensorHousing::None; }

Size phoneSize(const DeviceProfile& device) {
    if (hasHomeButton(device)) {
        const EdgeInsets b = homeButtonBorders(device);
        return {device.screen.width + b.leading + b.trailing, device.screen.height + b.top + b.bottom};
    }
    const double border = faceIdBorder + bandWidth;
    return {device.screen.width + 2 * border, device.screen.height + 2 * border};
}

View Phone(const DeviceProfile& device, const Palette& palette, View screen) {
    const double screenRadius = device.display.cornerRadius;
    // The screen stays a view of its own, so that its name stays on it alone.
    View phone = zstack({std::move(screen)});
    if (hasHomeButton(device)) {
        const EdgeInsets b = homeButtonBorders(device);
        return std::move(phone)
            .padding(b)
            .background(zstack({
                roundedRectangle(homeButtonBodyCornerRadius, CornerStyle::Continuous).foregroundColor(palette.phoneFrame),
                roundedRectangle(homeButtonBodyCornerRadius - bandWidth, CornerStyle::Continuous)
                    .foregroundColor(palette.phoneFace)
                    .padding(bandWidth),
                vstack({Forehead().frame(std::nullopt, b.top), spacer(),
                        zstack({HomeButton(palette)}).frame(std::nullopt, b.bottom)}),
            }));
    }
    return std::move(phone)
        .padding(faceIdBorder)
        .background(roundedRectangle(screenRadius + faceIdBorder, CornerStyle::Continuous).foregroundColor(rgb(0x050506)))
        .padding(bandWidth)
        .background(roundedRectangle(screenRadius + faceIdBorder + bandWidth, CornerStyle::Continuous)
                        .foregroundColor(palette.phoneFrame));
}

View Screen(const DeviceProfile& device, View wallpaper, View statusBar, View content, std::string piece) {
    std::vector<View> layers;
    layers.push_back(std::move(wallpaper));
    layers.push_back(vstack({std::move(statusBar), std::move(content)}, HorizontalAlignment::Center, 0));
    if (!hasHomeButton(device)) layers.push_back(HomeIndicator());
    layers.push_back(SensorHousing(device.display));
    return zstack(std::move(layers), Alignment::top())
        .frame(device.screen.width, device.screen.height)
        .clipShape(ShapeGeometry::roundedRectangle(device.display.cornerRadius, CornerStyle::Continuous))
        .accessibilityIdentifier(std::move(piece));
}

View StatusBar(const DeviceProfile& device, std::optional<std::string> time) {
    const double height = device.display.safeAreaTop;
    View bar = [&] {
        if (hasHomeButton(device)) {
            // Signal and Wi-Fi leading, the time centred, the battery trailing.
            const StatusBarSizes& s = homeButtonStatusBar;
            return hstack({
                       hstack({statusSymbol("cellularbars", s.signal), statusSymbol("wifi", s.wifi)},
                              VerticalAlignment::Center, statusIconSpacing)
                           .frame(FlexibleFrame::infiniteWidth(Alignment::leading())),
                       statusText(time, s.time),
                       statusSymbol("battery.100percent", s.battery).frame(FlexibleFrame::infiniteWidth(Alignment::trailing())),
                   })
                .padding(Edges::Horizontal, homeButtonBarInset);
        }
        // The time centred in the ear before the housing, the icons in the ear after it.
        const StatusBarSizes& s =
            device.display.housing == SensorHousing::DynamicIsland ? islandStatusBar : notchStatusBar;
        return hstack({
                          statusText(time, s.time).frame(FlexibleFrame::infiniteWidth(Alignment::center())),
                          color(Color::clear()).frame(device.display.housingSize.width, 0),
                          hstack({statusSymbol("cellularbars", s.signal), statusSymbol("wifi", s.wifi),
                                  statusSymbol("battery.100percent", s.battery)},
                                 VerticalAlignment::Center, statusIconSpacing)
                              .frame(FlexibleFrame::infiniteWidth(Alignment::center())),
                      },
                      VerticalAlignment::Center, 0)
            .padding(Edges::Horizontal, earEdgeInset);
    }();
    return std::move(bar)
        .frame(std::nullopt, height)
        .foregroundColor(Color::white())
        .accessibilityIdentifier(std::string(sheet_piece::statusBar));
}

View Wallpaper(const LinearGradient& colors) {
    const auto light = LinearGradient::colors({Color::white().withOpacity(0.16), Color::white().withOpacity(0)}, {0, 0},
                                              {0.7, 0.6});
    return zstack({gradient(colors), gradient(light)});
}

View PageDots(int count, int current, Color color) {
    std::vector<View> dots;
    for (int i = 0; i < count; ++i) {
        dots.push_back(circle()
                           .foregroundColor(color.withOpacity(i == current ? 0.95 : 0.4))
                           .frame(pageDotDiameter, pageDotDiameter));
    }
    return hstack(std::move(dots), VerticalAlignment::Center, pageDotSpacing);
}

}  // namespace platform::host::sheet
