// Travel Highlights: the entry view, its home-screen and lock-screen layouts and the share of the
// world seen.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "platform/toolkit/view/View.hpp"
#include "platform/widgetkit/StaticConfiguration.hpp"
#include "platform/widgetkit/WidgetFamily.hpp"
#include "widgets/highlights/State.hpp"
#include "widgets/highlights/Timeline.hpp"

namespace widgets {

inline constexpr std::string_view highlightsURL = "roamlet://highlights";

/// The same share as a gauge value, 0...1 for up to 197 countries, neither scaled nor truncated.
double worldSeenGaugeValue(std::size_t countryCount);

// Shared pieces of the home-screen layouts.
platform::toolkit::View HighlightsHeaderRow(std::string_view title, platform::toolkit::EdgeInsets iconPadding,
                                            platform::toolkit::EdgeInsets titlePadding);
platform::toolkit::View HighlightsStatLine(const std::string& text, platform::toolkit::TextStyle style);
platform::toolkit::View HighlightsSummaryLine(const HighlightsState& state, platform::toolkit::TextStyle style);
platform::toolkit::View HighlightsCountriesLine(const HighlightsState& state, platform::toolkit::TextStyle style);
platform::toolkit::View HighlightsSeenBadge(std::int64_t percent, std::string_view suffix);

platform::toolkit::View highlightsSmallLayout(const HighlightsState& state);
platform::toolkit::View highlightsMediumLayout(const HighlightsState& state);
/// Also the layout for any family the widget does not name.
platform::toolkit::View highlightsLargeLayout(const HighlightsState& state);
platform::toolkit::View highlightsRectangularLayout(const HighlightsState& state);
platform::toolkit::View highlightsInlineLayout(const HighlightsState& state);
platform::toolkit::View highlightsCircularLayout(const HighlightsState& state);

/// The layout for a family, drawn from the given state.
platform::toolkit::View highlightsView(const HighlightsState& state, platform::widgetkit::WidgetFamily family);

/// What the host draws for an entry: the widget's state in the environment's extension process,
/// read under its lock when the body is built. The entry itself is not shown.
struct Roamlet_WidgetsEntryView {
    SimpleEntry entry;
    const platform::widgetkit::EnvironmentValues& environment;  ///< the family shown in, and the state

    platform::toolkit::View body() const;
};

}  // namespace widgets
