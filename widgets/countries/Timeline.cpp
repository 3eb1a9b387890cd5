#include "widgets/countries/Timeline.hpp"

#include <algorithm>

#include "platform/widgetkit/Describe.hpp"

namespace widgets {

platform::foundation::JsonObject entryFields(const SimpleEntry2& entry) {
    using platform::widgetkit::describe;
    return {
        {"title", describe(entry.title)},
        {"sortedCountries", describe(entry.sortedCountries)},
        {"sortedCountries2", describe(entry.sortedCountries2)},
        {"currentCountry", describe(entry.currentCountry)},
        {"currentFlagImage", describe(entry.currentFlagImage)},
    };
}

CountriesUpdate readCountriesFiles(const data::Container& container, platform::foundation::Console& console,
                                   RandomSource& random) {
    using data::ReadStatus;
    CountriesUpdate update;
    update.title = data::readTextFile(container, "data1.txt");

    auto names = data::readStringList(container, "data2.txt", console);
    if (names.status == ReadStatus::WrongShape) return update;
    if (names.status == ReadStatus::Value) update.names = std::move(names.value);

    // The flags belong to the pairs: without a pair list they are not read at all.
    auto pairs = data::readPairList(container, "data4.txt", console);
    if (pairs.status != ReadStatus::Value) return update;
    update.pairs = std::move(pairs.value);

    auto flags = data::readImageList(container, "data6.txt", console);
    if (flags.status != ReadStatus::Value) return update;
    update.flags = std::move(flags.value);

    const std::size_t n = std::min(update.pairs->size(), update.flags->size());
    if (n > 0) update.pick = static_cast<std::size_t>(randomIndexBelow(n, random));
    return update;
}

void apply(CountriesState& state, const CountriesUpdate& update) {
    if (update.title) state.countriesTitle = *update.title;
    if (update.names) state.countriesNames = *update.names;
    if (update.pairs) state.countriesPairs = *update.pairs;
    if (update.flags) state.countriesFlags = *update.flags;
    if (update.pick && update.pairs && update.flags && *update.pick < update.pairs->size() &&
        *update.pick < update.flags->size()) {
        const CountryPair& pair = (*update.pairs)[*update.pick];
        state.selectedCountry = pair.first;
        state.selectedFlagName = pair.second;
        state.selectedFlag = {(*update.flags)[*update.pick]};
    }
}

SimpleEntry2 makeEntry(const CountriesState& state, Date date) {
    return {date, state.countriesTitle, state.countriesPairs, state.countriesPairs2, state.selectedCountry,
            state.selectedFlagName};
}

CountriesUpdate CountriesReading::read(const platform::widgetkit::World& world) {
    return readCountriesFiles(data::resolveContainer(world.fileManager()), world.console(), world.random());
}

}  // namespace widgets
