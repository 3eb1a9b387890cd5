#include "widgets/memories/Widget.hpp"

#include "widgets/memories/Timeline.hpp"
#include "widgets/memories/Views.hpp"

namespace widgets {

platform::widgetkit::WidgetConfiguration Roamlet_Widgets4::body() const {
    using platform::widgetkit::EnvironmentValues;
    using platform::widgetkit::WidgetFamily;
    return platform::widgetkit::StaticConfiguration(kind, Provider4(),
                                                     [](const SimpleEntry4& entry, const EnvironmentValues& environment) {
                                                         return Roamlet_WidgetsEntryView4{entry, environment}.body();
                                                     })
        .configurationDisplayName("Memories")
        .description("View photos from your past travels.")
        .supportedFamilies({WidgetFamily::systemSmall, WidgetFamily::systemMedium, WidgetFamily::systemLarge})
        .contentMarginsDisabled()
        .stateDescription([](const platform::widgetkit::WidgetStateStore& states) {
            return states.state<MemoriesState>().read([](const MemoriesState& s) { return describeState(s); });
        });
}

}  // namespace widgets
