#include "widgets/memories/Widget.hpp"

#include "widgets/memories/Timeline.hpp"

namespace widgets {

platform::widgetkit::WidgetConfiguration Roamlet_Widgets4::body() const {
    using platform::widgetkit::WidgetFamily;
    return platform::widgetkit::StaticConfiguration(kind, Provider4())
        .configurationDisplayName("Memories")
        .description("View photos from your past travels.")
        .supportedFamilies({WidgetFamily::systemSmall, WidgetFamily::systemMedium, WidgetFamily::systemLarge})
        .contentMarginsDisabled()
        .stateDescription([] { return memoriesState().read([](const MemoriesState& s) { return describeState(s); }); });
}

}  // namespace widgets
