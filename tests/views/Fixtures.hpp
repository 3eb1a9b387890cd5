// States the layout tests draw: one filled state per widget, and the states of a fresh process.
#pragma once

#include <string>
#include <string_view>

#include "platform/imaging/Image.hpp"
#include "widgets/countries/State.hpp"
#include "widgets/highlights/State.hpp"
#include "widgets/memories/State.hpp"
#include "widgets/usmap/State.hpp"
#include "widgets/worldmap/State.hpp"

namespace views_test {

/// A 4 × 3 orange PNG.
inline platform::imaging::Image smallPicture() {
    static constexpr char png[] =
        "\x89\x50\x4e\x47\x0d\x0a\x1a\x0a\x00\x00\x00\x0d\x49\x48\x44\x52\x00\x00\x00\x04\x00\x00\x00\x03\x08\x02"
        "\x00\x00\x00\x3b\x96\x39\x91\x00\x00\x00\x10\x49\x44\x41\x54\x78\xda\x63\x38\x91\x62\x04\x47\x0c\x38\x39"
        "\x00\x47\x2a\x10\x69\x42\xaa\x14\x25\x00\x00\x00\x00\x49\x45\x4e\x44\xae\x42\x60\x82";
    return platform::imaging::Image::fromData(std::string_view(png, sizeof png - 1)).value();
}

inline widgets::HighlightsState highlightsFixture() {
    widgets::HighlightsState s;
    s.loadedTitle = "My Travels";
    s.visitedCountries = {"zambia", "Austria", "Peru"};
    s.visitedContinents = {"Africa", "Europe", "South America"};
    s.countriesCountText = "3 countries";
    s.continentsCountText = "3 continents";
    s.countriesListText = "Austria, Peru, and zambia";
    s.continentsListText = "Africa, Europe, and South America";
    return s;
}

/// Photo 2 is left empty, as when its file was never read.
inline widgets::MemoriesState memoriesFixture() {
    widgets::MemoriesState s;
    s.memoryTitle = "Evening at the harbour";
    s.memoryText = "The boats came in at sunset.";
    s.memoryPhoto1 = smallPicture();
    s.memoryPhoto3 = smallPicture();
    return s;
}

inline widgets::CountriesState countriesFixture() {
    widgets::CountriesState s;
    s.countriesPairs = {{"United Kingdom", "gb"}, {"Japan", "jp"}};
    s.countriesFlags = {smallPicture(), smallPicture()};
    s.selectedCountry = "United Kingdom";
    s.selectedFlagName = "gb";
    s.selectedFlag = {smallPicture()};
    return s;
}

inline widgets::WorldMapState worldMapFixture() {
    widgets::WorldMapState s;
    s.worldMapCountries = std::vector<std::string>(12, "France");
    s.worldMapCountriesText = "12 countries";
    s.worldMapContinents = {"Europe", "Asia", "Africa", "Oceania", "North America", "South America", "Antarctica"};
    s.worldMapContinentsText = "7 continents";
    s.worldMapImage = smallPicture();
    return s;
}

inline widgets::UsMapState usMapFixture() {
    widgets::UsMapState s;
    s.usMapStates = std::vector<std::string>(29, "Ohio");
    s.usMapStatesText = "29 states";
    s.usMapImage = smallPicture();
    return s;
}

}  // namespace views_test
