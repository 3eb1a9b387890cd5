#include "widgets/worldmap/Views.hpp"

#include <limits>

#include "widgets/worldmap/ScratchMapLayout.hpp"

namespace widgets {

using namespace platform::toolkit;

namespace {

constexpr double worldCountries = 197;

}  // namespace

std::int64_t worldMapSeenPercent(std::size_t countryCount) {
    // Divide before multiplying: one country in 197 is 0 %, two are 1 %.
    const double percent = static_cast<double>(countryCount) / worldCountries * 100.0;
    if (percent >= 0x1p63) return std::numeric_limits<std::int64_t>::max();
    return static_cast<std::int64_t>(percent);
}

View worldMapView(const WorldMapState& state) {
    std::vector<View> summary;
    summary.push_back(
        text(LocalizedStringKey().value(state.worldMapContinentsText).literal(", ").value(state.worldMapCountriesText))
            .font(Font{TextStyle::Title3, FontWeight::Semibold, FontDesign::Rounded, {}})
            .foregroundColor(Color::white().withOpacity(0.9))
            .frame(FlexibleFrame::infiniteWidth(Alignment::leading())));
    return ScratchMapLayout(
        state.worldMapImage, std::move(summary),
        LocalizedStringKey().value(worldMapSeenPercent(state.worldMapCountries.size())).literal("% of the world seen"));
}

View Roamlet_WidgetsEntryView3::body() const {
    return worldMapState().read([](const WorldMapState& state) { return worldMapView(state); });
}

}  // namespace widgets
