#include "widgets/countries/Widget.hpp"

#include "widgets/countries/Timeline.hpp"

namespace widgets {

platform::widgetkit::WidgetConfiguration Roamlet_Widgets2::body() const {
    using platform::widgetkit::WidgetFamily;
    return platform::widgetkit::StaticConfiguration(kind, Provider2())
        .configurationDisplayName("Visited Countries")
        .description("View visited countries.")
        .supportedFamilies({WidgetFamily::systemSmall})
        .contentMarginsDisabled()
        .stateDescription([] { return countriesState().read([](const CountriesState& s) { return describeState(s); }); });
}

}  // namespace widgets
