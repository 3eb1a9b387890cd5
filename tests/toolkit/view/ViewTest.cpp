#include <gtest/gtest.h>

#include "platform/toolkit/view/View.hpp"

namespace platform::toolkit {
namespace {

TEST(LocalizedStringKey, KeyAndShownText) {
    struct Case {
        const char* name;
        LocalizedStringKey key;
        std::string expectedKey, shown;
    };
    const Case cases[] = {
        {"literal", LocalizedStringKey("Travels"), "Travels", "Travels"},
        {"integer then literal with percent", LocalizedStringKey().value(25).literal("% seen"), "%lld%% seen", "25% seen"},
        {"negative and large integers", LocalizedStringKey().value(std::int64_t{-9000000000}), "%lld", "-9000000000"},
        {"two strings", LocalizedStringKey().value(std::string("2 continents")).literal(", ").value(std::string("5 countries")),
         "%@, %@", "2 continents, 5 countries"},
        {"a string argument is shown as it is, specifiers and all", LocalizedStringKey().value(std::string("50%@ %lld")),
         "%@", "50%@ %lld"},
        {"empty string argument", LocalizedStringKey().value(std::string()), "%@", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.key.key(), c.expectedKey);
        EXPECT_EQ(c.key.resolved(), c.shown);
    }
}

TEST(LocalizedStringKey, FormatsTranslatedKeysAndLeavesStraySpecifiers) {
    const std::vector<LocalizedStringKey::Argument> args{std::int64_t{7}, std::string("Spain")};
    EXPECT_EQ(formatLocalized("%lld in %@", args), "7 in Spain");
    // Arguments of the wrong kind or missing ones leave the specifier visible rather than guessing.
    EXPECT_EQ(formatLocalized("%@ %lld", args), "%@ 7");
    EXPECT_EQ(formatLocalized("%lld %lld %q 100%", args), "7 %lld %q 100%");
}

TEST(View, ModifiersAreKeptInTheOrderApplied) {
    View v = text("Memories")
                 .font(Font::system(TextStyle::Title2))
                 .padding(Edges::Horizontal, 10)
                 .padding(Edges::Vertical, 10)
                 .background(Color::white());
    ASSERT_EQ(v.modifiers.size(), 4u);
    EXPECT_TRUE(std::holds_alternative<SetFont>(v.modifiers[0]));
    EXPECT_EQ(std::get<Padding>(v.modifiers[1]).insets, (EdgeInsets{0, 10, 0, 10}));
    EXPECT_EQ(std::get<Padding>(v.modifiers[2]).insets, (EdgeInsets{10, 0, 10, 0}));
    EXPECT_TRUE(std::holds_alternative<Background>(v.modifiers[3]));
}

TEST(View, DescribePrintsEveryNodeWithItsModifiersAndShownTexts) {
    View tree = zstack({
                           vstack({
                                      text(LocalizedStringKey().value(6).literal("% of the world seen"))
                                          .font(Font::system(TextStyle::Title2))
                                          .fontWeight(FontWeight::Bold)
                                          .frame(FlexibleFrame{.maxWidth = infinity, .alignment = Alignment::leading()})
                                          .padding(EdgeInsets{3, 15, -6, 15}),
                                      spacer(),
                                      link("roamlet://highlights", systemImage("globe.desk.fill").frame(10, 10)),
                                  },
                                  HorizontalAlignment::Leading),
                       })
                    .containerBackground(LinearGradient::colors({Color::named("flagBG3"), Color::named("flagBG2")}))
                    .clipShape(ShapeGeometry::roundedRectangle(12, CornerStyle::Continuous))
                    .rotationEffect(Angle::fromDegrees(-3));
    EXPECT_EQ(describe(tree),
              "ZStack(alignment: center)"
              " .containerBackground(LinearGradient([Color(named: \"flagBG3\") at 0, Color(named: \"flagBG2\") at 1],"
              " from: (0.5, 0), to: (0.5, 1)), for: widget)"
              " .clipShape(RoundedRectangle(cornerSize: 12x12, style: continuous))"
              " .rotationEffect(-3 degrees)\n"
              "  VStack(alignment: leading)\n"
              "    Text(\"6% of the world seen\") .font(title2) .fontWeight(bold)"
              " .frame(maxWidth: infinity, alignment: leading) .padding(top: 3, leading: 15, bottom: -6, trailing: 15)\n"
              "    Spacer\n"
              "    Link(destination: \"roamlet://highlights\")\n"
              "      label: Image(systemName: \"globe.desk.fill\") .frame(width: 10, height: 10, alignment: center)\n");
}

TEST(View, DescribeNamesEveryPrimitive) {
    struct Case {
        const char* name;
        View view;
        std::string line;
    };
    const Case cases[] = {
        {"verbatim text", text(verbatim("100%")), "Text(verbatim: \"100%\")\n"},
        {"label", label("Create New Memory", "clock.arrow.circlepath"),
         "Label(\"Create New Memory\", systemImage: \"clock.arrow.circlepath\")\n"},
        {"empty picture made resizable", image(imaging::Image()).resizable().aspectRatio(std::nullopt, ContentMode::Fill),
         "Image(empty).resizable() .aspectRatio(nil, contentMode: fill)\n"},
        {"spacer with a minimum", spacer(8), "Spacer(minLength: 8)\n"},
        {"horizontal stack with spacing", hstack({}, VerticalAlignment::Top, 4), "HStack(alignment: top, spacing: 4)\n"},
        {"capsule in a system colour", capsule().foregroundStyle(Color::secondary().withOpacity(0.5)),
         "Capsule .foregroundStyle(Color.secondary.opacity(0.5))\n"},
        {"colour view", color(Color::rgb(1, 0, 0)).opacity(0), "Color(rgba: 1 0 0 1) .opacity(0)\n"},
        {"named for finding its frame", circle().accessibilityIdentifier("Tile/1"),
         "Circle .accessibilityIdentifier(\"Tile/1\")\n"},
        {"environment modifiers", circle().tint(Color::primary()).lineLimit(std::nullopt).fontWeight(FontWeight::Heavy)
                                      .font(Font::system(20, FontWeight::Bold, FontDesign::Rounded)).widgetURL("roamlet://"),
         "Circle .tint(Color.primary) .lineLimit(nil) .fontWeight(heavy) .font(system(size: 20).weight(bold).design(rounded))"
         " .widgetURL(\"roamlet://\")\n"},
        {"gauge with its labels",
         gauge(0.25, 0, 1, systemImage("globe.desk.fill"), GaugeLabels{{text("25")}, {}, {}})
             .gaugeStyle(GaugeStyle::AccessoryCircular),
         "Gauge(value: 0.25, in: 0...1) .gaugeStyle(accessoryCircular)\n"
         "  label: Image(systemName: \"globe.desk.fill\")\n"
         "  currentValueLabel: Text(\"25\")\n"},
        {"background view, clipped without antialiasing",
         rectangle().background(circle(), Alignment::topLeading()).clipped(false),
         "Rectangle .background(alignment: topLeading) .clipShape(Rectangle, antialiased: false)\n"
         "  background: Circle\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(describe(c.view), c.line);
    }
}

}  // namespace
}  // namespace platform::toolkit
