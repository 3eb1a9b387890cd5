// Every layout of every widget: its tree for one filled state, the texts a fresh process shows,
// where it links, and that the entry views draw the widget's state rather than the entry.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "tests/views/Fixtures.hpp"
#include "tests/views/TreeQueries.hpp"
#include "widgets/countries/Views.hpp"
#include "widgets/highlights/Views.hpp"
#include "widgets/memories/Views.hpp"
#include "widgets/usmap/Views.hpp"
#include "widgets/worldmap/Views.hpp"

namespace {

using namespace views_test;
using platform::widgetkit::WidgetFamily;

struct Layout {
    std::string name;
    std::function<View()> filled;  ///< drawn from the widget's fixture state
    std::function<View()> fresh;   ///< drawn from the state a new process starts with
};

const std::vector<Layout>& layouts() {
    using namespace widgets;
    static const std::vector<Layout> all = {
        {"highlights-systemSmall", [] { return highlightsSmallLayout(highlightsFixture()); },
         [] { return highlightsSmallLayout({}); }},
        {"highlights-systemMedium", [] { return highlightsMediumLayout(highlightsFixture()); },
         [] { return highlightsMediumLayout({}); }},
        {"highlights-systemLarge", [] { return highlightsLargeLayout(highlightsFixture()); },
         [] { return highlightsLargeLayout({}); }},
        {"highlights-accessoryRectangular", [] { return highlightsRectangularLayout(highlightsFixture()); },
         [] { return highlightsRectangularLayout({}); }},
        {"highlights-accessoryInline", [] { return highlightsInlineLayout(highlightsFixture()); },
         [] { return highlightsInlineLayout({}); }},
        {"highlights-accessoryCircular", [] { return highlightsCircularLayout(highlightsFixture()); },
         [] { return highlightsCircularLayout({}); }},
        {"memories-systemSmall", [] { return memoriesSmallLayout(memoriesFixture()); },
         [] { return memoriesSmallLayout({}); }},
        {"memories-systemMedium", [] { return memoriesMediumLayout(memoriesFixture()); },
         [] { return memoriesMediumLayout({}); }},
        {"memories-systemLarge", [] { return memoriesLargeLayout(memoriesFixture()); },
         [] { return memoriesLargeLayout({}); }},
        {"countries-systemSmall", [] { return countriesView(countriesFixture()); }, [] { return countriesView({}); }},
        {"worldmap-systemLarge", [] { return worldMapView(worldMapFixture()); }, [] { return worldMapView({}); }},
        {"usmap-systemLarge", [] { return usMapView(usMapFixture()); }, [] { return usMapView({}); }},
    };
    return all;
}

const Layout& layoutNamed(const std::string& name) {
    for (const Layout& l : layouts())
        if (l.name == name) return l;
    throw std::invalid_argument(name);
}

TEST(Layouts, MatchTheirExpectedTrees) {
    for (const Layout& layout : layouts()) {
        SCOPED_TRACE(layout.name);
        const std::string actual = describe(layout.filled());
        EXPECT_EQ(actual, expectedDescription(layout.name, actual));
    }
}

// What a new process shows before any timeline request: the initial phrases and 0 percent.
TEST(Layouts, ShowTheInitialStateOfAFreshProcess) {
    struct Case {
        std::string layout;
        std::vector<std::string> texts;
    };
    const std::vector<Case> cases = {
        {"highlights-systemSmall", {"Travels", "", "spain", "0% seen"}},
        {"highlights-systemMedium", {"Travel Highlights", "0%", ", spain", "", ""}},
        {"highlights-systemLarge", {"Travel Highlights", ", spain", "", "", "0% of the world seen"}},
        {"highlights-accessoryRectangular", {"0% seen", "", "spain"}},
        {"highlights-accessoryInline", {"0%"}},
        {"highlights-accessoryCircular", {"0%"}},
        {"memories-systemSmall", {}},
        {"memories-systemMedium", {"", ""}},
        {"memories-systemLarge", {"", ""}},
        {"countries-systemSmall", {"Visited", "spain", "Memories"}},
        {"worldmap-systemLarge", {"Scratch Map", ", spain", "0% of the world seen"}},
        {"usmap-systemLarge", {"Scratch Map", "", "0% of the US seen"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.layout);
        EXPECT_EQ(shownTexts(layoutNamed(c.layout).fresh()), c.texts);
    }
}

TEST(Layouts, LinkOnlyFromTheirBadgeButtonOrPhotos) {
    struct Case {
        std::string layout;
        std::vector<std::string> links;
    };
    const std::vector<Case> cases = {
        {"highlights-systemSmall", {"roamlet://highlights"}},
        {"highlights-systemMedium", {}},
        {"highlights-systemLarge", {"roamlet://highlights"}},
        {"highlights-accessoryRectangular", {}},
        {"highlights-accessoryInline", {}},
        {"highlights-accessoryCircular", {}},
        {"memories-systemSmall", {"roamlet://memories"}},
        {"memories-systemMedium", {"roamlet://memories"}},
        {"memories-systemLarge", {"roamlet://memories"}},
        {"countries-systemSmall", {"roamlet://United-Kingdom"}},
        {"worldmap-systemLarge", {"roamlet://highlights"}},
        {"usmap-systemLarge", {"roamlet://highlights"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.layout);
        EXPECT_EQ(linkDestinations(layoutNamed(c.layout).filled()), c.links);
        // A fresh process links the same way, "spain" standing for the picked country.
        std::vector<std::string> fresh = c.links;
        if (c.layout == "countries-systemSmall") fresh = {"roamlet://spain"};
        EXPECT_EQ(linkDestinations(layoutNamed(c.layout).fresh()), fresh);
    }
}

TEST(Layouts, ShowPercentagesOfTheStateCounts) {
    widgets::HighlightsState one;
    one.visitedCountries = {"Peru"};
    widgets::UsMapState states;
    states.usMapStates = std::vector<std::string>(58, "Ohio");
    widgets::WorldMapState world;
    world.worldMapCountries = std::vector<std::string>(250, "Peru");

    EXPECT_EQ(shownTexts(widgets::highlightsSmallLayout(one)).back(), "0% seen");
    EXPECT_EQ(shownTexts(widgets::usMapView(states)).back(), "115% of the US seen");
    EXPECT_EQ(shownTexts(widgets::worldMapView(world)).back(), "126% of the world seen");

    // One country: the text truncates to 0 while the gauge stands just off its start.
    const View circular = widgets::highlightsCircularLayout(one);
    EXPECT_EQ(shownTexts(circular), std::vector<std::string>{"0%"});
    const auto gauges = primitivesOf<Gauge>(circular);
    ASSERT_EQ(gauges.size(), 1u);
    EXPECT_DOUBLE_EQ(gauges[0].value, 0.005076142131979695);
    EXPECT_EQ(gauges[0].lowerBound, 0);
    EXPECT_EQ(gauges[0].upperBound, 1);
}

TEST(Layouts, ShowTheShortNameButLinkTheFullOne) {
    widgets::CountriesState state;
    state.selectedCountry = "United Arab Emirates";
    const View view = widgets::countriesView(state);
    EXPECT_EQ(shownTexts(view), (std::vector<std::string>{"Visited", "UAE", "Memories"}));
    EXPECT_EQ(linkDestinations(view), std::vector<std::string>{"roamlet://United-Arab-Emirates"});

    // No flag picked yet: the flag's place holds the empty picture.
    std::vector<bool> pictures;
    for (const Image& i : primitivesOf<Image>(view))
        if (const auto* picture = std::get_if<platform::imaging::Image>(&i.source)) pictures.push_back(picture->empty());
    EXPECT_EQ(pictures, std::vector<bool>{true});
}

TEST(Dispatch, PicksTheLayoutForEachFamily) {
    struct Case {
        WidgetFamily family;
        std::string highlights, memories;
    };
    const Case cases[] = {
        {WidgetFamily::systemSmall, "highlights-systemSmall", "memories-systemSmall"},
        {WidgetFamily::systemMedium, "highlights-systemMedium", "memories-systemMedium"},
        {WidgetFamily::systemLarge, "highlights-systemLarge", "memories-systemLarge"},
        {WidgetFamily::accessoryRectangular, "highlights-accessoryRectangular", "memories-systemSmall"},
        {WidgetFamily::accessoryInline, "highlights-accessoryInline", "memories-systemSmall"},
        {WidgetFamily::accessoryCircular, "highlights-accessoryCircular", "memories-systemSmall"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.highlights);
        EXPECT_EQ(describe(widgets::highlightsView(highlightsFixture(), c.family)),
                  describe(layoutNamed(c.highlights).filled()));
        EXPECT_EQ(describe(widgets::memoriesView(memoriesFixture(), c.family)),
                  describe(layoutNamed(c.memories).filled()));
    }
}

// The entry carries copies made when it was built; the views draw the state as it is now.
TEST(EntryViews, DrawTheWidgetStateNotTheEntry) {
    platform::widgetkit::WidgetStateStore states, untouched;
    states.state<widgets::HighlightsState>().write([](auto& s) { s = highlightsFixture(); });
    states.state<widgets::MemoriesState>().write([](auto& s) { s = memoriesFixture(); });
    states.state<widgets::CountriesState>().write([](auto& s) { s = countriesFixture(); });
    states.state<widgets::WorldMapState>().write([](auto& s) { s = worldMapFixture(); });
    states.state<widgets::UsMapState>().write([](auto& s) { s = usMapFixture(); });

    const widgets::SimpleEntry staleHighlights{{}, "Old title", {"Chad"}, {"Africa"}};
    for (WidgetFamily family : platform::widgetkit::allWidgetFamilies) {
        const platform::widgetkit::EnvironmentValues shown{family, states}, elsewhere{family, untouched};
        EXPECT_EQ(describe(widgets::Roamlet_WidgetsEntryView{staleHighlights, shown}.body()),
                  describe(widgets::highlightsView(highlightsFixture(), family)));
        EXPECT_EQ(describe(widgets::Roamlet_WidgetsEntryView4{{{}, "Old", "Old text"}, shown}.body()),
                  describe(widgets::memoriesView(memoriesFixture(), family)));
        // Another extension process has its own state, still at the initial values.
        EXPECT_EQ(describe(widgets::Roamlet_WidgetsEntryView{staleHighlights, elsewhere}.body()),
                  describe(widgets::highlightsView(widgets::HighlightsState{}, family)));
    }
    const platform::widgetkit::EnvironmentValues small{WidgetFamily::systemSmall, states};
    const platform::widgetkit::EnvironmentValues large{WidgetFamily::systemLarge, states};
    widgets::SimpleEntry2 staleCountry{};
    staleCountry.currentCountry = "Chad";
    EXPECT_EQ(describe(widgets::Roamlet_WidgetsEntryView2{staleCountry, small}.body()), describe(layoutNamed("countries-systemSmall").filled()));
    EXPECT_EQ(describe(widgets::Roamlet_WidgetsEntryView3{{{}, "Old"}, large}.body()), describe(layoutNamed("worldmap-systemLarge").filled()));
    EXPECT_EQ(describe(widgets::Roamlet_WidgetsEntryView5{{{}, "Old"}, large}.body()), describe(layoutNamed("usmap-systemLarge").filled()));
}

}  // namespace
