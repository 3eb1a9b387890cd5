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

}  // namespace
}  // namespace platform::toolkit
