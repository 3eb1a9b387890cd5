#include <gtest/gtest.h>

#include "platform/toolkit/paint/ColorCatalog.hpp"
#include "platform/toolkit/paint/SymbolSet.hpp"

using namespace platform::toolkit;

namespace {

// Every named colour and symbol the widgets use.
const char* const widgetColors[] = {"top",     "bottom",   "flagBG2",         "flagBG3", "iconCol",
                                    "iconCol2", "mainTint", "lighterMainTint", "mapBG"};
const char* const widgetSymbols[] = {"globe.desk.fill", "map.fill", "airplane", "clock.arrow.circlepath",
                                     "photo.stack", "point.bottomleft.forward.to.point.topright.filled.scurvepath"};

// A colour with alpha composited over an opaque one.
Rgba over(const Rgba& top, const Rgba& bottom) {
    const auto mix = [&](double a, double b) { return a * top.alpha + b * (1 - top.alpha); };
    return {mix(top.red, bottom.red), mix(top.green, bottom.green), mix(top.blue, bottom.blue), 1};
}

}  // namespace

TEST(ColorCatalog, BuiltInHasEveryWidgetColourInBothAppearances) {
    const ColorCatalog& catalog = ColorCatalog::builtIn();
    for (const char* name : widgetColors) {
        SCOPED_TRACE(name);
        for (Appearance a : {Appearance::Light, Appearance::Dark}) {
            auto c = catalog.lookup(name, a);
            ASSERT_TRUE(c.has_value());
            EXPECT_EQ(c->alpha, 1.0);
        }
    }
}

TEST(ColorCatalog, WhiteTextReadsOnEveryBackgroundItIsDrawnOn) {
    const ColorCatalog& catalog = ColorCatalog::builtIn();
    const Rgba white{1, 1, 1, 1};
    // Badges: bold title text, a large-text minimum of 3:1. Lines on the widget background: white
    // at 70 % for the dimmest text, held to 4.5:1.
    for (Appearance a : {Appearance::Light, Appearance::Dark}) {
        SCOPED_TRACE(a == Appearance::Light ? "light" : "dark");
        for (const char* badge : {"mainTint", "lighterMainTint"})
            EXPECT_GE(contrastRatio(white, *catalog.lookup(badge, a)), 3.0) << badge;
        for (const char* background : {"top", "bottom"}) {
            const Rgba bg = *catalog.lookup(background, a);
            EXPECT_GE(contrastRatio(over({1, 1, 1, 0.7}, bg), bg), 4.5) << background;
        }
    }
}

