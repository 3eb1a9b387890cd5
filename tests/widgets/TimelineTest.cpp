// The five timelines through one harness: each case writes container files for one or more
// requests in the same process, then checks the state and the last entry the widget delivered.
#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <thread>
#include <optional>
#include <string>
#include <vector>

#include "platform/foundation/Date.hpp"
#include "platform/foundation/Json.hpp"
#include "platform/widgetkit/StaticConfiguration.hpp"
#include "platform/widgetkit/WidgetState.hpp"
#include "tests/widgets/Fixtures.hpp"
#include "widgets/countries/Timeline.hpp"
#include "widgets/highlights/Timeline.hpp"
#include "widgets/memories/Timeline.hpp"
#include "widgets/usmap/Timeline.hpp"
#include "widgets/worldmap/Timeline.hpp"

namespace {

using fixtures::Files;
using fixtures::jsonList;
using fixtures::png1x1;
using fixtures::png2x1;
using fixtures::png3x2;
using platform::foundation::Date;
using platform::foundation::JsonObject;
using platform::foundation::JsonValue;
using platform::foundation::FileManager;
using platform::widgetkit::StaticConfiguration;
using platform::widgetkit::TimelineRequest;
using platform::widgetkit::WidgetConfiguration;
using platform::widgetkit::WidgetState;
using platform::widgetkit::WidgetStateStore;
using platform::widgetkit::World;

enum class Widget { Highlights, Countries, WorldMap, Memories, UsMap };

struct Subject {
    WidgetConfiguration configuration;
    int refreshSeconds;
};

template <class State, class Provider>
Subject subject(int refreshSeconds) {
    auto configuration = StaticConfiguration("under test", Provider()).stateDescription([](const WidgetStateStore& states) {
        return states.state<State>().read([](const State& s) { return widgets::describeState(s); });
    });
    return {std::move(configuration), refreshSeconds};
}

Subject makeSubject(Widget widget) {
    switch (widget) {
        case Widget::Highlights:
            return subject<widgets::HighlightsState, widgets::Provider>(30);
        case Widget::Countries:
            return subject<widgets::CountriesState, widgets::Provider2>(5);
        case Widget::WorldMap:
            return subject<widgets::WorldMapState, widgets::Provider3>(5);
        case Widget::Memories:
            return subject<widgets::MemoriesState, widgets::Provider4>(5);
        case Widget::UsMap:
            return subject<widgets::UsMapState, widgets::Provider5>(5);
    }
    throw std::logic_error("unknown widget");
}

/// A world whose app group has `container` (nothing: no container), with the given effects.
World worldWith(std::optional<std::filesystem::path> container, const platform::foundation::Clock& clock,
                platform::foundation::Console& console, platform::foundation::RandomSource& random) {
    World world;
    world.fileManager(FileManager(std::string(data::appGroupIdentifier), std::move(container)))
        .clock(clock)
        .console(console)
        .random(random);
    return world;
}

/// One expected value: a name and its JSON text.
using Expected = std::vector<std::pair<std::string, std::string>>;

struct Case {
    std::string_view name;
    Widget widget;
    std::vector<std::optional<Files>> rounds;  ///< one request each; nothing: no container
    Expected state;                            ///< after the last request
    Expected entry = {};                       ///< fields of the last request's entry
    std::size_t consoleLines = 0;              ///< "error decoding data" lines over all requests
    std::vector<std::uint64_t> randomWords = {};
};

const std::string notUtf8 = "caf\xC3\x28";
const std::string wrongShapeObject = R"({"a": "b"})";
const std::string notJson = "[\"unterminated";

const Case cases[] = {
    // Travel Highlights
    {"highlights: fresh process without container", Widget::Highlights, {std::nullopt},
     {{"loadedTitle", R"("")"}, {"visitedCountries", "[]"}, {"countriesCountText", R"("spain")"},
      {"continentsCountText", R"("")"}, {"countriesListText", R"("")"}},
     {{"title", R"("")"}, {"countries", "[]"}, {"continents", "[]"}}},
    {"highlights: empty countries list keeps the list phrase", Widget::Highlights, {Files{{"data2.txt", "[]"}}},
     {{"visitedCountries", "[]"}, {"countriesCountText", R"("0 countries")"}, {"countriesListText", R"("")"}}},
    {"highlights: one country and one continent", Widget::Highlights,
     {Files{{"data2.txt", jsonList({"peru"})}, {"data3.txt", jsonList({"Europe"})}}},
     {{"countriesCountText", R"("1 country")"}, {"countriesListText", R"("peru")"},
      {"continentsCountText", R"("1 continent")"}, {"continentsListText", R"("Europe")"}}},
    {"highlights: two countries sort in the phrase only", Widget::Highlights,
     {Files{{"data1.txt", "Trips\n"}, {"data2.txt", jsonList({"zambia", "Austria"})}}},
     {{"loadedTitle", R"("Trips\n")"}, {"visitedCountries", R"(["zambia","Austria"])"},
      {"countriesCountText", R"("2 countries")"}, {"countriesListText", R"("Austria, and zambia")"}},
     {{"title", R"("Trips\n")"}, {"countries", R"(["zambia","Austria"])"}}},
    {"highlights: continents of the wrong shape keep the new countries", Widget::Highlights,
     {Files{{"data2.txt", jsonList({"Peru", "Chile", "argentina"})}, {"data3.txt", wrongShapeObject}}},
     {{"countriesListText", R"("argentina, Chile, and Peru")"}, {"visitedContinents", "[]"},
      {"continentsCountText", R"("")"}}},
    {"highlights: countries of the wrong shape stop before continents", Widget::Highlights,
     {Files{{"data1.txt", "T"}, {"data2.txt", R"(["Peru", 1])"}, {"data3.txt", jsonList({"Asia"})}}},
     {{"loadedTitle", R"("T")"}, {"countriesCountText", R"("spain")"}, {"visitedContinents", "[]"}}},
    {"highlights: countries not JSON, continents still read", Widget::Highlights,
     {Files{{"data2.txt", notJson}, {"data3.txt", jsonList({"Asia", "Africa"})}}},
     {{"countriesCountText", R"("spain")"}, {"continentsCountText", R"("2 continents")"},
      {"continentsListText", R"("Africa, and Asia")"}},
     {},
     1},
    {"highlights: a bare string is a parse failure", Widget::Highlights, {Files{{"data2.txt", R"("Peru")"}}},
     {{"countriesCountText", R"("spain")"}}, {}, 1},
    {"highlights: second request keeps what the first stored", Widget::Highlights,
     {Files{{"data1.txt", "A"}, {"data2.txt", jsonList({"Peru", "Chile"})}}, Files{{"data2.txt", "[]"}}, std::nullopt},
     {{"loadedTitle", R"("A")"}, {"visitedCountries", "[]"}, {"countriesCountText", R"("0 countries")"},
      {"countriesListText", R"("Chile, and Peru")"}},
     {{"title", R"("A")"}}},
    {"highlights: title not UTF-8 becomes empty", Widget::Highlights,
     {Files{{"data1.txt", "Before"}}, Files{{"data1.txt", notUtf8}}}, {{"loadedTitle", R"("")"}}},

    // Visited Countries
    {"countries: fresh process without files", Widget::Countries, {Files{}},
     {{"selectedCountry", R"("spain")"}, {"selectedFlag", "[]"}, {"countriesPairs", "[]"}},
     {{"title", R"("")"}, {"sortedCountries", "[]"}, {"sortedCountries2", "[]"}, {"currentCountry", R"("spain")"},
      {"currentFlagImage", R"("")"}}},
    {"countries: name, flag name and flag come from one index", Widget::Countries,
     {Files{{"data4.txt", R"([{"key":"France","value":"fr"},{"key":"Japan","value":"jp"}])"},
            {"data6.txt", jsonList({png1x1, png2x1})}}},
     {{"selectedCountry", R"("Japan")"}, {"selectedFlagName", R"("jp")"},
      {"selectedFlag", R"([{"width":2,"height":1}])"}, {"countriesPairs", R"([["France","fr"],["Japan","jp"]])"},
      {"countriesPairs2", "[]"}},
     {{"sortedCountries", R"([["France","fr"],["Japan","jp"]])"}, {"sortedCountries2", "[]"},
      {"currentCountry", R"("Japan")"}, {"currentFlagImage", R"("jp")"}},
     0,
     {1}},
    {"countries: only as many countries as flags take part", Widget::Countries,
     {Files{{"data4.txt", R"([{"key":"A","value":"a"},{"key":"B","value":"b"},{"key":"C","value":"c"}])"},
            {"data6.txt", jsonList({png1x1, png2x1})}}},
     {{"selectedCountry", R"("A")"}, {"selectedFlag", R"([{"width":1,"height":1}])"}},
     {},
     0,
     {2}},  // 2 would pick the third country if all three took part
    {"countries: an empty pair list keeps the selection", Widget::Countries,
     {Files{{"data4.txt", R"([{"key":"Peru","value":"pe"}])"}, {"data6.txt", jsonList({png3x2})}},
      Files{{"data4.txt", "[]"}, {"data6.txt", jsonList({png1x1})}}},
     {{"countriesPairs", "[]"}, {"countriesFlags", R"([{"width":1,"height":1}])"}, {"selectedCountry", R"("Peru")"},
      {"selectedFlag", R"([{"width":3,"height":2}])"}}},
    {"countries: without pairs the flags are not read", Widget::Countries,
     {Files{{"data2.txt", jsonList({"Peru"})}, {"data6.txt", jsonList({png1x1})}}},
     {{"countriesNames", R"(["Peru"])"}, {"countriesFlags", "[]"}, {"selectedCountry", R"("spain")"}}},
    {"countries: flags of the wrong shape keep the earlier flags", Widget::Countries,
     {Files{{"data4.txt", R"([{"key":"Peru","value":"pe"}])"}, {"data6.txt", jsonList({png3x2})}},
      Files{{"data4.txt", R"([{"key":"Chad","value":"td"}])"}, {"data6.txt", wrongShapeObject}}},
     {{"countriesPairs", R"([["Chad","td"]])"}, {"countriesFlags", R"([{"width":3,"height":2}])"},
      {"selectedCountry", R"("Peru")"}}},
    {"countries: names of the wrong shape stop before the pairs", Widget::Countries,
     {Files{{"data1.txt", "T"}, {"data2.txt", wrongShapeObject}, {"data4.txt", R"([{"key":"Peru","value":"pe"}])"},
            {"data6.txt", jsonList({png1x1})}}},
     {{"countriesTitle", R"("T")"}, {"countriesPairs", "[]"}, {"selectedCountry", R"("spain")"}}},
    {"countries: a flag that does not decode is picked as an empty image", Widget::Countries,
     {Files{{"data4.txt", R"([{"key":"Peru","value":"pe"},{"key":"Chad","value":"td"}])"},
            {"data6.txt", jsonList({png1x1, "not base64!"})}}},
     {{"countriesFlags", R"([{"width":1,"height":1},{"width":0,"height":0}])"}, {"selectedCountry", R"("Chad")"},
      {"selectedFlag", R"([{"width":0,"height":0}])"}},
     {},
     0,
     {1}},
    {"countries: pairs not JSON skip the flags", Widget::Countries,
     {Files{{"data4.txt", notJson}, {"data6.txt", jsonList({png1x1})}}},
     {{"countriesPairs", "[]"}, {"countriesFlags", "[]"}},
     {},
     1},

    // World Scratch Map
    {"worldmap: no container", Widget::WorldMap, {std::nullopt},
     {{"worldMapTitle", R"("")"}, {"worldMapCountriesText", R"("spain")"}, {"worldMapContinentsText", R"("")"},
      {"worldMapImage", R"({"width":0,"height":0})"}},
     {{"title", R"("")"}}},
    {"worldmap: one country, seven continents, a map", Widget::WorldMap,
     {Files{{"data1.txt", "Map"},
            {"data2.txt", jsonList({"Peru"})},
            {"data3.txt", jsonList({"a", "b", "c", "d", "e", "f", "g"})},
            {"data5.txt", "not read at all"},
            {"data7.txt", jsonList({png3x2, png1x1})}}},
     {{"worldMapCountriesText", R"("1 country")"}, {"worldMapContinentsText", R"("7 continents")"},
      {"worldMapImage", R"({"width":3,"height":2})"}},
     {{"title", R"("Map")"}}},
    {"worldmap: empty and twelve-name lists", Widget::WorldMap,
     {Files{{"data2.txt", "[]"}, {"data3.txt", jsonList({"Asia"})}},
      Files{{"data2.txt", jsonList({"1", "2", "3", "4", "5", "6", "7", "8", "9", "10", "11", "12"})}}},
     {{"worldMapCountriesText", R"("12 countries")"}, {"worldMapContinentsText", R"("1 continent")"}}},
    {"worldmap: countries of the wrong shape stop the request", Widget::WorldMap,
     {Files{{"data1.txt", "Kept"}, {"data2.txt", wrongShapeObject}, {"data3.txt", jsonList({"Asia"})},
            {"data7.txt", jsonList({png1x1})}}},
     {{"worldMapTitle", R"("Kept")"}, {"worldMapCountriesText", R"("spain")"}, {"worldMapContinents", "[]"},
      {"worldMapImage", R"({"width":0,"height":0})"}},
     {{"title", R"("Kept")"}}},
    {"worldmap: continents of the wrong shape skip the map", Widget::WorldMap,
     {Files{{"data3.txt", R"([["Asia"]])"}, {"data7.txt", jsonList({png1x1})}}},
     {{"worldMapContinentsText", R"("")"}, {"worldMapImage", R"({"width":0,"height":0})"}}},
    {"worldmap: countries not JSON, the rest still read", Widget::WorldMap,
     {Files{{"data2.txt", jsonList({"Peru"})}}, Files{{"data2.txt", notJson}, {"data3.txt", jsonList({"Asia"})},
                                                    {"data7.txt", jsonList({png1x1})}}},
     {{"worldMapCountries", R"(["Peru"])"}, {"worldMapCountriesText", R"("1 country")"},
      {"worldMapContinentsText", R"("1 continent")"}, {"worldMapImage", R"({"width":1,"height":1})"}},
     {},
     1},
    {"worldmap: only the first map string counts", Widget::WorldMap,
     {Files{{"data7.txt", jsonList({png3x2})}}, Files{{"data7.txt", jsonList({"", png1x1})}},
      Files{{"data7.txt", "[]"}}},
     {{"worldMapImage", R"({"width":3,"height":2})"}}},
    {"worldmap: title not UTF-8 becomes empty", Widget::WorldMap, {Files{{"data1.txt", notUtf8}}},
     {{"worldMapTitle", R"("")"}}},

    // Memories
    {"memories: fresh process without files", Widget::Memories, {Files{}},
     {{"memoryTitle", R"("")"}, {"memoryText", R"("")"}, {"memoryPhoto1", R"({"width":0,"height":0})"},
      {"memoryPhoto2", R"({"width":0,"height":0})"}, {"memoryPhoto3", R"({"width":0,"height":0})"}},
     {{"title", R"("")"}, {"text", R"("")"}}},
    {"memories: only the first string of a photo file counts", Widget::Memories,
     {Files{{"data8.txt", "Lisbon"}, {"data9.txt", "Trams\n"}, {"data10.txt", jsonList({png1x1, png3x2})}}},
     {{"memoryPhoto1", R"({"width":1,"height":1})"}},
     {{"title", R"("Lisbon")"}, {"text", R"("Trams\n")"}}},
    {"memories: an empty photo list or a bad string keeps the photo", Widget::Memories,
     {Files{{"data10.txt", jsonList({png2x1})}, {"data11.txt", jsonList({png2x1})}},
      Files{{"data10.txt", "[]"}, {"data11.txt", jsonList({"@@@@"})}}},
     {{"memoryPhoto1", R"({"width":2,"height":1})"}, {"memoryPhoto2", R"({"width":2,"height":1})"}}},
    {"memories: a missing middle photo keeps its value", Widget::Memories,
     {Files{{"data10.txt", jsonList({png1x1})}, {"data12.txt", jsonList({png3x2})}}},
     {{"memoryPhoto1", R"({"width":1,"height":1})"}, {"memoryPhoto2", R"({"width":0,"height":0})"},
      {"memoryPhoto3", R"({"width":3,"height":2})"}}},
    {"memories: text not UTF-8 replaces earlier text", Widget::Memories,
     {Files{{"data9.txt", "Before"}}, Files{{"data9.txt", notUtf8}}}, {{"memoryText", R"("")"}},
     {{"text", R"("")"}}},
    {"memories: last photo not JSON", Widget::Memories, {Files{{"data12.txt", "photo"}}},
     {{"memoryPhoto3", R"({"width":0,"height":0})"}}, {}, 1},
    {"memories: a deleted photo file keeps the earlier photo", Widget::Memories,
     {Files{{"data11.txt", jsonList({png3x2})}}, Files{}}, {{"memoryPhoto2", R"({"width":3,"height":2})"}}},
    {"memories: first photo of the wrong shape stops the request", Widget::Memories,
     {Files{{"data8.txt", "T"}, {"data9.txt", "X"}, {"data10.txt", wrongShapeObject},
            {"data11.txt", jsonList({png1x1})}, {"data12.txt", jsonList({png1x1})}}},
     {{"memoryTitle", R"("T")"}, {"memoryPhoto2", R"({"width":0,"height":0})"},
      {"memoryPhoto3", R"({"width":0,"height":0})"}},
     {{"title", R"("T")"}, {"text", R"("X")"}}},
    {"memories: photos not JSON are told in order, none after one of the wrong shape", Widget::Memories,
     {Files{{"data10.txt", notJson}, {"data11.txt", notJson}, {"data12.txt", jsonList({png1x1})}},
      Files{{"data10.txt", notJson}, {"data11.txt", wrongShapeObject}, {"data12.txt", notJson}}},
     {{"memoryPhoto3", R"({"width":1,"height":1})"}},
     {},
     3},

    // US Scratch Map
    {"usmap: no container", Widget::UsMap, {std::nullopt},
     {{"usMapTitle", R"("")"}, {"usMapStatesText", R"("")"}, {"usMapImage", R"({"width":0,"height":0})"}},
     {{"title", R"("")"}}},
    {"usmap: one state, then none", Widget::UsMap,
     {Files{{"data13.txt", jsonList({"Ohio"})}}, Files{{"data13.txt", "[]"}}},
     {{"usMapStates", "[]"}, {"usMapStatesText", R"("0 states")"}}},
    {"usmap: one state", Widget::UsMap, {Files{{"data13.txt", jsonList({"Ohio"})}}},
     {{"usMapStatesText", R"("1 state")"}}},
    {"usmap: states of the wrong shape skip the map", Widget::UsMap,
     {Files{{"data1.txt", "US"}, {"data13.txt", wrongShapeObject}, {"data14.txt", jsonList({png1x1})}}},
     {{"usMapTitle", R"("US")"}, {"usMapStatesText", R"("")"}, {"usMapImage", R"({"width":0,"height":0})"}},
     {{"title", R"("US")"}}},
    {"usmap: states not JSON, the map still read", Widget::UsMap,
     {Files{{"data13.txt", notJson}, {"data14.txt", jsonList({"", png1x1})}},
      Files{{"data14.txt", jsonList({png2x1})}}},
     {{"usMapStatesText", R"("")"}, {"usMapImage", R"({"width":2,"height":1})"}},
     {},
     1},
    {"usmap: the world files change nothing", Widget::UsMap,
     {Files{{"data2.txt", jsonList({"Peru"})}, {"data3.txt", jsonList({"Asia"})}, {"data7.txt", jsonList({png1x1})}}},
     {{"usMapStates", "[]"}, {"usMapStatesText", R"("")"}, {"usMapImage", R"({"width":0,"height":0})"}}},
};

std::string canonical(const std::string& jsonText) {
    auto parsed = platform::foundation::parseJson("[" + jsonText + "]");
    if (!parsed) return "<invalid expectation: " + jsonText + ">";
    return platform::foundation::writeJson(parsed->array()->front());
}

void expectMembers(const JsonObject& actual, const Expected& expected, std::string_view what) {
    for (const auto& [name, json] : expected) {
        auto found = std::find_if(actual.begin(), actual.end(), [&key = name](const auto& member) { return member.first == key; });
        if (found == actual.end()) {
            ADD_FAILURE() << what << " has no value named " << name;
            continue;
        }
        EXPECT_EQ(platform::foundation::writeJson(found->second), canonical(json)) << what << " " << name;
    }
}

const Date requestTime{1'797'854'400'000};  // 2026-12-21T12:00:00Z

TEST(Timelines, Cases) {
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        platform::foundation::FixedClock clock(requestTime);
        fixtures::RecordingConsole console;
        fixtures::ReplayRandom random(c.randomWords);
        Subject s = makeSubject(c.widget);
        WidgetStateStore states;
        fixtures::TempFolder folder;

        std::optional<platform::widgetkit::TimelineReply> reply;
        for (const auto& files : c.rounds) {
            folder.clear();
            if (files) folder.write(*files);
            const World world = worldWith(files ? std::optional(folder.path()) : std::nullopt, clock, console, random);
            reply = s.configuration.request(TimelineRequest::timeline, {world, states});
            ASSERT_TRUE(reply.has_value());
            clock.advance(std::chrono::seconds(1));
        }

        // Exactly one entry, dated at the refresh date, which is also the reload date.
        const Date lastRequest{clock.now().millisecondsSince1970 - 1000};
        const Date refresh{lastRequest.millisecondsSince1970 + s.refreshSeconds * 1000};
        ASSERT_EQ(reply->entries.size(), 1u);
        EXPECT_EQ(reply->entries[0].date, refresh);
        EXPECT_EQ(reply->reloadAfter, std::optional(refresh));

        expectMembers(s.configuration.describeState(states), c.state, "state");
        expectMembers(reply->entries[0].fields, c.entry, "entry");
        EXPECT_EQ(console.lines().size(), c.consoleLines);
        for (const auto& line : console.lines()) EXPECT_EQ(line, "error decoding data");
    }
}

