#include "widgets/countries/State.hpp"

#include "platform/widgetkit/Describe.hpp"

namespace widgets {

platform::foundation::JsonObject describeState(const CountriesState& state) {
    using platform::widgetkit::describe;
    return {
        {"countriesTitle", describe(state.countriesTitle)},
        {"countriesNames", describe(state.countriesNames)},
        {"countriesPairs", describe(state.countriesPairs)},
        {"countriesPairs2", describe(state.countriesPairs2)},
        {"countriesFlags", describe(state.countriesFlags)},
        {"selectedCountry", describe(state.selectedCountry)},
        {"selectedFlagName", describe(state.selectedFlagName)},
        {"selectedFlag", describe(state.selectedFlag)},
    };
}

}  // namespace widgets
