// The bundle: its members in order, the controls' version gate, and every widget's registration.
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <variant>
#include <vector>

#include "app/Bundle.hpp"
#include "platform/widgetkit/WidgetBundle.hpp"

namespace {

using namespace platform::widgetkit;

std::vector<BundleMember> bodyOn(const char* version) {
    return app::Roamlet_WidgetsBundle{}.body(*SystemVersion::parse(version));
}

TEST(Bundle, FiveWidgetsThenTheControlGroupFromVersion18) {
    const std::vector<std::string> widgetKinds = {"Roamlet_Widgets3", "Roamlet_Widgets5", "Roamlet_Widgets4",
                                                  "Roamlet_Widgets2", "Roamlet_Widgets"};
    const std::vector<std::string> controlKinds = {"com.pemo.Roamlet.newMemory", "com.pemo.Roamlet.latest",
                                                   "com.pemo.Roamlet.latestRoute"};
    struct Case { const char* version; bool controls; };
    for (const Case& c : {Case{"17.0", false}, Case{"17.4", false}, Case{"18.0", true}, Case{"18.0.1", true},
                          Case{"26", true}}) {
        SCOPED_TRACE(c.version);
        const auto body = bodyOn(c.version);
        // The sixth member is there on every system, empty before 18.0.
        ASSERT_EQ(body.size(), 6u);
        EXPECT_TRUE(std::holds_alternative<LimitedAvailabilityWidget>(body[5]));

        std::vector<std::string> kinds;
        for (const auto& widget : widgetsOf(body)) kinds.push_back(widget.kind());
        EXPECT_EQ(kinds, widgetKinds);

        std::vector<std::string> controls;
        for (const auto& control : controlsOf(body)) controls.push_back(control.kind());
        EXPECT_EQ(controls, c.controls ? controlKinds : std::vector<std::string>{});
    }
}

TEST(Bundle, WidgetRegistrations) {
    using F = WidgetFamily;
    struct Case { std::string kind, displayName, description; std::vector<F> families; };
    const Case cases[] = {
        {"Roamlet_Widgets3", "World Scratch Map", "View visited countries.", {F::systemLarge}},
        {"Roamlet_Widgets5", "US Scratch Map", "View visited states.", {F::systemLarge}},
        {"Roamlet_Widgets4", "Memories", "View photos from your past travels.",
         {F::systemSmall, F::systemMedium, F::systemLarge}},
        {"Roamlet_Widgets2", "Visited Countries", "View visited countries.", {F::systemSmall}},
        {"Roamlet_Widgets", "Travel Highlights", "View your travel highlights.",
         {F::systemSmall, F::systemMedium, F::systemLarge, F::accessoryRectangular, F::accessoryInline,
          F::accessoryCircular}},
    };
    const auto widgets = widgetsOf(bodyOn("18.0"));
    ASSERT_EQ(widgets.size(), std::size(cases));
    for (std::size_t i = 0; i < widgets.size(); ++i) {
        SCOPED_TRACE(cases[i].kind);
        EXPECT_EQ(widgets[i].kind(), cases[i].kind);
        EXPECT_EQ(widgets[i].displayName(), cases[i].displayName);
        EXPECT_EQ(widgets[i].description(), cases[i].description);
        EXPECT_EQ(widgets[i].supportedFamilies(), cases[i].families);
        EXPECT_TRUE(widgets[i].contentMarginsDisabled());
    }
}

TEST(Bundle, EveryKindIsUnique) {
    const auto body = bodyOn("18.0");
    std::set<std::string> kinds;
    std::size_t members = 0;
    for (const auto& widget : widgetsOf(body)) kinds.insert(widget.kind()), ++members;
    for (const auto& control : controlsOf(body)) kinds.insert(control.kind()), ++members;
    EXPECT_EQ(members, 8u);
    EXPECT_EQ(kinds.size(), members);
}

}  // namespace
