// The widget host interface: names, versions, erased configurations and the availability gate.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "platform/foundation/Json.hpp"
#include "platform/imaging/Image.hpp"
#include "platform/toolkit/view/View.hpp"
#include "platform/widgetkit/Controls.hpp"
#include "platform/widgetkit/Describe.hpp"
#include "platform/widgetkit/StaticConfiguration.hpp"
#include "platform/widgetkit/SystemVersion.hpp"
#include "platform/widgetkit/WidgetBundle.hpp"
#include "platform/widgetkit/WidgetFamily.hpp"

namespace {

using namespace platform::widgetkit;
using platform::foundation::Date;
using platform::foundation::JsonObject;
using platform::foundation::JsonValue;
using platform::foundation::writeJson;

TEST(WidgetFamilyNames, RoundTripAndRejectOthers) {
    const std::vector<std::string> expected = {"systemSmall",          "systemMedium",    "systemLarge",
                                               "accessoryRectangular", "accessoryInline", "accessoryCircular"};
    ASSERT_EQ(allWidgetFamilies.size(), expected.size());
    for (std::size_t i = 0; i < expected.size(); ++i) {
        EXPECT_EQ(familyName(allWidgetFamilies[i]), expected[i]);
        EXPECT_EQ(familyNamed(expected[i]), allWidgetFamilies[i]);
    }
    for (const char* other : {"", "SystemSmall", "systemsmall", "systemExtraLarge", "systemSmall "}) {
        EXPECT_FALSE(familyNamed(other).has_value()) << other;
    }
}

TEST(SystemVersionParse, AcceptsDottedNumbersOnly) {
    struct Case { const char* text; std::optional<std::string> parsed; };
    const Case cases[] = {
        {"18.0", "18.0"}, {"17.4", "17.4"}, {"18", "18"}, {"18.0.1", "18.0.1"}, {"018.00", "18.0"},
        {"1.2.3.4", "1.2.3.4"}, {"", std::nullopt}, {"18.", std::nullopt}, {".18", std::nullopt},
        {"18..0", std::nullopt}, {"v18", std::nullopt}, {"18.x", std::nullopt}, {"-1", std::nullopt},
        {"18.0 ", std::nullopt}, {"1.2.3.4.5", std::nullopt}, {"9999999999", std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        const auto version = SystemVersion::parse(c.text);
        ASSERT_EQ(version.has_value(), c.parsed.has_value());
        if (version) {
            EXPECT_EQ(version->text(), *c.parsed);
        }
    }
}

TEST(SystemVersionOrder, ComparesComponentsAsNumbers) {
    struct Case { const char* lower; const char* higher; };
    const Case ordered[] = {{"17.4", "18.0"}, {"18.0", "18.0.1"}, {"9.9", "10.0"}, {"18.0.9", "18.1"}, {"17", "17.0.1"}};
    for (const Case& c : ordered) {
        SCOPED_TRACE(std::string(c.lower) + " < " + c.higher);
        EXPECT_LT(*SystemVersion::parse(c.lower), *SystemVersion::parse(c.higher));
        EXPECT_GT(*SystemVersion::parse(c.higher), *SystemVersion::parse(c.lower));
    }
    EXPECT_EQ(*SystemVersion::parse("18"), *SystemVersion::parse("18.0.0"));
    EXPECT_EQ(defaultSystemVersion().text(), "18.0");
}

struct NoopIntent {
    static constexpr std::string_view typeName = "NoopIntent";
    static constexpr bool openAppWhenRun = false;
    static std::string title() { return "t"; }
    IntentResult perform(const IntentContext&) const { return {}; }
};

TEST(LimitedAvailability, GroupIsEmptyBeforeItsVersion) {
    struct Case { const char* running; std::size_t controls; };
    const Case cases[] = {{"17.0", 0}, {"17.4", 0}, {"17.99", 0}, {"18", 1}, {"18.0", 1}, {"18.0.1", 1}, {"26.1", 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.running);
        int built = 0;
        auto member = LimitedAvailabilityWidget::ifAvailable(*SystemVersion::parse(c.running), SystemVersion(18, 0), [&] {
            ++built;
            return std::vector<StaticControlConfiguration>{
                StaticControlConfiguration("k", ControlWidgetButton{NoopIntent{}, Label{"t", "s"}})};
        });
        EXPECT_EQ(member.controls.size(), c.controls);
        EXPECT_EQ(built, static_cast<int>(c.controls));  // the group is not even built before its version
    }
}

// A provider that answers as told, to see what the erased configuration makes of it.
struct NoteEntry {
    Date date;
    std::string note;
};
JsonObject entryFields(const NoteEntry& entry) { return {{"note", describe(entry.note)}}; }

struct NoteProvider {
    using Entry = NoteEntry;
    int completions = 1;  ///< how often snapshot and timeline call their completion
    NoteEntry placeholder(const TimelineProviderContext& context) const {
        return {Date{1}, std::string(familyName(context.family))};
    }
    void getSnapshot(const TimelineProviderContext&, const std::function<void(NoteEntry)>& done) const {
        for (int i = 0; i < completions; ++i) done({Date{2}, "snapshot " + std::to_string(i)});
    }
    void getTimeline(const TimelineProviderContext&, const std::function<void(Timeline<NoteEntry>)>& done) const {
        for (int i = 0; i < completions; ++i) {
            done({{{Date{3}, "first " + std::to_string(i)}, {Date{4}, "second"}}, TimelineReloadPolicy::after(Date{5})});
        }
    }
};

TEST(WidgetConfiguration, ErasesRequestsIntoDatesAndFields) {
    WidgetConfiguration widget = StaticConfiguration("kind", NoteProvider{})
                                     .configurationDisplayName("Name")
                                     .description("Text")
                                     .supportedFamilies({WidgetFamily::systemLarge})
                                     .contentMarginsDisabled();
    EXPECT_EQ(widget.kind(), "kind");
    EXPECT_EQ(widget.displayName(), "Name");
    EXPECT_EQ(widget.description(), "Text");
    EXPECT_EQ(widget.supportedFamilies(), std::vector{WidgetFamily::systemLarge});
    EXPECT_TRUE(widget.contentMarginsDisabled());
    const World world;
    WidgetStateStore states;
    EXPECT_TRUE(widget.describeState(states).empty());

    auto placeholder = widget.request(TimelineRequest::placeholder, {world, states, WidgetFamily::accessoryInline});
    ASSERT_TRUE(placeholder);
    ASSERT_EQ(placeholder->entries.size(), 1u);
    EXPECT_EQ(placeholder->entries[0].date, Date{1});
    EXPECT_EQ(writeJson(JsonValue{placeholder->entries[0].fields}), R"({"note":"accessoryInline"})");
    EXPECT_FALSE(placeholder->reloadAfter);

    auto timeline = widget.request(TimelineRequest::timeline, {world, states});
    ASSERT_TRUE(timeline);
    ASSERT_EQ(timeline->entries.size(), 2u);
    EXPECT_EQ(timeline->entries[1].date, Date{4});
    EXPECT_EQ(timeline->reloadAfter, std::optional(Date{5}));
}

TEST(WidgetConfiguration, OnlyTheFirstCompletionCounts) {
    struct Case { int completions; std::optional<std::string> snapshotNote; };
    for (const Case& c : {Case{0, std::nullopt}, Case{1, "\"snapshot 0\""}, Case{3, "\"snapshot 0\""}}) {
        SCOPED_TRACE(c.completions);
        WidgetConfiguration widget = StaticConfiguration("kind", NoteProvider{c.completions});
        const World world;
        WidgetStateStore states;
        auto snapshot = widget.request(TimelineRequest::snapshot, {world, states});
        auto timeline = widget.request(TimelineRequest::timeline, {world, states});
        ASSERT_EQ(snapshot.has_value(), c.snapshotNote.has_value());
        ASSERT_EQ(timeline.has_value(), c.snapshotNote.has_value());
        if (!snapshot) continue;
        EXPECT_EQ(writeJson(JsonValue{snapshot->entries[0].fields}), "{\"note\":" + *c.snapshotNote + "}");
        EXPECT_EQ(timeline->entries.size(), 2u);
    }
}

TEST(WidgetConfiguration, ContentBuildsViewsOfItsOwnEntries) {
    using platform::toolkit::View;
    const World world;
    WidgetStateStore states;
    WidgetConfiguration bare = StaticConfiguration("kind", NoteProvider{});
    auto entry = bare.request(TimelineRequest::placeholder, {world, states})->entries[0];
    EXPECT_FALSE(bare.hasContent());
    EXPECT_FALSE(bare.content(entry, {WidgetFamily::systemSmall, states}));

    WidgetConfiguration drawn =
        StaticConfiguration("kind", NoteProvider{}, [](const NoteEntry& e, const EnvironmentValues& environment) {
            return platform::toolkit::text(
                platform::toolkit::verbatim(e.note + " in " + std::string(familyName(environment.widgetFamily))));
        });
    auto view = drawn.content(entry, {WidgetFamily::systemMedium, states});
    ASSERT_TRUE(view);
    EXPECT_NE(platform::toolkit::describe(*view).find("systemSmall in systemMedium"), std::string::npos);

    ErasedEntry foreign{Date{}, {}, std::string("not a note entry")};
    EXPECT_FALSE(drawn.content(foreign, {WidgetFamily::systemSmall, states}));
}

TEST(WidgetStateStore, EachStoreMakesItsOwnStateOnFirstUse) {
    struct Counter {
        int value = 7;
    };
    WidgetStateStore first, second;
    first.state<Counter>().write([](Counter& c) { c.value = 1; });
    EXPECT_EQ(&first.state<Counter>(), &first.state<Counter>());
    EXPECT_EQ(first.state<Counter>().snapshot().value, 1);
    EXPECT_EQ(second.state<Counter>().snapshot().value, 7) << "a second process starts from the initial values";
}

TEST(Describe, ImagesAndPairs) {
    EXPECT_EQ(writeJson(describe(platform::imaging::Image())), R"({"width":0,"height":0})");
    EXPECT_EQ(writeJson(describe(std::vector<std::pair<std::string, std::string>>{{"France", "fr"}})), R"([["France","fr"]])");
    EXPECT_EQ(writeJson(describe(Date{1'797'854'400'123})), R"("2026-12-21T12:00:00.123Z")");
}

}  // namespace
