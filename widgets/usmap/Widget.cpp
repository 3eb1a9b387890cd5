#include "widgets/usmap/Widget.hpp"

#include "widgets/usmap/Timeline.hpp"
#include "widgets/usmap/Views.hpp"

namespace widgets {

platform::widgetkit::WidgetConfiguration Roamlet_Widgets5::body() const {
    using platform::widgetkit::EnvironmentValues;
    using platform::widgetkit::WidgetFamily;
    return platform::widgetkit::StaticConfiguration(kind, Provider5(),
                                                     [](const SimpleEntry5& entry, const EnvironmentValues& environment) {
                                                         return Roamlet_WidgetsEntryView5{entry, environment}.body();
                                                     })
        .configurationDisplayName("US Scratch Map")
        .description("View visited states.")
        .supportedFamilies({WidgetFamily::systemLarge})
        .contentMarginsDisabled()
        .stateDescription([](const platform::widgetkit::WidgetStateStore& states) {
            return states.state<UsMapState>().read([](const UsMapState& s) { return describeState(s); });
        });
}

}  // namespace widgets
