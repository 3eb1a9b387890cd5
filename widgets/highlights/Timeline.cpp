#include "widgets/highlights/Timeline.hpp"

#include "data/Phrase.hpp"
#include "platform/widgetkit/Describe.hpp"

namespace widgets {

namespace {

void storeList(const std::vector<std::string>& list, data::Noun noun, std::vector<std::string>& items,
               std::string& countText, std::string& listText) {
    items = list;
    countText = data::countPhrase(list.size(), noun);
    if (auto phrase = data::listPhrase(list)) listText = std::move(*phrase);
}

}  // namespace

platform::foundation::JsonObject entryFields(const SimpleEntry& entry) {
    using platform::widgetkit::describe;
    return {
        {"title", describe(entry.title)},
        {"countries", describe(entry.countries)},
        {"continents", describe(entry.continents)},
    };
}

HighlightsUpdate readHighlightsFiles(const data::Container& container, platform::foundation::Console& console) {
    HighlightsUpdate update;
    update.title = data::readTextFile(container, "data1.txt");

    auto countries = data::readStringList(container, "data2.txt", console);
    if (countries.status == data::ReadStatus::WrongShape) return update;
    if (countries.status == data::ReadStatus::Value) update.countries = std::move(countries.value);

    auto continents = data::readStringList(container, "data3.txt", console);
    if (continents.status == data::ReadStatus::Value) update.continents = std::move(continents.value);
    return update;
}

void apply(HighlightsState& state, const HighlightsUpdate& update) {
    if (update.title) state.loadedTitle = *update.title;
    if (update.countries) {
        storeList(*update.countries, data::country, state.visitedCountries, state.countriesCountText,
                  state.countriesListText);
    }
    if (update.continents) {
        storeList(*update.continents, data::continent, state.visitedContinents, state.continentsCountText,
                  state.continentsListText);
    }
}

SimpleEntry makeEntry(const HighlightsState& state, Date date) {
    return {date, state.loadedTitle, state.visitedCountries, state.visitedContinents};
}

HighlightsUpdate HighlightsReading::read(const platform::widgetkit::World& world) {
    return readHighlightsFiles(data::resolveContainer(world.fileManager()), world.console());
}

}  // namespace widgets
