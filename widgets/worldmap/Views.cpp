#include "widgets/worldmap/Views.hpp"

#include "data/Phrase.hpp"
#include "widgets/worldmap/ScratchMapLayout.hpp"

namespace widgets {

using namespace platform::toolkit;

View worldMapView(const WorldMapState& state) {
    std::vector<View> summary;
    summary.push_back(
        text(LocalizedStringKey().value(state.worldMapContinentsText).literal(", ").value(state.worldMapCountriesText))
            .font(Font{TextStyle::Title3, FontWeight::Semibold, FontDesign::Rounded, {}})
            .foregroundColor(Color::white().withOpacity(0.9))
            .frame(FlexibleFrame::infiniteWidth(Alignment::leading())));
    return ScratchMapLayout(
        state.worldMapImage, std::move(summary),
        LocalizedStringKey().value(data::seenPercent(state.worldMapCountries.size(), data::worldCountryTotal)).literal("% of the world seen"));
}

View Roamlet_WidgetsEntryView3::body() const {
    return environment.state<WorldMapState>().read([](const WorldMapState& state) { return worldMapView(state); });
}

}  // namespace widgets
