#include "widgets/worldmap/Widget.hpp"

#include "widgets/worldmap/Timeline.hpp"
#include "widgets/worldmap/Views.hpp"

namespace widgets {

platform::widgetkit::WidgetConfiguration Roamlet_Widgets3::body() const {
    using platform::widgetkit::EnvironmentValues;
    using platform::widgetkit::WidgetFamily;
    return platform::widgetkit::StaticConfiguration(kind, Provider3(),
                                                     [](const SimpleEntry3& entry, const EnvironmentValues& environment) {
                                                         return Roamlet_WidgetsEntryView3{entry, environment}.body();
                                                     })
        .configurationDisplayName("World Scratch Map")
        .description("View visited countries.")
        .supportedFamilies({WidgetFamily::systemLarge})
        .contentMarginsDisabled()
        .stateDescription([](const platform::widgetkit::WidgetStateStore& states) {
            return states.state<WorldMapState>().read([](const WorldMapState& s) { return describeState(s); });
        });
}

}  // namespace widgets
