#include "platform/host/Sheet.hpp"

#include <algorithm>
#include <cmath>
#include <optional>

namespace platform::host {

namespace {

using toolkit::BeginGroup;
using toolkit::WidgetFamily;
using toolkit::Color;
using toolkit::CornerStyle;
using toolkit::DisplayCommand;
using toolkit::DrawImage;
using toolkit::DrawSymbol;
using toolkit::DrawText;
using toolkit::EndGroup;
using toolkit::FillShape;
using toolkit::FontDesign;
using toolkit::FontWeight;
using toolkit::LinearGradient;
using toolkit::Rect;
using toolkit::ResolvedFont;
using toolkit::ShapeGeometry;
using toolkit::Size;
using toolkit::TextAlignment;
using toolkit::TextRun;

// The sheet, in points.
constexpr double sheetMargin = 44;
constexpr double phoneGap = 44;
constexpr double bezel = 11;
constexpr double captionGap = 14;
constexpr double maxSheetSide = 2048;  // what the canvas paints at most

// A home screen.
constexpr double contentTop = 58;      // below the status bar
constexpr double contentBottom = 30;   // above the page dots
constexpr double rowGap = 12;
constexpr double nameGap = 5;

// The lock screen.
constexpr double lockDateTop = 58;
constexpr double lockClockGap = 2;
constexpr double accessoryGap = 14;
constexpr double controlDiameter = 62;
constexpr double controlLabelWidth = 104;
constexpr double controlsBottom = 64;

Color rgb(int hex, double alpha = 1) {
    return Color::rgb(((hex >> 16) & 0xff) / 255.0, ((hex >> 8) & 0xff) / 255.0, (hex & 0xff) / 255.0, alpha);
}

bool isHomeScreen(WidgetFamily f) { return !toolkit::isAccessory(f); }

struct Palette {
    Color backdropTop, backdropBottom, caption;
    LinearGradient home, lock;
};

Palette paletteFor(toolkit::Appearance appearance) {
    const bool dark = appearance == toolkit::Appearance::Dark;
    Palette p;
    p.backdropTop = dark ? rgb(0x1A1D24) : rgb(0xF3F4F7);
    p.backdropBottom = dark ? rgb(0x0D0F13) : rgb(0xE1E4EB);
    p.caption = dark ? rgb(0xC9CDD6) : rgb(0x3A3F4B);
    p.home = dark ? LinearGradient::colors({rgb(0x8A4B3F), rgb(0x5B3563), rgb(0x1F2A55)})
                  : LinearGradient::colors({rgb(0xE58A64), rgb(0xA45C8E), rgb(0x3F4F93)});
    p.lock = LinearGradient::colors({rgb(0x4A2C55), rgb(0x22305C), rgb(0x0E1A33)});
    return p;
}

ResolvedFont font(double size, FontWeight weight, FontDesign design = FontDesign::Default) {
    ResolvedFont f;
    f.size = size;
    f.weight = weight;
    f.design = design;
    return f;
}

class Builder {
public:
    Builder(const SheetInput& input, const toolkit::TextMeasurer& measurer)
        : input_(input), measurer_(measurer), device_(input.device ? *input.device : toolkit::defaultDevice()), palette_(paletteFor(input.appearance)) {}

