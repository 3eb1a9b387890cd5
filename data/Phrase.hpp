// Count and list phrases and the shares seen, shown by the widgets.
#pragma once

#include <cstddef>
#include <cstdint>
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

/// What listPhrase sorts by: each code point mapped to its full lower case on its own (no
/// locale, no context), then composed (NFC), as UTF-8, so that bytes compare as code points.
/// Bytes that are not UTF-8 count as U+FFFD.
std::string sortKey(std::string_view item);

/// The number of countries that counts as the whole world, and of states as the whole US.
inline constexpr std::size_t worldCountryTotal = 197;
inline constexpr std::size_t usStateTotal = 50;

/// The share of a whole seen, in whole percent: divided first, then multiplied, then truncated,
/// so 1 country in 197 is 0 and 2 are 1; not capped at 100, and the largest 64-bit integer for
/// counts no list could reach. `total` must not be 0.
std::int64_t seenPercent(std::size_t count, std::size_t total);

}  // namespace data
