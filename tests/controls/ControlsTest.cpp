// The controls and the intents they run: texts, symbols, and the names posted in order.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "controls/Controls.hpp"
#include "controls/Intents.hpp"
#include "platform/foundation/NotificationCenter.hpp"

namespace {

using platform::foundation::Notification;
using platform::foundation::NotificationCenter;
using platform::widgetkit::AnyIntent;
using platform::widgetkit::IntentContext;
using platform::widgetkit::IntentResult;
using platform::widgetkit::StaticControlConfiguration;

/// The app's side: a centre, and every name posted to it with whether it carried an object.
class Observer {
public:
    Observer() {
        center.addObserver(std::nullopt, [this](const Notification& note) {
            names.push_back(note.name);
            objects += note.object != nullptr;
        });
    }
    Observer(const Observer&) = delete;
    Observer& operator=(const Observer&) = delete;
    IntentContext context() { return IntentContext{center}; }

    NotificationCenter center;
    std::vector<std::string> names;
    int objects = 0;
};

struct IntentCase {
    AnyIntent intent;
    std::string typeName, title;
    std::vector<std::string> posted;
};

TEST(Intents, PostTheirNamesInOrderWithNoObject) {
    const IntentCase cases[] = {
        {controls::NewMemoryIntent{}, "NewMemoryIntent", "Create New Memory",
         {"goTo1", "createMemory", "scrollAfterCreateMemory"}},
        {controls::LatestIntent{}, "LatestIntent", "View Latest Photo", {"goToLastPicOnMap"}},
        {controls::LatestRouteIntent{}, "LatestRouteIntent", "View Latest Route", {"goToLastRoute"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typeName);
        EXPECT_EQ(c.intent.typeName(), c.typeName);
        EXPECT_EQ(c.intent.title(), c.title);
        EXPECT_TRUE(c.intent.openAppWhenRun());
        Observer observer, bystander;
        EXPECT_EQ(c.intent.perform(observer.context()), IntentResult::result());
        EXPECT_EQ(observer.names, c.posted);
        EXPECT_EQ(observer.objects, 0);
        EXPECT_TRUE(bystander.names.empty()) << "only the centre handed in hears the posts";
    }
}

// Observers of one name run before the next name is posted.
TEST(Intents, EachPostCompletesBeforeTheNext) {
    Observer all;
    std::vector<std::string> seen;
    all.center.addObserver("goTo1", [&](const Notification&) { seen.push_back("observer of goTo1"); });
    all.center.addObserver("scrollAfterCreateMemory", [&](const Notification&) {
        seen.push_back("observer of scroll, after " + std::to_string(all.names.size()) + " posts");
    });
    controls::NewMemoryIntent{}.perform(all.context());
    EXPECT_EQ(seen, (std::vector<std::string>{"observer of goTo1", "observer of scroll, after 3 posts"}));
}

struct ControlCase {
    StaticControlConfiguration control;
    std::string kind, displayName, description, label, symbol, intent;
};

TEST(Controls, BodiesCarryTheirTextsAndRunNothing) {
    Observer observer;
    const ControlCase cases[] = {
        {controls::Roamlet_ControlWidget1{}.body(), "com.pemo.Roamlet.newMemory", "Create New Memory",
         "Open the app and create a new memory.", "Create New Memory", "clock.arrow.circlepath", "NewMemoryIntent"},
        {controls::Roamlet_ControlWidget2{}.body(), "com.pemo.Roamlet.latest", "View Latest Photo",
         "Open the app and view the latest picture on the map.", "View Latest Photo", "photo.stack", "LatestIntent"},
        {controls::Roamlet_ControlWidget3{}.body(), "com.pemo.Roamlet.latestRoute", "View Latest Route",
         "SOpen the app and view the latest route on the map.", "View Latest Route",
         "point.bottomleft.forward.to.point.topright.filled.scurvepath", "LatestRouteIntent"},
    };
    EXPECT_TRUE(observer.names.empty());  // building a body posts nothing
    for (const auto& c : cases) {
        SCOPED_TRACE(c.kind);
        EXPECT_EQ(c.control.kind(), c.kind);
        EXPECT_EQ(c.control.displayNameText(), c.displayName);
        EXPECT_EQ(c.control.descriptionText(), c.description);
        EXPECT_EQ(c.control.button().label.title, c.label);
        EXPECT_EQ(c.control.button().label.systemImage, c.symbol);
        EXPECT_EQ(c.control.button().action.typeName(), c.intent);
    }
}

}  // namespace
