#include "widgets/countries/Widget.hpp"

#include "widgets/countries/Timeline.hpp"
#include "widgets/countries/Views.hpp"

namespace widgets {

platform::widgetkit::WidgetConfiguration Roamlet_Widgets2::body() const {
    using platform::widgetkit::WidgetFamily;
    return platform::widgetkit::StaticConfiguration(kind, Provider2(),
                                                     [](const SimpleEntry2& entry, WidgetFamily) { return Roamlet_WidgetsEntryView2{entry}.body(); })
        .configurationDisplayName("Visited Countries")
        .description("View visited countries.")
        .supportedFamilies({WidgetFamily::systemSmall})
        .contentMarginsDisabled()
        .stateDescription([] { return countriesState().read([](const CountriesState& s) { return describeState(s); }); });
}

}  // namespace widgets
