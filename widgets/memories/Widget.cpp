#include "widgets/memories/Widget.hpp"

#include "widgets/memories/Timeline.hpp"
#include "widgets/memories/Views.hpp"

namespace widgets {

platform::widgetkit::WidgetConfiguration Roamlet_Widgets4::body() const {
    using platform::widgetkit::WidgetFamily;
    return platform::widgetkit::StaticConfiguration(kind, Provider4(),
                                                     [](const SimpleEntry4& entry, WidgetFamily family) { return Roamlet_WidgetsEntryView4{entry, family}.body(); })
        .configurationDisplayName("Memories")
        .description("View photos from your past travels.")
        .supportedFamilies({WidgetFamily::systemSmall, WidgetFamily::systemMedium, WidgetFamily::systemLarge})
        .contentMarginsDisabled()
        .stateDescription([] { return memoriesState().read([](const MemoriesState& s) { return describeState(s); }); });
}

}  // namespace widgets
