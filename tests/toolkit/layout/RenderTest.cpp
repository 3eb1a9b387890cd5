// What layout hands to the painter: commands in painting order, groups for effects, text runs
// styled by the environment, links, and the circular gauge.
#include <gtest/gtest.h>

#include <cmath>

#include "platform/toolkit/layout/Layout.hpp"
#include "tests/toolkit/layout/FakeTextMeasurer.hpp"

namespace platform::toolkit {
namespace {

constexpr double tolerance = 0.01;

void expectNear(const Rect& got, const Rect& want) {
    EXPECT_NEAR(got.x, want.x, tolerance);
    EXPECT_NEAR(got.y, want.y, tolerance);
    EXPECT_NEAR(got.width, want.width, tolerance);
    EXPECT_NEAR(got.height, want.height, tolerance);
}

template <class T>
std::vector<T> commandsOf(const DisplayList& list) {
    std::vector<T> out;
    for (const auto& c : list.commands)
        if (const auto* t = std::get_if<T>(&c)) out.push_back(*t);
    return out;
}

/// One letter per command, to check painting order at a glance.
std::string shapeOfList(const DisplayList& list) {
    std::string s;
    for (const auto& c : list.commands) s += "FATISBE"[c.index()];
    return s;
}

TEST(Render, ModifierOrderDecidesWhatAWrapperSees) {
    const testing::FakeTextMeasurer measurer;
    struct Case {
        const char* name;
        View tree;
        Rect expected;  ///< the background's rectangle, or the clip's
        std::string order;
    };
    const Case cases[] = {
        {"padding then background: the background covers the padding",
         text("ab").padding(10).background(Color::black()), {0, 0, 40, 40}, "FT"},
        {"background then padding: the background covers the text alone",
         text("ab").background(Color::black()).padding(10), {10, 10, 20, 20}, "FT"},
        {"padding then clip: the clip is the padded box", text("ab").padding(10).clipShape(ShapeGeometry::circle()),
         {0, 0, 40, 40}, "BTE"},
        {"clip then padding: the clip is the text's box", text("ab").clipShape(ShapeGeometry::circle()).padding(10),
         {10, 10, 20, 20}, "BTE"},
        {"background then clip: the clip takes the background with it",
         text("ab").background(Color::black()).clipShape(ShapeGeometry::circle()), {10, 10, 20, 20}, "BFTE"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const DisplayList list = layoutAndRender(c.tree, {40, 40}, measurer);
        EXPECT_EQ(shapeOfList(list), c.order);
        const auto groups = commandsOf<BeginGroup>(list);
        if (!groups.empty()) {
            ASSERT_TRUE(groups.front().clip.has_value());
            expectNear(groups.front().clip->first, c.expected);
        } else {
            expectNear(commandsOf<FillShape>(list).front().rect, c.expected);
        }
    }
}

TEST(Render, ContainerBackgroundComesFirstAndCoversTheCanvas) {
    const testing::FakeTextMeasurer measurer;
    const auto tint = LinearGradient::colors({Color::named("flagBG3"), Color::named("flagBG2")});
    const View tree = vstack({text("a").background(Color::named("top"))}).containerBackground(tint);
    const DisplayList list = layoutAndRender(tree, {100, 80}, measurer);
    EXPECT_EQ(list.size, (Size{100, 80}));
    ASSERT_EQ(shapeOfList(list), "FFT");
    const auto fills = commandsOf<FillShape>(list);
    expectNear(fills[0].rect, {0, 0, 100, 80});
    EXPECT_EQ(std::get<LinearGradient>(fills[0].paint), tint);
    expectNear(fills[1].rect, {45, 30, 10, 20});

    // Where the system removes it, only the content is drawn, in the same place.
    const DisplayList bare = layoutAndRender(tree, {100, 80}, measurer, {.showsContainerBackground = false});
    ASSERT_EQ(shapeOfList(bare), "FT");
    expectNear(commandsOf<FillShape>(bare)[0].rect, {45, 30, 10, 20});
}

TEST(Render, EffectsOpenGroupsAroundWhatTheyModify) {
    const testing::FakeTextMeasurer measurer;
    // A card pushed out of its box by negative padding turns about the padded box's centre.
    const View card = rectangle()
                          .frame(120, 150)
                          .padding(EdgeInsets{-30, -135, 0, 0})
                          .rotationEffect(Angle::fromDegrees(5))
                          .shadow(Color::black().withOpacity(0.22), 12, 0, 10);
    const DisplayList list = layoutAndRender(card, {200, 200}, measurer);
    ASSERT_EQ(shapeOfList(list), "BBFEE");
    const auto groups = commandsOf<BeginGroup>(list);
    ASSERT_TRUE(groups[0].shadow.has_value());
    EXPECT_EQ(groups[0].shadow->radius, 12);
    EXPECT_EQ(groups[0].shadow->y, 10);
    ASSERT_TRUE(groups[1].rotation.has_value());
    EXPECT_EQ(groups[1].rotation->degrees, 5);
    EXPECT_NEAR(groups[1].rotation->anchor.x, 100, tolerance);
    EXPECT_NEAR(groups[1].rotation->anchor.y, 100, tolerance);
    expectNear(commandsOf<FillShape>(list)[0].rect, {-35, 10, 120, 150});
}

TEST(Render, TextRunsTakeTheNearestEnvironment) {
    const testing::FakeTextMeasurer measurer;
    const View tree = vstack({
                                 text(LocalizedStringKey().value(6).literal("% seen")),
                                 text("b").font(Font::headline()).foregroundColor(Color::white().withOpacity(0.9)),
                             })
                          .font(Font::system(20))
                          .fontDesign(FontDesign::Rounded)
                          .foregroundColor(Color::primary())
                          .lineLimit(2)
                          .multilineTextAlignment(TextAlignment::Center)
                          .font(Font::caption());
    const auto texts = commandsOf<DrawText>(layoutAndRender(tree, {200, 200}, measurer));
    ASSERT_EQ(texts.size(), 2u);
    EXPECT_EQ(texts[0].run.text, "6% seen");
    EXPECT_EQ(texts[0].run.font.size, 20);
    EXPECT_EQ(texts[0].run.font.design, FontDesign::Rounded);
    EXPECT_EQ(texts[0].run.lineLimit, 2);
    EXPECT_EQ(texts[0].run.alignment, TextAlignment::Center);
    EXPECT_EQ(std::get<Color>(texts[0].paint), Color::primary());
    EXPECT_EQ(texts[1].run.font.size, 17);
    EXPECT_EQ(texts[1].run.font.weight, FontWeight::Semibold);
    EXPECT_EQ(texts[1].run.font.design, FontDesign::Rounded);
    EXPECT_EQ(std::get<Color>(texts[1].paint), Color::white().withOpacity(0.9));
}

TEST(Render, SymbolsAndShapesUseTheForegroundStyle) {
    const testing::FakeTextMeasurer measurer;
    const View tree = hstack({systemImage("airplane").foregroundColor(Color::named("iconCol")).frame(10, 10),
                              roundedRectangle(12, CornerStyle::Continuous).frame(30, 30)})
                          .foregroundColor(Color::black());
    const DisplayList list = layoutAndRender(tree, {48, 30}, measurer);
    const auto symbols = commandsOf<DrawSymbol>(list);
    ASSERT_EQ(symbols.size(), 1u);
    EXPECT_EQ(symbols[0].name, "airplane");
    expectNear(symbols[0].rect, {-3.5, 6.5, 17, 17});
    EXPECT_EQ(std::get<Color>(symbols[0].paint), Color::named("iconCol"));
    const auto fills = commandsOf<FillShape>(list);
    ASSERT_EQ(fills.size(), 1u);
    EXPECT_EQ(fills[0].shape, ShapeGeometry::roundedRectangle(12, CornerStyle::Continuous));
    EXPECT_EQ(std::get<Color>(fills[0].paint), Color::black());
    expectNear(fills[0].rect, {18, 0, 30, 30});
}

TEST(Render, LinksCoverTheirLabelAndAWidgetUrlTheWholeCanvas) {
    const testing::FakeTextMeasurer measurer;
    const View tree = vstack({text("title"), link("roamlet://highlights", text("go").padding(5))})
                          .widgetURL("roamlet://memories");
    const DisplayList list = layoutAndRender(tree, {100, 100}, measurer);
    ASSERT_EQ(list.links.size(), 2u);
    EXPECT_EQ(list.links[0].url, "roamlet://memories");
    expectNear(list.links[0].rect, {0, 0, 100, 100});
    EXPECT_EQ(list.links[1].url, "roamlet://highlights");
    // 20 of text, 10.64 of gap below it, then the padded link.
    expectNear(list.links[1].rect, {35, 19.68 + 20 + 10.64, 30, 30});
}

TEST(Render, CircularGaugeIsAnOpenRingFilledToItsValue) {
    const testing::FakeTextMeasurer measurer;
    struct Case {
        const char* name;
        double value, lower, upper;
        std::vector<double> arcEnds;  ///< the track, then the filled part if any
    };
    const Case cases[] = {
        {"a quarter", 0.25, 0, 1, {495, 292.5}},
        {"at the lower bound only the track", 0, 0, 1, {495}},
        {"above the upper bound it is full", 1.27, 0, 1, {495, 495}},
        {"below the lower bound it is empty", -3, 0, 1, {495}},
        {"empty bounds draw the track alone", 5, 1, 1, {495}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const View tree = gauge(c.value, c.lower, c.upper, systemImage("globe.desk.fill").font(Font::system(10)))
                              .tint(LinearGradient::colors({Color::primary(), Color::primary()}))
                              .gaugeStyle(GaugeStyle::AccessoryCircular);
        const DisplayList list = layoutAndRender(tree, {72, 72}, measurer);
        const auto arcs = commandsOf<StrokeArc>(list);
        ASSERT_EQ(arcs.size(), c.arcEnds.size());
        for (std::size_t i = 0; i < arcs.size(); ++i) {
            EXPECT_EQ(arcs[i].center, (Point{36, 36}));
            EXPECT_EQ(arcs[i].startDegrees, 225);
            EXPECT_NEAR(arcs[i].endDegrees, c.arcEnds[i], tolerance);
            EXPECT_TRUE(arcs[i].roundCaps);
            EXPECT_NEAR(arcs[i].radius + arcs[i].lineWidth / 2, 36, tolerance);
        }
        // With no value labels the gauge's label sits in the opening at the bottom.
        const auto symbols = commandsOf<DrawSymbol>(list);
        ASSERT_EQ(symbols.size(), 1u);
        EXPECT_NEAR(symbols[0].rect.center().x, 36, tolerance);
        EXPECT_GT(symbols[0].rect.y, 36 + 20);
        EXPECT_EQ(symbols[0].font.size, 10);
    }
}

TEST(Render, CircularGaugeCentresItsCurrentValue) {
    const testing::FakeTextMeasurer measurer;
    const View tree = gauge(0.5, 0, 1, text("label"), GaugeLabels{{text("50")}, {text("0")}, {text("1")}})
                          .gaugeStyle(GaugeStyle::AccessoryCircular);
    const auto texts = commandsOf<DrawText>(layoutAndRender(tree, {72, 72}, measurer));
    ASSERT_EQ(texts.size(), 3u);  // the label gives way to the bounds
    EXPECT_EQ(texts[0].run.text, "50");
    EXPECT_EQ(texts[0].rect.center(), (Point{36, 36}));
    EXPECT_EQ(texts[1].run.text, "0");
    EXPECT_LT(texts[1].rect.center().x, 36);
    EXPECT_EQ(texts[2].run.text, "1");
    EXPECT_GT(texts[2].rect.center().x, 36);
}

}  // namespace
}  // namespace platform::toolkit

namespace platform::toolkit {
namespace {

bool finite(const Rect& r) {
    return std::isfinite(r.x) && std::isfinite(r.y) && std::isfinite(r.width) && std::isfinite(r.height);
}

TEST(Render, AnIdentifierNamesTheFrameOfItsViewAndNothingElse) {
    const testing::FakeTextMeasurer measurer;
    const View tree = vstack({text("a").accessibilityIdentifier("first"), text("b").padding(5).accessibilityIdentifier("second"),
                              text("c")},
                             HorizontalAlignment::Leading, 0);
    std::vector<std::pair<std::string, std::string>> named;
    Rect second;
    for (const auto& f : layoutFrames(tree, {100, 100}, measurer)) {
        named.emplace_back(f.path, f.identifier);
        if (f.identifier == "second") second = f.frame;
    }
    const std::vector<std::pair<std::string, std::string>> expected = {
        {"", ""}, {"/0", "first"}, {"/1", "second"}, {"/2", ""}};
    EXPECT_EQ(named, expected);
    EXPECT_EQ(second.height, 30);  // the padding is part of the named view
}

TEST(Render, NonsenseValuesGiveFiniteCommands) {
    const testing::FakeTextMeasurer measurer;
    const double nan = std::nan("");
    const View tree =
        vstack({
                   text("a").frame(infinity, nan).padding(EdgeInsets{nan, infinity, -infinity, 3}),
                   text("b").frame(FlexibleFrame{.minWidth = infinity, .maxWidth = -5, .minHeight = 50, .maxHeight = 10}),
                   text("c").font(Font::system(nan)).lineLimit(-3).opacity(nan).rotationEffect(Angle{nan}).shadow(nan, nan, infinity),
                   systemImage("4000x3000").resizable().aspectRatio(nan, ContentMode::Fill).frame(20, 20),
                   gauge(nan, 1, -1, text("g")).gaugeStyle(GaugeStyle::AccessoryCircular).frame(30, 30),
                   hstack({text("d"), text("e")}, VerticalAlignment::Center, nan),
                   spacer(nan),
               },
               HorizontalAlignment::Leading, infinity);
    const DisplayList list = layoutAndRender(tree, {100, 300}, measurer);
    for (const auto& c : list.commands) {
        std::visit(
            [](const auto& cmd) {
                if constexpr (requires { cmd.rect; }) {
                    EXPECT_TRUE(finite(cmd.rect));
                }
            },
            c);
    }
    for (const auto& f : layoutFrames(tree, {100, 300}, measurer)) {
        SCOPED_TRACE(f.path);
        EXPECT_TRUE(finite(f.frame));
        EXPECT_TRUE(finite(f.content));
    }
}

}  // namespace
}  // namespace platform::toolkit
