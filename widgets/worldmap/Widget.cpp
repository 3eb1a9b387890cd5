#include "widgets/worldmap/Widget.hpp"

#include "widgets/worldmap/Timeline.hpp"

namespace widgets {

platform::widgetkit::WidgetConfiguration Roamlet_Widgets3::body() const {
    using platform::widgetkit::WidgetFamily;
    return platform::widgetkit::StaticConfiguration(kind, Provider3())
        .configurationDisplayName("World Scratch Map")
        .description("View visited countries.")
        .supportedFamilies({WidgetFamily::systemLarge})
        .contentMarginsDisabled()
        .stateDescription([] { return worldMapState().read([](const WorldMapState& s) { return describeState(s); }); });
}

}  // namespace widgets
