// World Scratch Map: the values a timeline request keeps for the views, for the whole process.
#pragma once

#include <string>
#include <vector>

#include "platform/foundation/Json.hpp"
#include "platform/imaging/Image.hpp"
#include "platform/widgetkit/WidgetState.hpp"

namespace widgets {

struct WorldMapState {
    std::string worldMapTitle;
    std::vector<std::string> worldMapCountries;
    std::string worldMapCountriesText = "spain";  // shown until the first countries list is read
    std::vector<std::string> worldMapContinents;  ///< only its count is shown
    std::string worldMapContinentsText;
    platform::imaging::Image worldMapImage;  ///< empty until a map is decoded
};

/// The process's one instance; views take its lock while they build.
platform::widgetkit::WidgetState<WorldMapState>& worldMapState();

/// Every value under its own name.
platform::foundation::JsonObject describeState(const WorldMapState& state);

}  // namespace widgets
