// The controls as a host shows them: a button with symbol and label, the kind and the intent.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "controls/Controls.hpp"
#include "controls/Views.hpp"
#include "tests/views/TreeQueries.hpp"

namespace {

using namespace views_test;

TEST(ControlPresentation, CarriesKindIntentAndLabel) {
    struct Case {
        platform::widgetkit::StaticControlConfiguration control;
        std::string kind, intent, title, symbol;
    };
    const Case cases[] = {
        {controls::Roamlet_ControlWidget1{}.body(), "com.pemo.Roamlet.newMemory", "NewMemoryIntent",
         "Create New Memory", "clock.arrow.circlepath"},
        {controls::Roamlet_ControlWidget2{}.body(), "com.pemo.Roamlet.latest", "LatestIntent", "View Latest Photo",
         "photo.stack"},
        {controls::Roamlet_ControlWidget3{}.body(), "com.pemo.Roamlet.latestRoute", "LatestRouteIntent",
         "View Latest Route", "point.bottomleft.forward.to.point.topright.filled.scurvepath"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.kind);
        const controls::ControlPresentation shown = controls::presentControl(c.control);
        EXPECT_EQ(shown.kind, c.kind);
        EXPECT_EQ(shown.displayName, c.title);
        EXPECT_EQ(shown.intent.typeName(), c.intent);
        EXPECT_TRUE(shown.intent.openAppWhenRun());
        const auto labels = primitivesOf<Label>(shown.button);
        ASSERT_EQ(labels.size(), 1u);
        EXPECT_EQ(labels[0].title.resolved(), c.title);
        EXPECT_EQ(labels[0].systemImage, c.symbol);
        // A button is not a link: pressing it runs the intent, it opens no URL of its own.
        EXPECT_TRUE(linkDestinations(shown.button).empty());
    }
}

}  // namespace
