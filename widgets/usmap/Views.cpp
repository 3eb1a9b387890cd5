#include "widgets/usmap/Views.hpp"

#include "data/Phrase.hpp"
#include "widgets/worldmap/ScratchMapLayout.hpp"

namespace widgets {

using namespace platform::toolkit;

View usMapView(const UsMapState& state) {
    std::vector<View> summary;
    summary.push_back(text(LocalizedStringKey().value(state.usMapStatesText))
                          .font(Font{TextStyle::Title3, FontWeight::Semibold, FontDesign::Rounded, {}})
                          .foregroundColor(Color::white().withOpacity(0.9))
                          .frame(FlexibleFrame::infiniteWidth(Alignment::leading())));
    summary.push_back(spacer());
    return ScratchMapLayout(state.usMapImage, std::move(summary),
                            LocalizedStringKey().value(data::seenPercent(state.usMapStates.size(), data::usStateTotal)).literal("% of the US seen"));
}

View Roamlet_WidgetsEntryView5::body() const {
    return environment.state<UsMapState>().read([](const UsMapState& state) { return usMapView(state); });
}

}  // namespace widgets
