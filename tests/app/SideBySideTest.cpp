// One process serving two extension processes at once: different containers, system versions and
// notification centres on different threads, none seeing the other's.
#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <thread>
#include <vector>

#include "app/Bundle.hpp"
#include "data/Read.hpp"
#include "platform/foundation/Console.hpp"
#include "platform/foundation/Json.hpp"
#include "platform/toolkit/view/View.hpp"
#include "platform/widgetkit/WidgetBundle.hpp"
#include "tests/support/TempFolder.hpp"

namespace {

using namespace platform::widgetkit;
using platform::foundation::FileManager;
using platform::foundation::writeJson;
using test_support::TempFolder;

constexpr int rounds = 25;

/// What one client's thread saw go wrong, as messages for the test to report afterwards.
struct Client {
    std::string container;
    std::string countriesCount;  ///< the count phrase its own files give
    std::string country;         ///< a name only its own files hold
    std::vector<std::string> faults;
};

void serve(const std::filesystem::path& folder, Client& client, std::atomic<int>& started) {
    platform::foundation::RecordingConsole console;
    World world;
    world.fileManager(FileManager(std::string(data::appGroupIdentifier), folder)).console(console);
    WidgetStateStore states;
    const auto widgets = widgetsOf(app::Roamlet_WidgetsBundle{}.body(SystemVersion(18, 0)));
    ++started;
    while (started < 2) std::this_thread::yield();  // both clients run their rounds together

    for (int round = 0; round < rounds; ++round) {
        for (const auto& widget : widgets) {
            const auto reply = widget.request(TimelineRequest::timeline, {world, states});
            if (!reply || reply->entries.size() != 1) {
                client.faults.push_back(widget.kind() + " delivered no entry");
                continue;
            }
            for (WidgetFamily family : widget.supportedFamilies()) {
                const auto view = widget.content(reply->entries.front(), {family, states});
                if (!view) client.faults.push_back(widget.kind() + " drew nothing");
            }
            const std::string state = writeJson(platform::foundation::JsonValue{widget.describeState(states)});
            if (widget.kind() == "Roamlet_Widgets" &&
                state.find("\"countriesCountText\":\"" + client.countriesCount + "\"") == std::string::npos) {
                client.faults.push_back("highlights state " + state);
            }
        }
        const auto highlights = widgets.back();
        const auto entry = highlights.request(TimelineRequest::placeholder, {world, states});
        const auto view = highlights.content(entry->entries.front(), {WidgetFamily::systemLarge, states});
        const std::string tree = platform::toolkit::describe(*view);
        if (tree.find(client.country) == std::string::npos) client.faults.push_back("large layout lacks " + client.country);
    }
    if (!console.lines().empty()) client.faults.push_back("console: " + console.lines().front());
}

TEST(SideBySide, TwoContainersOnTwoThreadsKeepTheirOwnState) {
    TempFolder first, second;
    first.write({{"data1.txt", "First"}, {"data2.txt", test_support::jsonList({"Peru"})}});
    second.write({{"data1.txt", "Second"}, {"data2.txt", test_support::jsonList({"Chile", "Chad"})}});
    Client one{"first", "1 country", "Peru", {}}, two{"second", "2 countries", "Chile", {}};

    std::atomic<int> started = 0;
    std::thread a([&] { serve(first.path(), one, started); });
    std::thread b([&] { serve(second.path(), two, started); });
    a.join();
    b.join();
    EXPECT_EQ(one.faults, std::vector<std::string>{});
    EXPECT_EQ(two.faults, std::vector<std::string>{});
}

TEST(SideBySide, BundlesForTwoSystemVersionsAndTheirPresses) {
    struct Run {
        SystemVersion version;
        std::size_t controls = 0;
        std::vector<std::string> posted;
        std::vector<std::string> faults;
    };
    Run old{SystemVersion(17, 4), 0, {}, {}}, current{SystemVersion(18, 0), 0, {}, {}};
    const auto run = [](Run& r) {
        platform::foundation::NotificationCenter center;
        center.addObserver(std::nullopt, [&r](const platform::foundation::Notification& note) { r.posted.push_back(note.name); });
        for (int round = 0; round < rounds; ++round) {
            const auto members = app::Roamlet_WidgetsBundle{}.body(r.version);
            if (widgetsOf(members).size() != 5) r.faults.push_back("not five widgets");
            const auto controls = controlsOf(members);
            r.controls = controls.size();
            for (const auto& control : controls) control.button().action.perform(IntentContext{center});
        }
    };
    std::thread a([&] { run(old); });
    std::thread b([&] { run(current); });
    a.join();
    b.join();

    EXPECT_EQ(old.controls, 0u);
    EXPECT_TRUE(old.posted.empty()) << "an old system offers no control to press";
    EXPECT_EQ(current.controls, 3u);
    const std::vector<std::string> onePress = {"goTo1", "createMemory", "scrollAfterCreateMemory", "goToLastPicOnMap",
                                               "goToLastRoute"};
    ASSERT_EQ(current.posted.size(), onePress.size() * rounds);
    for (std::size_t i = 0; i < current.posted.size(); ++i) EXPECT_EQ(current.posted[i], onePress[i % onePress.size()]);
    EXPECT_TRUE(old.faults.empty());
    EXPECT_TRUE(current.faults.empty());
}

}  // namespace
