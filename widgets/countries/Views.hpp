// Visited Countries: the entry view showing the picked country, its flag and a link to it.
#pragma once

#include <string>
#include <string_view>

#include "platform/toolkit/view/View.hpp"
#include "platform/widgetkit/StaticConfiguration.hpp"
#include "widgets/countries/State.hpp"
#include "widgets/countries/Timeline.hpp"

namespace widgets {

/// The name as the widget shows it: "United Kingdom", "United States" and "United Arab Emirates"
/// shortened (case-sensitive, every occurrence, in that order).
std::string countryDisplayName(std::string_view name);

/// "roamlet://" and the name with every space turned into "-". Whatever else a URL cannot hold is
/// percent-encoded, so a link is always formed and decodes back to the dashed name.
std::string countryMemoriesURL(std::string_view name);

platform::toolkit::View CountriesHeaderRow();
platform::toolkit::View CountriesMemoriesButton();

/// The one layout, for every family.
platform::toolkit::View countriesView(const CountriesState& state);

/// What the host draws for an entry: the widget's state in the environment's extension process,
/// read under its lock when the body is built. The entry itself is not shown.
struct Roamlet_WidgetsEntryView2 {
    SimpleEntry2 entry;
    const platform::widgetkit::EnvironmentValues& environment;  ///< where the state is

    platform::toolkit::View body() const;
};

}  // namespace widgets
