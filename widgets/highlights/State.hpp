// Travel Highlights: the values a timeline request keeps for the views, for the life of the
// extension process (one per widget state store).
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

/// Every value under its own name.
platform::foundation::JsonObject describeState(const HighlightsState& state);

}  // namespace widgets
