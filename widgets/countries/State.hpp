// Visited Countries: the values a timeline request keeps for the views, for the life of the
// extension process (one per widget state store).
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "platform/foundation/Json.hpp"
#include "platform/imaging/Image.hpp"
#include "platform/widgetkit/WidgetState.hpp"

namespace widgets {

using CountryPair = std::pair<std::string, std::string>;  ///< (country name, flag name)

struct CountriesState {
    std::string countriesTitle;
    std::vector<std::string> countriesNames;
    std::vector<CountryPair> countriesPairs;   ///< file order, never sorted
    std::vector<CountryPair> countriesPairs2;  ///< nothing writes it
    std::vector<platform::imaging::Image> countriesFlags;
    std::string selectedCountry = "spain";  // shown until the first pick
    std::string selectedFlagName;
    std::vector<platform::imaging::Image> selectedFlag;  ///< empty, or the picked flag alone
};

/// Every value under its own name.
platform::foundation::JsonObject describeState(const CountriesState& state);

}  // namespace widgets