// Placeholder and snapshot show the state as it is, dated now, and never look at the files.
TEST(Timelines, PlaceholderAndSnapshotReadNoFile) {
    for (Widget widget : {Widget::Highlights, Widget::Countries, Widget::WorldMap, Widget::Memories, Widget::UsMap}) {
        SCOPED_TRACE(static_cast<int>(widget));
        platform::foundation::FixedClock clock(requestTime);
        fixtures::RecordingConsole console;
        fixtures::ReplayRandom random;
        Subject s = makeSubject(widget);
        WidgetStateStore states;
        fixtures::TempFolder folder;
        folder.write({{"data1.txt", "Title"}, {"data8.txt", "Title"}, {"data2.txt", "{"}, {"data13.txt", "{"}});
        const World world = worldWith(folder.path(), clock, console, random);
        const std::string before = platform::foundation::writeJson(JsonValue{s.configuration.describeState(states)});

        for (TimelineRequest request : {TimelineRequest::placeholder, TimelineRequest::snapshot}) {
            auto reply = s.configuration.request(request, {world, states});
            ASSERT_TRUE(reply.has_value());
            ASSERT_EQ(reply->entries.size(), 1u);
            EXPECT_EQ(reply->entries[0].date, requestTime);
            EXPECT_FALSE(reply->reloadAfter.has_value());
            expectMembers(reply->entries[0].fields, {{"title", R"("")"}}, "entry");
        }
        EXPECT_EQ(platform::foundation::writeJson(JsonValue{s.configuration.describeState(states)}), before);
        EXPECT_TRUE(console.lines().empty());
    }
}

