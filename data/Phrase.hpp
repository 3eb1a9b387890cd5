// Count and list phrases shown by the widgets.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace data {

struct Noun {
    std::string_view singularPhrase;  ///< "1 country"
    std::string_view pluralSuffix;    ///< " countries"
};
inline constexpr Noun country{"1 country", " countries"};
inline constexpr Noun continent{"1 continent", " continents"};
inline constexpr Noun state{"1 state", " states"};

std::string countPhrase(std::size_t count, Noun noun);

/// Nothing for an empty list; the one item for one; otherwise the items sorted by their
/// lower-case forms and joined with ", " and a final ", and ".
std::optional<std::string> listPhrase(const std::vector<std::string>& items);

}  // namespace data
