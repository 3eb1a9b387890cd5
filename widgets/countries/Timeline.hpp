// Visited Countries: the entry, the provider and the timeline request with its random pick.
#pragma once

#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "data/Read.hpp"
#include "platform/foundation/Date.hpp"
#include "platform/foundation/Json.hpp"
#include "platform/widgetkit/ReadingProvider.hpp"
#include "platform/widgetkit/Timeline.hpp"
#include "widgets/countries/RandomIndex.hpp"
#include "widgets/countries/State.hpp"

namespace widgets {

using platform::foundation::Date;
using platform::widgetkit::Timeline;
using platform::widgetkit::TimelineProviderContext;

struct SimpleEntry2 {
    Date date;
    std::string title;
    std::vector<CountryPair> sortedCountries;
    std::vector<CountryPair> sortedCountries2;
    std::string currentCountry;
    std::string currentFlagImage;
};

platform::foundation::JsonObject entryFields(const SimpleEntry2& entry);

inline constexpr int countriesRefreshSeconds = 5;

/// What one request decoded and picked; a value left out changes nothing.
struct CountriesUpdate {
    std::optional<std::string> title;
    std::optional<std::vector<std::string>> names;
    std::optional<std::vector<CountryPair>> pairs;
    std::optional<std::vector<platform::imaging::Image>> flags;
    std::optional<std::size_t> pick;  ///< index into both `pairs` and `flags`
};

/// Reads data1.txt, data2.txt, data4.txt and (after a pair list) data6.txt, stopping at the wrong
/// shape, and picks one index below the shorter of the two lists when both were read and neither
/// is empty.
CountriesUpdate readCountriesFiles(const data::Container& container, platform::foundation::Console& console,
                                   RandomSource& random);

/// Stores what was decoded; a pick replaces the three selected values together.
void apply(CountriesState& state, const CountriesUpdate& update);

SimpleEntry2 makeEntry(const CountriesState& state, Date date);

/// What a timeline request reads, as the provider runs it.
struct CountriesReading {
    using State = CountriesState;
    using Entry = SimpleEntry2;
    using Update = CountriesUpdate;
    static constexpr int refreshSeconds = countriesRefreshSeconds;
    /// Reads the files of the app group's container in the world of the request.
    static Update read(const platform::widgetkit::World& world);
};

struct Provider2 : platform::widgetkit::ReadingProvider<CountriesReading> {};

}  // namespace widgets
