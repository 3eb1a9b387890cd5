#include "widgets/highlights/Widget.hpp"

#include "widgets/highlights/Timeline.hpp"
#include "widgets/highlights/Views.hpp"

namespace widgets {

platform::widgetkit::WidgetConfiguration Roamlet_Widgets::body() const {
    using platform::widgetkit::EnvironmentValues;
    using platform::widgetkit::WidgetFamily;
    return platform::widgetkit::StaticConfiguration(kind, Provider(),
                                                     [](const SimpleEntry& entry, const EnvironmentValues& environment) {
                                                         return Roamlet_WidgetsEntryView{entry, environment}.body();
                                                     })
        .configurationDisplayName("Travel Highlights")
        .description("View your travel highlights.")
        .supportedFamilies({WidgetFamily::systemSmall, WidgetFamily::systemMedium, WidgetFamily::systemLarge,
                            WidgetFamily::accessoryRectangular, WidgetFamily::accessoryInline,
                            WidgetFamily::accessoryCircular})
        .contentMarginsDisabled()
        .stateDescription([](const platform::widgetkit::WidgetStateStore& states) {
            return states.state<HighlightsState>().read([](const HighlightsState& s) { return describeState(s); });
        });
}

}  // namespace widgets
