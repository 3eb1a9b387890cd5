#include "widgets/worldmap/State.hpp"

#include "platform/widgetkit/Describe.hpp"

namespace widgets {

platform::foundation::JsonObject describeState(const WorldMapState& state) {
    using platform::widgetkit::describe;
    return {
        {"worldMapTitle", describe(state.worldMapTitle)},
        {"worldMapCountries", describe(state.worldMapCountries)},
        {"worldMapCountriesText", describe(state.worldMapCountriesText)},
        {"worldMapContinents", describe(state.worldMapContinents)},
        {"worldMapContinentsText", describe(state.worldMapContinentsText)},
        {"worldMapImage", describe(state.worldMapImage)},
    };
}

}  // namespace widgets
