// The rules of the single-child wrappers, of the gaps between stack neighbours and of font
// resolution, as tables.
#include <gtest/gtest.h>

#include "platform/toolkit/layout/Engine.hpp"

namespace platform::toolkit::detail {
namespace {

constexpr double tolerance = 0.01;
const std::optional<double> none;

TEST(FlexibleFrame, OwnWidth) {
    struct Case {
        const char* name;
        FlexibleFrame frame;
        std::optional<double> proposed;
        double child, expected;
    };
    const Case cases[] = {
        {"max infinity takes the offer", {.maxWidth = infinity}, 200, 20, 200},
        {"max infinity without an offer hugs the child", {.maxWidth = infinity}, none, 20, 20},
        {"max caps the offer", {.maxWidth = 100}, 200, 20, 100},
        {"max caps a child that does not shrink", {.maxWidth = 100}, 50, 150, 100},
        {"max below the child's width with a small offer", {.maxWidth = 100}, 50, 80, 80},
        {"min raises a small child", {.minWidth = 100}, 300, 50, 100},
        {"min raises a small offer", {.minWidth = 100}, 50, 50, 100},
        {"min lets a larger child through", {.minWidth = 100}, 300, 150, 150},
        {"min and max clamp the offer", {.minWidth = 50, .maxWidth = 100}, 30, 10, 50},
        {"min and max clamp a large offer", {.minWidth = 50, .maxWidth = 100}, 200, 10, 100},
        {"min and max without an offer clamp the child", {.minWidth = 50, .maxWidth = 100}, none, 70, 70},
        {"ideal stands in for a missing offer", {.minWidth = 0, .idealWidth = 40, .maxWidth = 100}, none, 10, 40},
        {"no bound: the child's width", {.idealWidth = 40}, 200, 20, 20},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_NEAR(flexibleFrameSize(c.frame, {c.proposed, 10}, {c.child, 10}).width, c.expected, tolerance);
    }
}

TEST(FlexibleFrame, ProposalToChild) {
    struct Case {
        const char* name;
        FlexibleFrame frame;
        std::optional<double> proposed, expected;
    };
    const Case cases[] = {
        {"clamped to max", {.maxWidth = 100}, 200, 100},
        {"raised to min", {.minWidth = 50}, 10, 50},
        {"infinite max passes the offer", {.maxWidth = infinity}, 200, 200},
        {"missing offer becomes the ideal", {.idealWidth = 40, .maxWidth = 100}, none, 40},
        {"missing offer without ideal stays missing", {.maxWidth = 100}, none, none},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(flexibleFrameProposal(c.frame, {c.proposed, 10}).width, c.expected);
    }
}

TEST(Padding, ProposalAndSize) {
    const EdgeInsets negative{-30, -135, 0, 0};
    EXPECT_EQ(paddingSize(negative, {120, 150}), (Size{0, 120}));
    EXPECT_EQ(paddingProposal(negative, {120, 150}), (ProposedSize{255, 180}));
    EXPECT_EQ(paddingProposal({10, 10, 10, 10}, {15, none}), (ProposedSize{0, none}));
    EXPECT_EQ(paddingSize({10, 10, 10, 10}, {20, 20}), (Size{40, 40}));
}

TEST(AspectRatio, Proposal) {
    const auto photo = [] { return Size{4000, 3000}; };
    const auto empty = [] { return Size{0, 0}; };
    struct Case {
        const char* name;
        AspectRatio modifier;
        ProposedSize proposed;
        std::function<Size()> ideal;
        ProposedSize expected;
    };
    const Case cases[] = {
        {"fill covers a tall slot", {std::nullopt, ContentMode::Fill}, {58, 94}, photo, {125.333, 94}},
        {"fit stays inside a tall slot", {std::nullopt, ContentMode::Fit}, {58, 94}, photo, {58, 43.5}},
        {"fit in a wide slot", {std::nullopt, ContentMode::Fit}, {200, 60}, photo, {80, 60}},
        {"fill of a wide slot", {std::nullopt, ContentMode::Fill}, {200, 60}, photo, {200, 150}},
        {"an explicit ratio wins over the child's", {2.0, ContentMode::Fit}, {100, 100}, photo, {100, 50}},
        {"an empty picture counts as square", {std::nullopt, ContentMode::Fit}, {100, 50}, empty, {50, 50}},
        {"a missing height follows the width", {std::nullopt, ContentMode::Fill}, {40, none}, photo, {40, 30}},
        {"no offer passes through", {std::nullopt, ContentMode::Fill}, {none, none}, photo, {none, none}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const ProposedSize got = aspectRatioProposal(c.modifier, c.proposed, c.ideal);
        ASSERT_EQ(got.width.has_value(), c.expected.width.has_value());
        ASSERT_EQ(got.height.has_value(), c.expected.height.has_value());
        if (got.width) { EXPECT_NEAR(*got.width, *c.expected.width, tolerance); }
        if (got.height) { EXPECT_NEAR(*got.height, *c.expected.height, tolerance); }
    }
}

TEST(StackSpacing, TextGapsFollowTheSystemFontAtThreePixelsAPoint) {
    struct Case {
        double size, textAbovePlain, plainAboveText;
    };
    const Case cases[] = {
        {12, 7.53, 4.56}, {14, 8.84, 5.38}, {15, 9.33, 5.62}, {17, 10.64, 6.43},
        {18, 11.13, 6.68}, {20, 12.44, 7.49}, {22, 13.42, 7.97},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.size);
        EdgeSpacing textSpacing = EdgeSpacing::plain();
        textSpacing.top = textSpacing.bottom = {SpacingAtom{true, c.size}};
        const EdgeSpacing plain = EdgeSpacing::plain();
        EXPECT_NEAR(spacingBetween(textSpacing, plain, Axis::Vertical, 3), c.textAbovePlain, tolerance);
        EXPECT_NEAR(spacingBetween(plain, textSpacing, Axis::Vertical, 3), c.plainAboveText, tolerance);
        EXPECT_EQ(spacingBetween(textSpacing, textSpacing, Axis::Vertical, 3), 0);
        EXPECT_EQ(spacingBetween(textSpacing, textSpacing, Axis::Horizontal, 3), 8);
    }
}

TEST(StackSpacing, PlainViewsAndSpacers) {
    const EdgeSpacing plain = EdgeSpacing::plain(), spacer = EdgeSpacing::none();
    EXPECT_EQ(spacingBetween(plain, plain, Axis::Vertical, 3), 8);
    EXPECT_EQ(spacingBetween(plain, plain, Axis::Horizontal, 3), 8);
    EXPECT_EQ(spacingBetween(plain, spacer, Axis::Vertical, 3), 0);
    EXPECT_EQ(spacingBetween(spacer, plain, Axis::Horizontal, 3), 0);
    // An edge that carries both text and plain wishes takes the larger gap.
    EdgeSpacing mixed = plain;
    mixed.bottom.push_back(SpacingAtom{true, 17});
    EXPECT_NEAR(spacingBetween(mixed, plain, Axis::Vertical, 3), 10.64, tolerance);
}

TEST(Fonts, ResolvedFromTheEnvironment) {
    auto env = [](std::vector<Modifier> outerToInner) {
        Environment e;
        for (const auto& m : outerToInner) e = enter(e, m);
        return resolveFont(e);
    };
    struct Case {
        const char* name;
        ResolvedFont font;
        double size;
        FontWeight weight;
        FontDesign design;
        double tracking;
    };
    const Case cases[] = {
        {"default is body", env({}), 17, FontWeight::Regular, FontDesign::Default, -0.442},
        {"headline is semibold", env({SetFont{Font::headline()}}), 17, FontWeight::Semibold, FontDesign::Default, -0.442},
        {"a weight replaces the style's", env({SetFont{Font::headline()}, SetFontWeight{FontWeight::Bold}}), 17,
         FontWeight::Bold, FontDesign::Default, -0.442},
        {"an inner font's own weight wins over an outer weight",
         env({SetFontWeight{FontWeight::Bold}, SetFont{Font::system(20, FontWeight::Light)}}), 20, FontWeight::Light,
         FontDesign::Default, -0.46},
        {"an inner font without weight keeps the outer weight",
         env({SetFontWeight{FontWeight::Bold}, SetFont{Font::system(TextStyle::Caption)}}), 12, FontWeight::Bold,
         FontDesign::Default, 0},
        {"title2 rounded", env({SetFont{Font::system(TextStyle::Title2)}, SetFontDesign{FontDesign::Rounded}}), 22,
         FontWeight::Regular, FontDesign::Rounded, -0.264},
        {"a size between table rows is interpolated", env({SetFont{Font::system(19)}}), 19, FontWeight::Regular,
         FontDesign::Default, -0.456},
        {"a nonsense size becomes 0", env({SetFont{Font::system(-4)}}), 0, FontWeight::Regular, FontDesign::Default, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.font.size, c.size);
        EXPECT_EQ(c.font.weight, c.weight);
        EXPECT_EQ(c.font.design, c.design);
        EXPECT_NEAR(c.font.tracking, c.tracking, 0.001);
    }
}

}  // namespace
}  // namespace platform::toolkit::detail
