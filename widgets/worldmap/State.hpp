// World Scratch Map: the values a timeline request keeps for the views, for the life of the
// extension process (one per widget state store).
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

/// Every value under its own name.
platform::foundation::JsonObject describeState(const WorldMapState& state);

}  // namespace widgets
