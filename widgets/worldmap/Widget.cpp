#include "widgets/worldmap/Widget.hpp"

#include "widgets/worldmap/Timeline.hpp"
#include "widgets/worldmap/Views.hpp"

namespace widgets {

platform::widgetkit::WidgetConfiguration Roamlet_Widgets3::body() const {
    using platform::widgetkit::WidgetFamily;
    return platform::widgetkit::StaticConfiguration(kind, Provider3(),
                                                     [](const SimpleEntry3& entry, WidgetFamily) { return Roamlet_WidgetsEntryView3{entry}.body(); })
        .configurationDisplayName("World Scratch Map")
        .description("View visited countries.")
        .supportedFamilies({WidgetFamily::systemLarge})
        .contentMarginsDisabled()
        .stateDescription([] { return worldMapState().read([](const WorldMapState& s) { return describeState(s); }); });
}

}  // namespace widgets
