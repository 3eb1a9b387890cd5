#include "widgets/highlights/State.hpp"

#include "platform/widgetkit/Describe.hpp"

namespace widgets {

platform::foundation::JsonObject describeState(const HighlightsState& state) {
    using platform::widgetkit::describe;
    return {
        {"loadedTitle", describe(state.loadedTitle)},
        {"visitedCountries", describe(state.visitedCountries)},
        {"visitedContinents", describe(state.visitedContinents)},
        {"countriesCountText", describe(state.countriesCountText)},
        {"continentsCountText", describe(state.continentsCountText)},
        {"countriesListText", describe(state.countriesListText)},
        {"continentsListText", describe(state.continentsListText)},
    };
}

}  // namespace widgets
