// Travel Highlights: the values a timeline request keeps for the views, for the whole process.
#pragma once

#include <string>
#include <vector>

#include "platform/foundation/Json.hpp"
#include "platform/widgetkit/WidgetState.hpp"

namespace widgets {

struct HighlightsState {
    std::string loadedTitle;
    std::vector<std::string> visitedCountries;   ///< file order, duplicates kept
    std::vector<std::string> visitedContinents;  ///< file order, duplicates kept
    std::string countriesCountText = "spain";    // shown until the first countries list is read
    std::string continentsCountText;
    std::string countriesListText;
    std::string continentsListText;
};

/// The process's one instance; views take its lock while they build.
platform::widgetkit::WidgetState<HighlightsState>& highlightsState();

/// Every value under its own name.
platform::foundation::JsonObject describeState(const HighlightsState& state);

}  // namespace widgets