TEST(ColorCatalog, ResolvesEveryKindOfColour) {
    const ColorCatalog catalog({{"sea", {{0, 0, 1, 1}, {0, 0, 0.5, 1}}}});
    const struct {
        const char* name;
        Color color;
        Appearance appearance;
        Rgba expected;
    } cases[] = {
        {"fixed colour, opacity multiplies alpha", Color::rgb(1, 0, 0, 0.5).withOpacity(0.5), Appearance::Light, {1, 0, 0, 0.25}},
        {"named, light", Color::named("sea"), Appearance::Light, {0, 0, 1, 1}},
        {"named, dark, with opacity", Color::named("sea").withOpacity(0.9), Appearance::Dark, {0, 0, 0.5, 0.9}},
        {"unknown name draws nothing", Color::named("nowhere"), Appearance::Light, {0, 0, 0, 0}},
        {"primary, light", Color::primary(), Appearance::Light, {0, 0, 0, 1}},
        {"primary, dark, transparent", Color::primary().withOpacity(0), Appearance::Dark, {1, 1, 1, 0}},
        {"secondary, dark", Color::secondary(), Appearance::Dark, {235 / 255.0, 235 / 255.0, 245 / 255.0, 0.6}},
        {"opacity above one is clamped", Color::white().withOpacity(3), Appearance::Light, {1, 1, 1, 1}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const Rgba got = catalog.resolve(c.color, c.appearance);
        EXPECT_NEAR(got.red, c.expected.red, 1e-9);
        EXPECT_NEAR(got.green, c.expected.green, 1e-9);
        EXPECT_NEAR(got.blue, c.expected.blue, 1e-9);
        EXPECT_NEAR(got.alpha, c.expected.alpha, 1e-9);
    }
}

TEST(ColorCatalog, ParseReportsWhatIsWrong) {
    const struct {
        const char* name;
        const char* json;
        CatalogStatus status;
    } cases[] = {
        {"valid, with alpha and either case", R"({"colors": {"a": {"light": "#FF000080", "dark": "#00ff00"}}})", CatalogStatus::Loaded},
        {"empty catalogue", R"({"colors": {}})", CatalogStatus::Loaded},
        {"not JSON", R"({"colors": )", CatalogStatus::NotJson},
        {"no colors object", R"({"colours": {}})", CatalogStatus::WrongShape},
        {"colors is an array", R"({"colors": []})", CatalogStatus::WrongShape},
        {"dark missing", R"({"colors": {"a": {"light": "#ffffff"}}})", CatalogStatus::WrongShape},
        {"short hex", R"({"colors": {"a": {"light": "#fff", "dark": "#000"}}})", CatalogStatus::WrongShape},
        {"not hex", R"({"colors": {"a": {"light": "#gg0000", "dark": "#000000"}}})", CatalogStatus::WrongShape},
        {"a number", R"({"colors": {"a": {"light": 255, "dark": "#000000"}}})", CatalogStatus::WrongShape},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto parsed = ColorCatalog::parse(c.json);
        EXPECT_EQ(parsed.status, c.status);
        EXPECT_EQ(parsed.message.empty(), c.status == CatalogStatus::Loaded);
    }
    auto parsed = ColorCatalog::parse(R"({"colors": {"a": {"light": "#FF000080", "dark": "#00ff00"}}})");
    const Rgba light = *parsed.catalog.lookup("a", Appearance::Light);
    EXPECT_DOUBLE_EQ(light.red, 1.0);
    EXPECT_NEAR(light.alpha, 128 / 255.0, 1e-12);
}

TEST(SymbolSet, BuiltInHasEveryWidgetSymbol) {
    const SymbolSet& set = SymbolSet::builtIn();
    for (const char* name : widgetSymbols) {
        SCOPED_TRACE(name);
        const Symbol* symbol = set.find(name);
        ASSERT_NE(symbol, nullptr);
        EXPECT_FALSE(symbol->layers.empty());
        // Inside the 24-unit grid, and not a sliver.
        EXPECT_GE(symbol->bounds.x, -1);
        EXPECT_GE(symbol->bounds.y, -1);
        EXPECT_LE(symbol->bounds.x + symbol->bounds.width, 25);
        EXPECT_LE(symbol->bounds.y + symbol->bounds.height, 25);
        EXPECT_GT(symbol->bounds.width, 12);
        EXPECT_GT(symbol->bounds.height, 12);
    }
}

TEST(SymbolSet, SizesFollowTheFont) {
    const SymbolSet& set = SymbolSet::builtIn();
    const ResolvedFont body{17, FontWeight::Regular, FontDesign::Default, FontWidth::Standard, 0};
    const ResolvedFont small{10, FontWeight::Regular, FontDesign::Default, FontWidth::Standard, 0};
    // A squarish symbol beside body text is about 20 points.
    const Size globe = set.measure("globe.desk.fill", body);
    EXPECT_NEAR(globe.height, 20, 2.5);
    EXPECT_GT(globe.width / globe.height, 0.6);
    EXPECT_LT(globe.width / globe.height, 1.3);
    const Size globeSmall = set.measure("globe.desk.fill", small);
    EXPECT_NEAR(globeSmall.height / globe.height, 10.0 / 17.0, 1e-9);
    // The plane is wider than tall, nose to the right.
    const Size plane = set.measure("airplane", body);
    EXPECT_GT(plane.width, plane.height * 0.95);
    // An unknown name measures as the placeholder, never as nothing.
    const Size unknown = set.measure("no.such.symbol", body);
    EXPECT_GT(unknown.width, 10);
    EXPECT_GT(unknown.height, 10);
}

TEST(SymbolSet, ParseRejectsBrokenDocuments) {
    const struct {
        const char* name;
        const char* json;
        SymbolSetStatus status;
    } cases[] = {
        {"valid", R"({"symbols": {"dot": {"layers": [{"d": "M0 0h4v4z", "paint": "fill+stroke"}]}}})", SymbolSetStatus::Loaded},
        {"not JSON", R"({"symbols": [)", SymbolSetStatus::NotJson},
        {"no layers", R"({"symbols": {"dot": {"layers": []}}})", SymbolSetStatus::WrongShape},
        {"bad path data", R"({"symbols": {"dot": {"layers": [{"d": "M0 0 Q1", "paint": "fill"}]}}})", SymbolSetStatus::WrongShape},
        {"unknown paint", R"({"symbols": {"dot": {"layers": [{"d": "M0 0h4", "paint": "glow"}]}}})", SymbolSetStatus::WrongShape},
        {"mirrored, with a cut", R"({"symbols": {"dot": {"layers": [{"d": "M0 0h4v4z", "paint": "fill", "transform": [-1, 0, 0, 1, 24, 0]}, {"d": "M0 2h4", "paint": "cut", "width": 0.5}]}}})", SymbolSetStatus::Loaded},
        {"transform of five numbers", R"({"symbols": {"dot": {"layers": [{"d": "M0 0h4v4z", "paint": "fill", "transform": [1, 0, 0, 1, 0]}]}}})", SymbolSetStatus::WrongShape},
        {"transform not numbers", R"({"symbols": {"dot": {"layers": [{"d": "M0 0h4v4z", "paint": "fill", "transform": [1, 0, 0, 1, 0, "x"]}]}}})", SymbolSetStatus::WrongShape},
        {"width on a stroke", R"({"symbols": {"dot": {"layers": [{"d": "M0 0h4", "paint": "stroke", "width": 3}]}}})", SymbolSetStatus::WrongShape},
        {"cut of no width", R"({"symbols": {"dot": {"layers": [{"d": "M0 0h4v4z", "paint": "fill"}, {"d": "M0 2h4", "paint": "cut", "width": 0}]}}})", SymbolSetStatus::WrongShape},
        {"cut wider than the grid", R"({"symbols": {"dot": {"layers": [{"d": "M0 0h4v4z", "paint": "fill"}, {"d": "M0 2h4", "paint": "cut", "width": 1e300}]}}})", SymbolSetStatus::WrongShape},
        {"nothing but cuts", R"({"symbols": {"dot": {"layers": [{"d": "M0 2h4", "paint": "cut"}]}}})", SymbolSetStatus::WrongShape},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto parsed = SymbolSet::parse(c.json);
        EXPECT_EQ(parsed.status, c.status);
        EXPECT_EQ(parsed.message.empty(), c.status == SymbolSetStatus::Loaded);
    }
}

TEST(SymbolSet, StrokesThickenWithWeight) {
    EXPECT_DOUBLE_EQ(SymbolSet::strokeWidth(FontWeight::Regular), SymbolSet::regularStrokeWidth);
    EXPECT_LT(SymbolSet::strokeWidth(FontWeight::Light), SymbolSet::strokeWidth(FontWeight::Regular));
    EXPECT_GT(SymbolSet::strokeWidth(FontWeight::Bold), SymbolSet::strokeWidth(FontWeight::Semibold));
    // Filled shapes keep their outline up to regular and grow with the strokes beyond it.
    EXPECT_EQ(SymbolSet::fillGrowth(FontWeight::Light), 0);
    EXPECT_EQ(SymbolSet::fillGrowth(FontWeight::Regular), 0);
    EXPECT_DOUBLE_EQ(SymbolSet::fillGrowth(FontWeight::Bold),
                     SymbolSet::strokeWidth(FontWeight::Bold) - SymbolSet::regularStrokeWidth);
}