    SheetLayout build(const SheetClock& clock) {
        const auto pages = homePages();
        const bool lockScreen = pages.empty() || hasLockScreenContent();
        const int screens = static_cast<int>(pages.size()) + (lockScreen ? 1 : 0);

        // Phones side by side, on further rows when one row would be wider than the canvas allows.
        const double phoneWidth = device_.screen.width + 2 * bezel;
        const double phoneHeight = device_.screen.height + 2 * bezel;
        const double captionHeight = textHeight("Home Screen", captionFont(), std::nullopt);
        const double cellHeight = phoneHeight + captionGap + captionHeight;
        const int fit = std::max(1, static_cast<int>((maxSheetSide - 2 * sheetMargin + phoneGap) / (phoneWidth + phoneGap)));
        const int perRow = std::min(screens, fit);
        const int rows = (screens + perRow - 1) / perRow;
        out_.list.size = {2 * sheetMargin + perRow * phoneWidth + (perRow - 1) * phoneGap,
                          2 * sheetMargin + rows * cellHeight + (rows - 1) * phoneGap};
        out_.homeScreens = static_cast<int>(pages.size());
        out_.lockScreen = lockScreen;

        fill({0, 0, out_.list.size.width, out_.list.size.height}, ShapeGeometry::rectangle(),
             LinearGradient::colors({palette_.backdropTop, palette_.backdropBottom}));

        for (int s = 0; s < screens; ++s) {
            const double x = sheetMargin + (s % perRow) * (phoneWidth + phoneGap);
            const double y = sheetMargin + (s / perRow) * (cellHeight + phoneGap);
            const Rect screen{x + bezel, y + bezel, device_.screen.width, device_.screen.height};
            out_.placements.push_back({SheetPlacement::Kind::Screen, static_cast<std::size_t>(s), screen});
            phoneBody(screen);
            const bool home = s < static_cast<int>(pages.size());
            if (home) {
                homeScreen(screen, pages[s], s, static_cast<int>(pages.size()), clock.time);
            } else {
                lockScreenAt(screen, clock);
            }
            const std::string caption = home ? (pages.size() > 1 ? "Home Screen " + std::to_string(s + 1) : "Home Screen")
                                             : "Lock Screen";
            text(caption, captionFont(), palette_.caption, {x, y + phoneHeight + captionGap, phoneWidth, captionHeight},
                 TextAlignment::Center);
        }
        return std::move(out_);
    }

private:
    struct Placed {
        std::size_t tile;
        double x;  // from the screen's leading edge
    };
    struct Row {
        std::vector<Placed> tiles;
        double height = 0;  // the tallest tile, its name below included
    };
    using Page = std::vector<std::pair<Row, double>>;  // each row with its top, from the screen's top

    static ResolvedFont captionFont() { return font(15, FontWeight::Semibold); }
    static ResolvedFont nameFont() { return font(12, FontWeight::Medium); }

    Size tileSize(const SheetTile& tile) const { return device_.size(tile.family); }

    double textHeight(const std::string& s, const ResolvedFont& f, std::optional<double> width) const {
        return measurer_.measure(TextRun{s, f, TextAlignment::Center, std::nullopt}, width, std::nullopt).size.height;
    }

    bool hasLockScreenContent() const {
        if (!input_.controls.empty()) return true;
        return std::any_of(input_.tiles.begin(), input_.tiles.end(),
                           [](const SheetTile& t) { return toolkit::isAccessory(t.family); });
    }

    // Rows of home-screen widgets in the order given, a small one sharing its row with the next
    // small one; rows fill a screen from the top and go on to the next screen when it is full.
    std::vector<Page> homePages() const {
        const double contentWidth = device_.large.width;
        const double left = (device_.screen.width - contentWidth) / 2;
        const double nameHeight = textHeight("Ag", nameFont(), std::nullopt);
        std::vector<bool> used(input_.tiles.size(), false);
        std::vector<Row> rows;
        for (std::size_t i = 0; i < input_.tiles.size(); ++i) {
            if (used[i] || !isHomeScreen(input_.tiles[i].family)) continue;
            used[i] = true;
            Row row;
            row.tiles.push_back({i, left});
            row.height = tileSize(input_.tiles[i]).height;
            if (input_.tiles[i].family == WidgetFamily::systemSmall) {
                for (std::size_t j = i + 1; j < input_.tiles.size(); ++j) {
                    if (used[j] || input_.tiles[j].family != WidgetFamily::systemSmall) continue;
                    used[j] = true;
                    row.tiles.push_back({j, left + contentWidth - tileSize(input_.tiles[j]).width});
                    row.height = std::max(row.height, tileSize(input_.tiles[j]).height);
                    break;
                }
            }
            row.height += nameGap + nameHeight;
            rows.push_back(std::move(row));
        }

        std::vector<Page> pages;
        const double bottom = device_.screen.height - contentBottom;
        double y = contentTop;
        for (auto& row : rows) {
            if (pages.empty() || (y + row.height > bottom && !pages.back().empty())) {
                pages.emplace_back();
                y = contentTop;
            }
            pages.back().emplace_back(std::move(row), y);
            y += pages.back().back().first.height + rowGap;
        }
        return pages;
    }

