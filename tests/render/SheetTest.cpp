// The overview sheet and the widget gallery, found through the named pieces of their laid-out
// view trees and measured with round-number text.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "platform/host/Sheet.hpp"
#include "platform/host/SheetPieces.hpp"
#include "platform/toolkit/layout/Layout.hpp"
#include "tests/toolkit/layout/FakeTextMeasurer.hpp"

namespace {

using namespace platform::host;
using platform::toolkit::NodeFrame;
using platform::toolkit::Rect;
using platform::toolkit::Size;
using platform::toolkit::View;
using platform::toolkit::WidgetFamily;
namespace piece = platform::host::sheet_piece;

constexpr double tolerance = 1e-6;

struct Laid {
    std::vector<NodeFrame> frames;
    Size size;

    /// Every frame named `id` exactly.
    std::vector<Rect> all(const std::string& id) const {
        std::vector<Rect> out;
        for (const auto& f : frames)
            if (f.identifier == id) out.push_back(f.frame);
        return out;
    }
    /// The one frame named `id`; a failure and an empty rectangle when there is none or several.
    Rect one(const std::string& id) const {
        const auto found = all(id);
        EXPECT_EQ(found.size(), 1u) << id;
        return found.empty() ? Rect{} : found.front();
    }
    bool has(const std::string& id) const { return !all(id).empty(); }
    /// Frames of one kind of numbered piece ("WidgetTile/0", "WidgetTile/1", ...).
    std::vector<Rect> numbered(std::string_view kind) const {
        std::vector<Rect> out;
        const std::string prefix = std::string(kind) + "/";
        for (const auto& f : frames)
            if (f.identifier.rfind(prefix, 0) == 0) out.push_back(f.frame);
        return out;
    }
};

Laid layOut(const View& view) {
    platform::toolkit::testing::FakeTextMeasurer measurer;
    measurer.advance = 7;
    measurer.lineHeight = 15;
    const Size size = platform::toolkit::sizeThatFits(view, {}, measurer);
    return {platform::toolkit::layoutFrames(view, size, measurer), size};
}

bool inside(const Rect& inner, const Rect& outer) {
    return inner.x >= outer.x - tolerance && inner.y >= outer.y - tolerance &&
           inner.x + inner.width <= outer.x + outer.width + tolerance &&
           inner.y + inner.height <= outer.y + outer.height + tolerance;
}

bool overlaps(const Rect& a, const Rect& b) {
    return a.x + tolerance < b.x + b.width && b.x + tolerance < a.x + a.width && a.y + tolerance < b.y + b.height &&
           b.y + tolerance < a.y + a.height;
}

double bottom(const Rect& r) { return r.y + r.height; }
double right(const Rect& r) { return r.x + r.width; }

const std::vector<SheetControl> threeControls = {
    {"Create New Memory", "clock.arrow.circlepath"},
    {"View Latest Photo", "photo.stack"},
    {"View Latest Route", "point.bottomleft.forward.to.point.topright.filled.scurvepath"},
};

// The extension's tiles as the render command draws them: widget by widget, family by family.
const std::vector<WidgetFamily> everyTile = {
    WidgetFamily::systemLarge,          WidgetFamily::systemLarge,     WidgetFamily::systemSmall,
    WidgetFamily::systemMedium,         WidgetFamily::systemLarge,     WidgetFamily::systemSmall,
    WidgetFamily::systemSmall,          WidgetFamily::systemMedium,    WidgetFamily::systemLarge,
    WidgetFamily::accessoryRectangular, WidgetFamily::accessoryInline, WidgetFamily::accessoryCircular,
};

SheetInput input(const char* device, const std::vector<WidgetFamily>& families,
                 std::vector<SheetControl> controls = {}) {
    SheetInput in;
    in.device = platform::toolkit::findDevice(device);
    EXPECT_NE(in.device, nullptr) << device;
    if (!in.device) in.device = &platform::toolkit::defaultDevice();
    in.appName = "Roamlet";
    for (std::size_t i = 0; i < families.size(); ++i) {
        in.widgets.push_back({"Widget " + std::to_string(i), "Shows widget " + std::to_string(i) + ".", {families[i]}});
        in.tiles.push_back({i, families[i], {}, 0});
    }
    in.controls = std::move(controls);
    return in;
}

std::vector<Rect> screensOf(const Laid& sheet) {
    auto screens = sheet.numbered(piece::homeScreen);
    for (auto id : {piece::lockScreen, piece::controlCenter})
        for (const auto& r : sheet.all(std::string(id))) screens.push_back(r);
    return screens;
}

TEST(Sheet, EveryTileOnceOnItsScreenWithTheAppNameUnderHomeScreenWidgets) {
    struct Case {
        const char* name;
        const char* device;
        std::vector<WidgetFamily> tiles;
        std::vector<SheetControl> controls;
        int homeScreens;
        bool lockScreen, controlCenter;
    };
    const Case cases[] = {
        {"every family and three controls", "393x852", everyTile, threeControls, 4, true, true},
        {"a home-button phone", "375x667", everyTile, threeControls, 4, true, true},
        {"a notch and the larger sizes", "428x926", everyTile, threeControls, 4, true, true},
        {"the largest screen", "430x932", everyTile, threeControls, 4, true, true},
        {"lock-screen widgets alone", "393x852",
         {WidgetFamily::accessoryCircular, WidgetFamily::accessoryCircular, WidgetFamily::accessoryRectangular,
          WidgetFamily::accessoryRectangular, WidgetFamily::accessoryCircular},
         threeControls, 0, true, true},
        {"one small widget", "430x932", {WidgetFamily::systemSmall}, {}, 1, false, false},
        {"nothing at all: an empty lock screen", "393x852", {}, {}, 0, true, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const SheetInput in = input(c.device, c.tiles, c.controls);
        const Sheet sheet = buildSheet(in);
        EXPECT_EQ(sheet.homeScreens, c.homeScreens);
        EXPECT_EQ(sheet.lockScreen, c.lockScreen);
        EXPECT_EQ(sheet.controlCenter, c.controlCenter);

        const Laid laid = layOut(sheet.view);
        EXPECT_LE(laid.size.width, 2048);
        EXPECT_LE(laid.size.height, 2048);
        EXPECT_EQ(laid.numbered(piece::homeScreen).size(), std::size_t(c.homeScreens));
        EXPECT_EQ(laid.all(std::string(piece::lockScreen)).size(), c.lockScreen ? 1u : 0u);
        EXPECT_EQ(laid.all(std::string(piece::controlCenter)).size(), c.controlCenter ? 1u : 0u);
        const auto screens = screensOf(laid);
        for (const auto& screen : screens) {
            EXPECT_EQ(screen.width, in.device->screen.width);
            EXPECT_EQ(screen.height, in.device->screen.height);
            EXPECT_TRUE(inside(screen, {0, 0, laid.size.width, laid.size.height}));
        }

        std::vector<Rect> placed;
        for (std::size_t i = 0; i < in.tiles.size(); ++i) {
            SCOPED_TRACE("tile " + std::to_string(i));
            const Rect tile = laid.one(pieceId(piece::widgetTile, i));
            const Size size = in.device->size(in.tiles[i].family);
            EXPECT_EQ(tile.height, size.height);
            const bool accessory = platform::toolkit::isAccessory(in.tiles[i].family);
            const Rect screen = accessory ? laid.one(std::string(piece::lockScreen)) : [&] {
                const auto home = laid.numbered(piece::homeScreen);
                const auto on = std::find_if(home.begin(), home.end(), [&](const Rect& s) { return inside(tile, s); });
                return on == home.end() ? Rect{} : *on;
            }();
            EXPECT_TRUE(inside(tile, screen)) << "not on its screen";
            for (const auto& other : placed) EXPECT_FALSE(overlaps(tile, other));
            placed.push_back(tile);

            // The app's name, as under an app icon: below the widget, centred on it, still on the
            // screen. Lock-screen widgets show no name.
            const std::string nameId = pieceId(piece::appName, i);
            EXPECT_EQ(laid.has(nameId), !accessory);
            if (!accessory) {
                const Rect name = laid.one(nameId);
                EXPECT_GE(name.y, bottom(tile));
                EXPECT_NEAR(name.x + name.width / 2, tile.x + tile.width / 2, tolerance);
                EXPECT_TRUE(inside(name, screen));
            }
        }
    }
}

TEST(Sheet, HomeScreensFillTheSystemGridInOrder) {
    using F = WidgetFamily;
    struct Case {
        const char* name;
        std::vector<WidgetFamily> tiles;
        std::vector<std::vector<std::vector<std::size_t>>> pages;  // rows of tile indices
    };
    const Case cases[] = {
        {"a large widget takes four of the six rows; two small ones share a row",
         everyTile,
         {{{0}, {2, 5}}, {{1}, {3}}, {{4}, {6}}, {{7}, {8}}}},
        {"three medium widgets fill a page", {F::systemMedium, F::systemMedium, F::systemMedium, F::systemMedium},
         {{{0}, {1}, {2}}, {{3}}}},
        {"a later row that fits is drawn in", {F::systemLarge, F::systemLarge, F::systemMedium},
         {{{0}, {2}}, {{1}}}},
        {"lock-screen widgets take no room", {F::accessoryCircular, F::systemSmall, F::accessoryInline}, {{{1}}}},
        {"no home-screen widget, no page", {F::accessoryRectangular}, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<std::vector<std::vector<std::size_t>>> got;
        for (const auto& page : sheet::homePages(input("393x852", c.tiles))) {
            got.emplace_back();
            for (const auto& row : page) got.back().push_back(row.tiles);
        }
        EXPECT_EQ(got, c.pages);
    }
}

TEST(Sheet, LockScreenCornersHoldTheFirstTwoControlSymbols) {
    struct Case {
        const char* name;
        const char* device;
        std::size_t controls;
        std::size_t inCorners;
    };
    const Case cases[] = {
        {"three controls: the first two fill both slots", "393x852", 3, 2},
        {"one control takes the leading corner", "390x844", 1, 1},
        {"a home-button phone has no corner slots", "375x667", 3, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::vector<SheetControl> controls(threeControls.begin(), threeControls.begin() + long(c.controls));
        const Laid laid = layOut(buildSheet(input(c.device, {WidgetFamily::accessoryCircular}, controls)).view);
        const Rect lock = laid.one(std::string(piece::lockScreen));
        const auto corners = laid.numbered(piece::lockScreenControl);
        ASSERT_EQ(corners.size(), c.inCorners);
        for (std::size_t i = 0; i < corners.size(); ++i) {
            SCOPED_TRACE("control " + std::to_string(i));
            const Rect button = laid.one(pieceId(piece::lockScreenControl, i));
            EXPECT_TRUE(inside(button, lock));
            EXPECT_EQ(button.width, button.height);
            EXPECT_GT(button.y, lock.y + lock.height * 0.8);  // at the bottom
            const double towardsLeading = button.x - lock.x, towardsTrailing = right(lock) - right(button);
            EXPECT_LT(i == 0 ? towardsLeading : towardsTrailing, lock.width / 4);
        }
        if (corners.size() == 2) {
            const Rect first = corners[0], second = corners[1];
            EXPECT_NEAR(first.y, second.y, tolerance);
            EXPECT_NEAR(first.x - lock.x, right(lock) - right(second), tolerance);  // mirrored
        }
    }
}

TEST(Sheet, ControlsShowTheirSymbolAloneInCornersAndSmallModulesAndTheirTitleWhenWide) {
    const Sheet sheet = buildSheet(input("393x852", {}, threeControls));
    const std::string tree = describe(sheet.view);
    const auto count = [&](const std::string& needle) {
        std::size_t n = 0;
        for (auto at = tree.find(needle); at != std::string::npos; at = tree.find(needle, at + 1)) ++n;
        return n;
    };
    for (std::size_t i = 0; i < threeControls.size(); ++i) {
        SCOPED_TRACE(threeControls[i].title);
        // The symbol in a corner (first two only), in a small module and in a wide one; the title
        // in the wide one alone.
        EXPECT_EQ(count("Image(systemName: \"" + threeControls[i].symbol + "\")"), i < 2 ? 3u : 2u);
        EXPECT_EQ(count("Text(verbatim: \"" + threeControls[i].title + "\")"), 1u);
    }

    const Laid laid = layOut(sheet.view);
    const Rect center = laid.one(std::string(piece::controlCenter));
    std::vector<Rect> modules;
    for (std::size_t i = 0; i < threeControls.size(); ++i) {
        SCOPED_TRACE(threeControls[i].title);
        const Rect small = laid.one(pieceId(piece::controlButton, i));
        const Rect wide = laid.one(pieceId(piece::wideControlButton, i));
        for (const Rect& r : {small, wide}) {
            EXPECT_TRUE(inside(r, center));
            for (const auto& other : modules) EXPECT_FALSE(overlaps(r, other));
            modules.push_back(r);
        }
        EXPECT_EQ(small.width, small.height);
        EXPECT_EQ(wide.height, small.height);
        EXPECT_GT(wide.width, 2 * small.width);  // two modules and the gap between them
        EXPECT_LT(wide.width, 3 * small.width);
    }
}

TEST(Sheet, EachPhoneHasTheSensorHousingOrHomeButtonOfItsKind) {
    enum class Kind { Island, Notch, HomeButton };
    struct Case {
        const char* device;
        Kind kind;
    };
    const Case cases[] = {
        {"393x852", Kind::Island}, {"430x932", Kind::Island},     {"390x844", Kind::Notch},
        {"375x812", Kind::Notch},  {"375x667", Kind::HomeButton}, {"414x736", Kind::HomeButton},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.device);
        const SheetInput in = input(c.device, {WidgetFamily::systemSmall});
        const Laid laid = layOut(buildSheet(in).view);
        const Rect screen = laid.one(pieceId(piece::homeScreen, 0));
        const Rect bar = laid.one(std::string(piece::statusBar));
        EXPECT_NEAR(bar.y, screen.y, tolerance);
        EXPECT_EQ(bar.height, in.device->display.safeAreaTop);
        EXPECT_EQ(bar.width, screen.width);

        const auto housing = laid.all(std::string(piece::sensorHousing));
        const auto button = laid.all(std::string(piece::homeButton));
        if (c.kind == Kind::HomeButton) {
            EXPECT_TRUE(housing.empty()) << "a home-button phone has no notch";
            ASSERT_EQ(button.size(), 1u);
            EXPECT_GT(button[0].y, bottom(screen));
            EXPECT_NEAR(button[0].x + button[0].width / 2, screen.x + screen.width / 2, tolerance);
            continue;
        }
        EXPECT_TRUE(button.empty());
        ASSERT_EQ(housing.size(), 1u);
        EXPECT_TRUE(inside(housing[0], screen));
        EXPECT_NEAR(housing[0].x + housing[0].width / 2, screen.x + screen.width / 2, tolerance);
        EXPECT_LT(bottom(housing[0]), bottom(bar));
        if (c.kind == Kind::Notch) EXPECT_NEAR(housing[0].y, screen.y, tolerance);
        else EXPECT_GT(housing[0].y, screen.y);  // an island floats below the edge
    }
}

TEST(Sheet, GalleryListsEachWidgetWithItsNameDescriptionAndFamilies) {
    SheetInput in = input("393x852", {WidgetFamily::systemLarge, WidgetFamily::systemSmall});
    in.widgets[1].families = {WidgetFamily::systemSmall, WidgetFamily::systemMedium, WidgetFamily::accessoryInline};
    const View gallery = buildGallery(in);

    const std::string tree = describe(gallery);
    for (const std::string shown : {"Roamlet", "Widget 0", "Shows widget 0.", "Large", "Widget 1", "Shows widget 1.",
                                    "Small · Medium · Inline"}) {
        EXPECT_NE(tree.find("Text(verbatim: \"" + shown + "\")"), std::string::npos) << shown;
    }

    const Laid laid = layOut(gallery);
    EXPECT_EQ(laid.size.width, in.device->screen.width);
    const Rect first = laid.one(pieceId(piece::galleryEntry, 0));
    const Rect second = laid.one(pieceId(piece::galleryEntry, 1));
    EXPECT_GT(second.y, bottom(first));  // in the bundle's order
    for (const Rect& entry : {first, second}) EXPECT_TRUE(inside(entry, {0, 0, laid.size.width, laid.size.height}));
}

}  // namespace
