// The command-line host on a bundle of its own: rounds, containers, selection and errors.
#include <gtest/gtest.h>

#include <iostream>
#include <sstream>
#include <string>
#include <vector>

#include "platform/foundation/Json.hpp"
#include "platform/foundation/NotificationCenter.hpp"
#include "platform/widgetkit/Describe.hpp"
#include "platform/widgetkit/WidgetBundle.hpp"
#include "tests/widgets/Fixtures.hpp"

namespace {

using namespace platform::widgetkit;
using platform::foundation::Date;
using platform::foundation::JsonObject;
using platform::foundation::JsonValue;
using fixtures::at;

// A widget that counts its timeline requests and notes the container each one saw.
struct CountingState {
    int requests = 0;
    std::string lastContainer = "(none)";
};

struct CountEntry {
    Date date;
    int requests;
};
JsonObject entryFields(const CountEntry& entry) { return {{"requests", platform::foundation::jsonInteger(entry.requests)}}; }

struct CountingProvider {
    using Entry = CountEntry;
    CountEntry placeholder(const TimelineProviderContext& c) const {
        return {Date{0}, c.states.state<CountingState>().snapshot().requests};
    }
    void getSnapshot(const TimelineProviderContext& c, const std::function<void(CountEntry)>& done) const {
        done(placeholder(c));
    }
    void getTimeline(const TimelineProviderContext& c, const std::function<void(Timeline<CountEntry>)>& done) const {
        const auto container = c.world.fileManager().containerURLForSecurityApplicationGroupIdentifier("group.test");
        const int requests = c.states.state<CountingState>().write([&](CountingState& state) {
            state.lastContainer = container ? container->filename().string() : "(none)";
            return ++state.requests;
        });
        done({{{Date{1000}, requests}}, TimelineReloadPolicy::after(Date{1000})});
    }
};

struct SilentProvider : CountingProvider {
    void getTimeline(const TimelineProviderContext&, const std::function<void(Timeline<CountEntry>)>&) const {}
};

struct TestIntent {
    static constexpr std::string_view typeName = "TestIntent";
    static constexpr bool openAppWhenRun = true;
    static std::string title() { return "Test"; }
    IntentResult perform(const IntentContext& context) const {
        context.notificationCenter.post("first");
        context.notificationCenter.post("second");
        return IntentResult::result();
    }
};

std::vector<BundleMember> testBundle(const SystemVersion& system) {
    return {
        StaticConfiguration("Counting", CountingProvider{}).stateDescription([](const WidgetStateStore& states) {
            const CountingState state = states.state<CountingState>().snapshot();
            return JsonObject{{"requests", platform::foundation::jsonInteger(state.requests)},
                              {"lastContainer", describe(state.lastContainer)}};
        }),
        StaticConfiguration("Silent", SilentProvider{}),
        LimitedAvailabilityWidget::ifAvailable(system, SystemVersion(18, 0), [] {
            return std::vector{StaticControlConfiguration("test.control", ControlWidgetButton{TestIntent{}, Label{"Go", "star"}})};
        }),
    };
}

struct Result {
    int status;
    std::string out, err;
};

Result host(std::vector<std::string> args) {
    args.insert(args.begin(), "roamlet-widgets");
    std::vector<char*> argv;
    for (auto& arg : args) argv.push_back(arg.data());
    std::ostringstream out, err;
    auto* oldOut = std::cout.rdbuf(out.rdbuf());
    auto* oldErr = std::cerr.rdbuf(err.rdbuf());
    const int status = runWidgetHost(testBundle, ExtensionInfo{"group.test", {}}, static_cast<int>(argv.size()), argv.data());
    std::cout.rdbuf(oldOut);
    std::cerr.rdbuf(oldErr);
    return {status, out.str(), err.str()};
}

JsonValue json(const Result& result) {
    auto parsed = platform::foundation::parseJson(result.out);
    if (!parsed) ADD_FAILURE() << "not JSON: " << result.out << result.err;
    return parsed.value_or(JsonValue{});
}

TEST(Host, RoundsPinTheirContainerAndShareState) {
    fixtures::TempFolder first, second;
    const Result result = host({"timeline", "--json", "--widget", "Counting", "--container", first.path().string(),
                                "--container", (second.path() / "missing").string(), "--container",
                                second.path().string()});
    ASSERT_EQ(result.status, 0) << result.err;
    using platform::foundation::writeJson;
    const JsonValue doc = json(result);
    ASSERT_TRUE(at(doc, {"rounds"}).array());
    ASSERT_EQ(at(doc, {"rounds"}).array()->size(), 3u);
    const std::string expectedContainers[] = {first.path().filename().string(), "(none)",
                                              second.path().filename().string()};
    for (std::size_t i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        const JsonValue& widget = at(doc, {"rounds", i, "widgets", 0});
        EXPECT_EQ(writeJson(at(widget, {"entries", 0, "requests"})), std::to_string(i + 1));
        EXPECT_EQ(writeJson(at(widget, {"entries", 0, "date"})), R"("1970-01-01T00:00:01.000Z")");
        EXPECT_EQ(writeJson(at(widget, {"state", "lastContainer"})), "\"" + expectedContainers[i] + "\"");
    }
    EXPECT_NE(result.err.find("missing does not exist"), std::string::npos) << result.err;
}

TEST(Host, AWidgetNamedTwiceIsAskedOncePerRound) {
    const Result result = host({"timeline", "--json", "--widget", "Counting", "--widget", "Counting"});
    ASSERT_EQ(result.status, 0) << result.err;
    const JsonValue doc = json(result);
    ASSERT_TRUE(at(doc, {"rounds", 0, "widgets"}).array());
    EXPECT_EQ(at(doc, {"rounds", 0, "widgets"}).array()->size(), 1u);
    EXPECT_EQ(platform::foundation::writeJson(at(doc, {"rounds", 0, "widgets", 0, "state", "requests"})), "1");
}

TEST(Host, EveryRunStartsAFreshExtensionProcess) {
    for (int run = 0; run < 2; ++run) {
        const JsonValue doc = json(host({"timeline", "--json", "--widget", "Counting"}));
        EXPECT_EQ(platform::foundation::writeJson(at(doc, {"rounds", 0, "widgets", 0, "state", "requests"})), "1");
    }
}

TEST(Host, ProviderThatNeverCompletesIsAnError) {
    const Result result = host({"timeline", "--json"});
    EXPECT_NE(result.status, 0);
    EXPECT_NE(result.err.find("Silent"), std::string::npos);
    const JsonValue doc = json(result);
    // The other widget still answered.
    EXPECT_EQ(platform::foundation::writeJson(at(doc, {"rounds", 0, "widgets", 0, "kind"})), R"("Counting")");
    ASSERT_TRUE(at(doc, {"rounds", 0, "widgets"}).array());
    EXPECT_EQ(at(doc, {"rounds", 0, "widgets"}).array()->size(), 1u);
}

TEST(Host, PressObservesEveryPostedName) {
    const Result result = host({"press", "test.control", "--json"});
    ASSERT_EQ(result.status, 0) << result.err;
    EXPECT_EQ(platform::foundation::writeJson(json(result)),
              R"({"control":"test.control","intent":"TestIntent","title":"Test","opensApp":true,"posted":["first","second"]})");
}

TEST(Host, CatalogueFollowsTheSystemVersion) {
    struct Case { const char* version; std::size_t controls; };
    for (const Case& c : {Case{"17.4", 0}, Case{"18.0", 1}, Case{"18.0.1", 1}}) {
        SCOPED_TRACE(c.version);
        const Result result = host({"catalogue", "--json", "--system-version", c.version});
        ASSERT_EQ(result.status, 0) << result.err;
        const JsonValue doc = json(result);
        const JsonValue& controls = at(doc, {"controls"});
        ASSERT_TRUE(controls.array());
        EXPECT_EQ(controls.array()->size(), c.controls);
    }
}

TEST(Host, ReadableFormsNameEveryWidget) {
    const Result timeline = host({"timeline", "--widget", "Counting"});
    EXPECT_NE(timeline.out.find("Counting"), std::string::npos);
    EXPECT_NE(timeline.out.find("requests"), std::string::npos);
    const Result catalogue = host({"catalogue"});
    EXPECT_NE(catalogue.out.find("Silent"), std::string::npos);
    EXPECT_NE(catalogue.out.find("test.control"), std::string::npos);
}

TEST(Host, BadArgumentsGiveAMessageAndAnExitStatus) {
    const std::vector<std::vector<std::string>> cases = {
        {}, {"timeline", "--widget", "Nope"}, {"timeline", "--request", "all"}, {"press", "nope"},
        {"press", "test.control", "--system-version", "17.4"}, {"catalogue", "--system-version", "18.a"},
    };
    for (const auto& args : cases) {
        SCOPED_TRACE(args.empty() ? "(nothing)" : args.back());
        const Result result = host(args);
        EXPECT_EQ(result.status, 2);
        EXPECT_FALSE(result.err.empty());
        EXPECT_TRUE(result.out.empty());
    }
}

}  // namespace
