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
#include "platform/widgetkit/ProviderEffects.hpp"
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

class Provider2 {
public:
    using Entry = SimpleEntry2;

    explicit Provider2(platform::widgetkit::WidgetState<CountriesState>& state = countriesState(),
                       platform::widgetkit::ProviderEffects effects = {},
                       RandomSource& random = systemRandomSource())
        : state_(&state), effects_(effects), random_(&random) {}

    SimpleEntry2 placeholder(const TimelineProviderContext& context) const;
    void getSnapshot(const TimelineProviderContext& context, const std::function<void(SimpleEntry2)>& completion) const;
    void getTimeline(const TimelineProviderContext& context,
                     const std::function<void(Timeline<SimpleEntry2>)>& completion) const;

private:
    platform::widgetkit::WidgetState<CountriesState>* state_;
    platform::widgetkit::ProviderEffects effects_;
    RandomSource* random_;
};

}  // namespace widgets