    void add(DisplayCommand c) { out_.list.commands.push_back(std::move(c)); }

    void fill(const Rect& r, ShapeGeometry shape, toolkit::Paint paint) { add(FillShape{r, shape, std::move(paint)}); }

    void text(const std::string& s, const ResolvedFont& f, const Color& color, const Rect& box, TextAlignment a) {
        add(DrawText{box, TextRun{s, f, a, std::nullopt}, color});
    }

    void phoneBody(const Rect& screen) {
        const double radius = screenRadius();
        fill({screen.x - bezel, screen.y - bezel, screen.width + 2 * bezel, screen.height + 2 * bezel},
             ShapeGeometry::roundedRectangle(radius + bezel, CornerStyle::Continuous), rgb(0x15161A));
        fill({screen.x - bezel + 1.5, screen.y - bezel + 1.5, screen.width + 2 * bezel - 3, screen.height + 2 * bezel - 3},
             ShapeGeometry::roundedRectangle(radius + bezel - 1.5, CornerStyle::Continuous), rgb(0x2C2E35));
        fill({screen.x - 4, screen.y - 4, screen.width + 8, screen.height + 8},
             ShapeGeometry::roundedRectangle(radius + 4, CornerStyle::Continuous), rgb(0x050506));
    }

    double screenRadius() const { return std::round(device_.screen.width * 0.14); }

    void openScreen(const Rect& screen, const LinearGradient& wallpaper) {
        BeginGroup group;
        group.clip = std::pair{screen, ShapeGeometry::roundedRectangle(screenRadius(), CornerStyle::Continuous)};
        add(group);
        fill(screen, ShapeGeometry::rectangle(), wallpaper);
        // A soft light from the top corner, as a wallpaper photo has.
        fill(screen, ShapeGeometry::rectangle(),
             LinearGradient::colors({Color::white().withOpacity(0.16), Color::white().withOpacity(0)}, {0, 0}, {0.7, 0.6}));
    }

    void statusBar(const Rect& screen, const std::string& time, bool showTime) {
        const double w = screen.width;
        if (showTime) {
            const ResolvedFont f = font(16, FontWeight::Semibold);
            text(time, f, Color::white(), {screen.x + 24, screen.y + 17, w * 0.25, textHeight(time, f, std::nullopt)},
                 TextAlignment::Center);
        }
        // The camera cut-out, and a battery at the trailing side.
        fill({screen.x + (w - 124) / 2, screen.y + 11, 124, 36}, ShapeGeometry::capsule(), rgb(0x000000));
        const double bx = screen.x + w - 24 - w * 0.25 / 2 - 14, by = screen.y + 22;
        fill({bx, by, 26, 13}, ShapeGeometry::roundedRectangle(4, CornerStyle::Continuous), Color::white().withOpacity(0.4));
        fill({bx + 2, by + 2, 17, 9}, ShapeGeometry::roundedRectangle(2.5, CornerStyle::Continuous), Color::white());
        fill({bx + 27, by + 4.5, 1.8, 4}, ShapeGeometry::rectangle(), Color::white().withOpacity(0.4));
    }

    void homeIndicator(const Rect& screen) {
        fill({screen.x + (screen.width - 134) / 2, screen.y + screen.height - 9, 134, 5}, ShapeGeometry::capsule(),
             Color::white().withOpacity(0.85));
    }

    void widgetPicture(std::size_t index, const Rect& r) {
        BeginGroup shadow;
        shadow.shadow = toolkit::Shadow{Color::black().withOpacity(0.22), 7, 0, 4};
        add(shadow);
        add(DrawImage{r, input_.tiles[index].picture});
        add(EndGroup{});
        out_.placements.push_back({SheetPlacement::Kind::Widget, index, r});
    }

