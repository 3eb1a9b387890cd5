#include "widgets/countries/Widget.hpp"

#include "widgets/countries/Timeline.hpp"
#include "widgets/countries/Views.hpp"

namespace widgets {

platform::widgetkit::WidgetConfiguration Roamlet_Widgets2::body() const {
    using platform::widgetkit::EnvironmentValues;
    using platform::widgetkit::WidgetFamily;
    return platform::widgetkit::StaticConfiguration(kind, Provider2(),
                                                     [](const SimpleEntry2& entry, const EnvironmentValues& environment) {
                                                         return Roamlet_WidgetsEntryView2{entry, environment}.body();
                                                     })
        .configurationDisplayName("Visited Countries")
        .description("View visited countries.")
        .supportedFamilies({WidgetFamily::systemSmall})
        .contentMarginsDisabled()
        .stateDescription([](const platform::widgetkit::WidgetStateStore& states) {
            return states.state<CountriesState>().read([](const CountriesState& s) { return describeState(s); });
        });
}

}  // namespace widgets