// After a timeline request, the placeholder carries what that request stored.
TEST(Timelines, PlaceholderFollowsStoredState) {
    platform::foundation::FixedClock clock(requestTime);
    fixtures::RecordingConsole console;
    fixtures::ReplayRandom random;
    WidgetStateStore states;
    const widgets::Provider provider;
    fixtures::TempFolder folder;
    folder.write({{"data1.txt", "Title"}, {"data2.txt", jsonList({"Peru"})}});
    const World world = worldWith(folder.path(), clock, console, random);

    provider.getTimeline({world, states}, [](auto) {});
    const widgets::SimpleEntry entry = provider.placeholder({world, states});
    EXPECT_EQ(entry.date, requestTime);
    EXPECT_EQ(entry.title, "Title");
    EXPECT_EQ(entry.countries, std::vector<std::string>{"Peru"});
}

}  // namespace

namespace {

// A view that reads the state while a request stores into it sees either the values before the
// request or after it, never a list with the count phrase of another.
TEST(Timelines, ReadersNeverSeeHalfAStoredRequest) {
    fixtures::RecordingConsole console;
    WidgetStateStore states;
    WidgetState<widgets::HighlightsState>& state = states.state<widgets::HighlightsState>();
    const widgets::Provider provider;
    fixtures::TempFolder one, two;
    one.write("data2.txt", jsonList({"Peru"}));
    two.write("data2.txt", jsonList({"Chile", "Chad"}));

    std::atomic<bool> done = false;
    int torn = 0, reads = 0;
    std::thread reader([&] {
        while (!done) {
            state.read([&](const widgets::HighlightsState& s) {
                const bool consistent = (s.visitedCountries.empty() && s.countriesCountText == "spain") ||
                                        (s.visitedCountries.size() == 1 && s.countriesCountText == "1 country") ||
                                        (s.visitedCountries.size() == 2 && s.countriesCountText == "2 countries");
                torn += !consistent;
                ++reads;
            });
        }
    });
    for (int i = 0; i < 200; ++i) {
        World world;
        world.console(console).fileManager(FileManager(std::string(data::appGroupIdentifier), i % 2 ? two.path() : one.path()));
        provider.getTimeline({world, states}, [](const auto&) {});
    }
    done = true;
    reader.join();
    EXPECT_EQ(torn, 0) << "of " << reads << " reads";
}

}  // namespace