    void widgetName(std::size_t index, double centerX, double top, double width, const Color& color) {
        const std::string& name = input_.tiles[index].name;
        const ResolvedFont f = nameFont();
        const double h = textHeight(name, f, width);
        const Rect box{centerX - width / 2, top, width, h};
        text(name, f, color, box, TextAlignment::Center);
        out_.placements.push_back({SheetPlacement::Kind::WidgetName, index, box});
    }

    void homeScreen(const Rect& screen, const Page& page, int number, int count, const std::string& time) {
        openScreen(screen, palette_.home);
        statusBar(screen, time, true);
        for (const auto& [row, top] : page) {
            for (const Placed& p : row.tiles) {
                const Size size = tileSize(input_.tiles[p.tile]);
                const Rect r{screen.x + p.x, screen.y + top, size.width, size.height};
                widgetPicture(p.tile, r);
                widgetName(p.tile, r.x + r.width / 2, r.y + r.height + nameGap, r.width + 8, Color::white().withOpacity(0.95));
            }
        }
        // Page dots.
        const double dot = 7, spacing = 9;
        const double dotsWidth = count * dot + (count - 1) * spacing;
        for (int i = 0; i < count; ++i) {
            fill({screen.x + (screen.width - dotsWidth) / 2 + i * (dot + spacing), screen.y + screen.height - 26, dot, dot},
                 ShapeGeometry::circle(), Color::white().withOpacity(i == number ? 0.95 : 0.4));
        }
        homeIndicator(screen);
        add(EndGroup{});
    }

    void lockScreenAt(const Rect& screen, const SheetClock& clock) {
        const std::string& time = clock.time;
        openScreen(screen, palette_.lock);
        statusBar(screen, time, false);
        const double w = screen.width;
        std::vector<std::size_t> inlineTiles, others;
        for (std::size_t i = 0; i < input_.tiles.size(); ++i) {
            if (input_.tiles[i].family == WidgetFamily::accessoryInline) inlineTiles.push_back(i);
            else if (toolkit::isAccessory(input_.tiles[i].family)) others.push_back(i);
        }

        // The date line above the clock; an inline widget follows a short date there, further
        // ones take lines of their own. Each line is centred on what it shows.
        double y = screen.y + lockDateTop;
        const ResolvedFont dateFont = font(17, FontWeight::Semibold, FontDesign::Rounded);
        const Color dateColor = Color::white().withOpacity(0.92);
        const double lineHeight = std::max(device_.inlineSize.height, textHeight(clock.date, dateFont, std::nullopt));
        if (inlineTiles.empty()) {
            text(clock.date, dateFont, dateColor, {screen.x, y, w, lineHeight}, TextAlignment::Center);
            y += lineHeight;
        }
        for (std::size_t n = 0; n < inlineTiles.size(); ++n) {
            const std::size_t i = inlineTiles[n];
            const Size size = device_.inlineSize;
            const double shown = input_.tiles[i].inkWidth > 0 ? std::min(input_.tiles[i].inkWidth, size.width) : size.width;
            double lead = 0;
            if (n == 0) {
                const TextRun run{clock.shortDate, dateFont, TextAlignment::Leading, 1};
                const auto measured = measurer_.measure(run, std::nullopt, std::nullopt);
                lead = std::ceil(measured.size.width) + 6;
                const double left = screen.x + std::max(0.0, (w - lead - shown) / 2);
                add(DrawText{{left, y + (size.height - measured.size.height) / 2, lead, measured.size.height}, run, dateColor});
            }
            const double x = screen.x + std::max(0.0, (w - lead - shown) / 2) + lead;
            add(DrawImage{{x, y, size.width, size.height}, input_.tiles[i].picture});
            out_.placements.push_back({SheetPlacement::Kind::Widget, i, {x, y, std::min(shown, screen.x + w - x), size.height}});
            y += size.height + 4;
        }

        const ResolvedFont clockFont = font(std::round(w * 0.235), FontWeight::Bold, FontDesign::Rounded);
        const double clockHeight = textHeight(time, clockFont, std::nullopt);
        text(time, clockFont, Color::white().withOpacity(0.96), {screen.x, y + lockClockGap, w, clockHeight},
             TextAlignment::Center);
        y += lockClockGap + clockHeight + 6;

        // The other lock-screen widgets in rows under the clock, each row centred.
        const double room = w - 2 * 24;
        std::size_t k = 0;
        while (k < others.size()) {
            std::vector<std::size_t> row;
            double width = 0, height = 0;
            while (k < others.size()) {
                const Size size = tileSize(input_.tiles[others[k]]);
                const double next = width + (row.empty() ? 0 : accessoryGap) + size.width;
                if (!row.empty() && next > room) break;
                width = next;
                height = std::max(height, size.height);
                row.push_back(others[k++]);
            }
            double x = screen.x + (w - width) / 2;
            double nameBottom = 0;
            for (std::size_t i : row) {
                const Size size = tileSize(input_.tiles[i]);
                const Rect r{x, y + (height - size.height) / 2, size.width, size.height};
                add(DrawImage{r, input_.tiles[i].picture});
                out_.placements.push_back({SheetPlacement::Kind::Widget, i, r});
                const double nameTop = y + height + nameGap;
                widgetName(i, r.x + r.width / 2, nameTop, std::max(size.width, 60.0), Color::white().withOpacity(0.6));
                nameBottom = std::max(nameBottom, out_.placements.back().rect.y + out_.placements.back().rect.height);
                x += size.width + accessoryGap;
            }
            y = nameBottom + 12;
        }

        controls(screen, y);
        homeIndicator(screen);
        add(EndGroup{});
    }

