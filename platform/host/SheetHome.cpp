// Home screens: the widgets on the system's grid, the app's name under each, page dots and dock.
#include <list>

#include "platform/host/SheetPieces.hpp"

namespace platform::host::sheet {

using namespace platform::toolkit;

namespace {

// The home screen's grid has six rows of four app icons; a small or medium widget covers two
// rows, a large one four. The gaps between widgets follow from the widget sizes: a large widget
// spans two small ones and the gap between them, a medium one two small ones side by side.
constexpr int homeGridRows = 6;
constexpr double homeGridTop = 12;  // below the status bar
constexpr double appNameGap = 5;    // between a widget and the name under it
const Font appNameFont = Font::system(TextStyle::Caption);

// Page dots sit just above the dock; the dock holds no apps here.
constexpr double pageDotsBottom = 10;
constexpr double dockHeight = 96;
constexpr double dockInset = 12;  // from the screen's sides and bottom, on phones with Face ID
constexpr double dockCornerRadius = 34;
constexpr double homeButtonDockHeight = 90;

const ShadowEffect widgetShadow{Color::rgb(0, 0, 0, 0.22), 7, 0, 4};

int gridRowsOf(WidgetFamily family) { return family == WidgetFamily::systemLarge ? 4 : 2; }

View WidgetTile(const SheetInput& input, std::size_t index) {
    const SheetTile& tile = input.tiles[index];
    const Size size = input.device->size(tile.family);
    // The name hangs below the tile into the gap to the next row, as an app icon's does.
    return vstack({
                      image(tile.picture).resizable().frame(size.width, size.height).modifier(widgetShadow),
                      text(verbatim(input.appName))
                          .font(appNameFont)
                          .foregroundColor(Color::white())
                          .lineLimit(1)
                          .accessibilityIdentifier(pieceId(sheet_piece::appName, index)),
                  },
                  HorizontalAlignment::Center, appNameGap)
        .frame(size.width, size.height, Alignment::top())
        .accessibilityIdentifier(pieceId(sheet_piece::widgetTile, index));
}

View WidgetGrid(const SheetInput& input, const HomePage& page) {
    const DeviceProfile& device = *input.device;
    const double rowGap = device.large.height - 2 * device.small.height;
    const double pairGap = device.medium.width - 2 * device.small.width;
    std::vector<View> rows;
    for (const HomeRow& row : page) {
        std::vector<View> tiles;
        for (std::size_t index : row.tiles) tiles.push_back(WidgetTile(input, index));
        rows.push_back(hstack(std::move(tiles), VerticalAlignment::Top, pairGap));
    }
    return vstack(std::move(rows), HorizontalAlignment::Leading, rowGap)
        .frame(device.large.width, std::nullopt, Alignment::topLeading());
}

View Dock(const DeviceProfile& device) {
    const Color glass = Color::white().withOpacity(0.22);
    if (hasHomeButton(device)) return rectangle().foregroundColor(glass).frame(std::nullopt, homeButtonDockHeight);
    return roundedRectangle(dockCornerRadius, CornerStyle::Continuous)
        .foregroundColor(glass)
        .frame(std::nullopt, dockHeight)
        .padding(EdgeInsets{0, dockInset, dockInset, dockInset});
}

}  // namespace

std::vector<HomePage> homePages(const SheetInput& input) {
    // Rows in the order of their first tile; a small tile shares its row with the next small one.
    std::list<HomeRow> rows;
    std::vector<bool> used(input.tiles.size(), false);
    for (std::size_t i = 0; i < input.tiles.size(); ++i) {
        if (used[i] || isAccessory(input.tiles[i].family)) continue;
        used[i] = true;
        HomeRow row{{i}};
        if (input.tiles[i].family == WidgetFamily::systemSmall) {
            for (std::size_t j = i + 1; j < input.tiles.size(); ++j) {
                if (used[j] || input.tiles[j].family != WidgetFamily::systemSmall) continue;
                used[j] = true;
                row.tiles.push_back(j);
                break;
            }
        }
        rows.push_back(std::move(row));
    }

    std::vector<HomePage> pages;
    while (!rows.empty()) {
        HomePage page;
        int left = homeGridRows;
        for (auto it = rows.begin(); it != rows.end();) {
            const int height = gridRowsOf(input.tiles[it->tiles.front()].family);
            if (height > left) {
                ++it;
                continue;
            }
            left -= height;
            page.push_back(std::move(*it));
            it = rows.erase(it);
        }
        pages.push_back(std::move(page));
    }
    return pages;
}

View HomeScreen(const SheetInput& input, const Palette& palette, const HomePage& page, int number, int count) {
    const DeviceProfile& device = *input.device;
    View content = vstack({
                              WidgetGrid(input, page).padding(Edges::Top, homeGridTop),
                              spacer(),
                              PageDots(count, number, Color::white()).padding(Edges::Bottom, pageDotsBottom),
                              Dock(device),
                          },
                          HorizontalAlignment::Center, 0);
    return Screen(device, Wallpaper(palette.homeWallpaper), StatusBar(device, input.clock.time), std::move(content),
                  pieceId(sheet_piece::homeScreen, static_cast<std::size_t>(number)));
}

}  // namespace platform::host::sheet
