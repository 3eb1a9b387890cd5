#include "widgets/usmap/Views.hpp"

#include <limits>

#include "widgets/worldmap/ScratchMapLayout.hpp"

namespace widgets {

using namespace platform::toolkit;

std::int64_t usMapSeenPercent(std::size_t stateCount) {
    const double percent = static_cast<double>(stateCount) / static_cast<double>(usStateTotal) * 100.0;
    if (percent >= 0x1p63) return std::numeric_limits<std::int64_t>::max();
    return static_cast<std::int64_t>(percent);
}

View usMapView(const UsMapState& state) {
    std::vector<View> summary;
    summary.push_back(text(LocalizedStringKey().value(state.usMapStatesText))
                          .font(Font{TextStyle::Title3, FontWeight::Semibold, FontDesign::Rounded, {}})
                          .foregroundColor(Color::white().withOpacity(0.9))
                          .frame(FlexibleFrame::infiniteWidth(Alignment::leading())));
    summary.push_back(spacer());
    return ScratchMapLayout(state.usMapImage, std::move(summary),
                            LocalizedStringKey().value(usMapSeenPercent(state.usMapStates.size())).literal("% of the US seen"));
}

View Roamlet_WidgetsEntryView5::body() const {
    return usMapState().read([](const UsMapState& state) { return usMapView(state); });
}

}  // namespace widgets