    // Round buttons spread evenly across the bottom of the lock screen, labels below.
    void controls(const Rect& screen, double lowest) {
        const auto& list = input_.controls;
        if (list.empty()) return;
        const ResolvedFont labelFont = font(12, FontWeight::Semibold);
        double labelHeight = 0;
        for (const auto& c : list) labelHeight = std::max(labelHeight, textHeight(c.title, labelFont, controlLabelWidth));
        const double top = std::max(lowest, screen.y + screen.height - controlsBottom - labelHeight - 8 - controlDiameter);
        const double columns = static_cast<double>(list.size());
        const double column = std::min(controlLabelWidth + 8, (screen.width - 24) / columns);
        const double left = screen.x + (screen.width - column * columns) / 2;
        const ResolvedFont symbolFont = font(25, FontWeight::Semibold);
        for (std::size_t i = 0; i < list.size(); ++i) {
            const double cx = left + column * (static_cast<double>(i) + 0.5);
            const Rect button{cx - controlDiameter / 2, top, controlDiameter, controlDiameter};
            fill(button, ShapeGeometry::circle(), Color::white().withOpacity(0.2));
            const Size symbol = measurer_.measureSymbol(list[i].symbol, symbolFont);
            add(DrawSymbol{{cx - symbol.width / 2, top + (controlDiameter - symbol.height) / 2, symbol.width, symbol.height},
                           list[i].symbol, symbolFont, Color::white()});
            const double width = std::min(controlLabelWidth, column);
            text(list[i].title, labelFont, Color::white().withOpacity(0.92),
                 {cx - width / 2, top + controlDiameter + 8, width, labelHeight}, TextAlignment::Center);
            out_.placements.push_back({SheetPlacement::Kind::Control, i, button});
        }
    }

    const SheetInput& input_;
    const toolkit::TextMeasurer& measurer_;
    const toolkit::DeviceProfile& device_;
    Palette palette_;
    SheetLayout out_;
};

}  // namespace

SheetLayout layoutSheet(const SheetInput& input, const toolkit::TextMeasurer& measurer, const SheetClock& clock) {
    return Builder(input, measurer).build(clock);
}

}  // namespace platform::host
