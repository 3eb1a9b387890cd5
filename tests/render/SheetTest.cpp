// The overview sheet's arrangement, measured with round-number text.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <string>
#include <vector>

#include "platform/host/Sheet.hpp"
#include "tests/toolkit/layout/FakeTextMeasurer.hpp"

namespace {

using platform::host::layoutSheet;
using platform::host::SheetControl;
using platform::host::SheetInput;
using platform::host::SheetLayout;
using platform::host::SheetPlacement;
using platform::host::SheetTile;
using platform::toolkit::WidgetFamily;
using platform::toolkit::Rect;

using Kind = SheetPlacement::Kind;

bool overlaps(const Rect& a, const Rect& b) {
    return a.x < b.x + b.width && b.x < a.x + a.width && a.y < b.y + b.height && b.y < a.y + a.height;
}

bool inside(const Rect& inner, const Rect& outer) {
    return inner.x >= outer.x && inner.y >= outer.y && inner.x + inner.width <= outer.x + outer.width &&
           inner.y + inner.height <= outer.y + outer.height;
}

std::vector<SheetTile> tiles(std::initializer_list<WidgetFamily> families) {
    std::vector<SheetTile> out;
    for (WidgetFamily f : families) out.push_back({"Widget " + std::to_string(out.size()), f, {}});
    return out;
}

const std::vector<SheetControl> threeControls = {
    {"Create New Memory", "clock.arrow.circlepath"},
    {"View Latest Photo", "photo.stack"},
    {"View Latest Route", "point.bottomleft.forward.to.point.topright.filled.scurvepath"},
};

std::vector<SheetPlacement> ofKind(const SheetLayout& sheet, Kind kind) {
    std::vector<SheetPlacement> out;
    std::copy_if(sheet.placements.begin(), sheet.placements.end(), std::back_inserter(out),
                 [&](const SheetPlacement& p) { return p.kind == kind; });
    return out;
}

// Every tile and control lands once, whole, on one screen, apart from everything else there;
// the sheet stays within what the canvas paints.
void expectTidy(const SheetInput& input, const SheetLayout& sheet) {
    const auto screens = ofKind(sheet, Kind::Screen);
    EXPECT_LE(sheet.list.size.width, 2048);
    EXPECT_LE(sheet.list.size.height, 2048);
    for (const auto& screen : screens) {
        EXPECT_TRUE(inside(screen.rect, {0, 0, sheet.list.size.width, sheet.list.size.height}));
    }

    std::map<std::size_t, int> widgetCount, controlCount;
    std::vector<SheetPlacement> drawn;
    for (const auto& p : sheet.placements) {
        if (p.kind == Kind::Screen) continue;
        if (p.kind == Kind::Widget) ++widgetCount[p.index];
        if (p.kind == Kind::Control) ++controlCount[p.index];
        const bool onAScreen = std::any_of(screens.begin(), screens.end(), [&](const auto& s) { return inside(p.rect, s.rect); });
        EXPECT_TRUE(onAScreen) << "placement " << int(p.kind) << " #" << p.index;
        for (const auto& other : drawn) {
            EXPECT_FALSE(overlaps(p.rect, other.rect))
                << int(p.kind) << " #" << p.index << " overlaps " << int(other.kind) << " #" << other.index;
        }
        drawn.push_back(p);
    }
    for (std::size_t i = 0; i < input.tiles.size(); ++i) EXPECT_EQ(widgetCount[i], 1) << "tile " << i;
    for (std::size_t i = 0; i < input.controls.size(); ++i) EXPECT_EQ(controlCount[i], 1) << "control " << i;
}

TEST(Sheet, ArrangesEveryWidgetOnceWithoutOverlap) {
    platform::toolkit::testing::FakeTextMeasurer measurer;
    measurer.advance = 7;
    measurer.lineHeight = 15;
    const auto sample = tiles({WidgetFamily::systemLarge, WidgetFamily::systemLarge, WidgetFamily::systemSmall,
                               WidgetFamily::systemMedium, WidgetFamily::systemLarge, WidgetFamily::systemSmall,
                               WidgetFamily::systemSmall, WidgetFamily::systemMedium, WidgetFamily::systemLarge,
                               WidgetFamily::accessoryRectangular, WidgetFamily::accessoryInline,
                               WidgetFamily::accessoryCircular});
    struct Case {
        std::string name;
        std::string device;
        std::vector<SheetTile> tiles;
        std::vector<SheetControl> controls;
        int homeScreens;
    };
    const std::vector<Case> cases = {
        {"every family with controls", "393x852", sample, threeControls, 3},
        {"a small screen needs more home screens, in two rows of phones", "375x667", sample, threeControls, 5},
        {"lock screen alone", "393x852",
         tiles({WidgetFamily::accessoryCircular, WidgetFamily::accessoryCircular, WidgetFamily::accessoryRectangular,
                WidgetFamily::accessoryRectangular}),
         threeControls, 0},
        {"home screen alone", "430x932", tiles({WidgetFamily::systemSmall}), {}, 1},
        {"nothing at all", "393x852", {}, {}, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        SheetInput input;
        input.device = platform::toolkit::findDevice(c.device);
        ASSERT_NE(input.device, nullptr);
        input.tiles = c.tiles;
        input.controls = c.controls;
        const SheetLayout sheet = layoutSheet(input, measurer);
        EXPECT_EQ(sheet.homeScreens, c.homeScreens);
        const bool lockScreen = c.homeScreens == 0 || !c.controls.empty() ||
                                std::any_of(c.tiles.begin(), c.tiles.end(), [](const auto& t) { return isAccessory(t.family); });
        EXPECT_EQ(sheet.lockScreen, lockScreen);
        EXPECT_EQ(ofKind(sheet, Kind::Screen).size(), std::size_t(c.homeScreens + (lockScreen ? 1 : 0)));
        expectTidy(input, sheet);
    }
}

TEST(Sheet, SmallWidgetsShareARowAndNamesSitBelowTheirWidget) {
    platform::toolkit::testing::FakeTextMeasurer measurer;
    SheetInput input;
    // The two small ones are not neighbours in the list; they still share a row.
    input.tiles = tiles({WidgetFamily::systemSmall, WidgetFamily::systemMedium, WidgetFamily::systemSmall});
    const SheetLayout sheet = layoutSheet(input, measurer);
    const auto widgets = ofKind(sheet, Kind::Widget);
    ASSERT_EQ(widgets.size(), 3u);
    std::map<std::size_t, Rect> at;
    for (const auto& w : widgets) at[w.index] = w.rect;
    EXPECT_DOUBLE_EQ(at[0].y, at[2].y);
    EXPECT_LT(at[0].x, at[2].x);
    EXPECT_GT(at[1].y, at[0].y + at[0].height);
    // The row spans the width of a large widget, both edges lined up with the medium one.
    EXPECT_DOUBLE_EQ(at[0].x, at[1].x);
    EXPECT_DOUBLE_EQ(at[2].x + at[2].width, at[1].x + at[1].width);

    for (const auto& name : ofKind(sheet, Kind::WidgetName)) {
        const Rect& widget = at[name.index];
        EXPECT_GE(name.rect.y, widget.y + widget.height);
        EXPECT_NEAR(name.rect.x + name.rect.width / 2, widget.x + widget.width / 2, 1e-9);
    }
}

}  // namespace
