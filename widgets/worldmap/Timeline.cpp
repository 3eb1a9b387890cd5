#include "widgets/worldmap/Timeline.hpp"

#include "data/Phrase.hpp"
#include "platform/widgetkit/Describe.hpp"

namespace widgets {

platform::foundation::JsonObject entryFields(const SimpleEntry3& entry) {
    return {{"title", platform::widgetkit::describe(entry.title)}};
}

WorldMapUpdate readWorldMapFiles(const data::Container& container, platform::foundation::Console& console) {
    using data::ReadStatus;
    WorldMapUpdate update;
    update.title = data::readTextFile(container, "data1.txt");

    auto countries = data::readStringList(container, "data2.txt", console);
    if (countries.status == ReadStatus::WrongShape) return update;
    if (countries.status == ReadStatus::Value) update.countries = std::move(countries.value);

    auto continents = data::readStringList(container, "data3.txt", console);
    if (continents.status == ReadStatus::WrongShape) return update;
    if (continents.status == ReadStatus::Value) update.continents = std::move(continents.value);

    auto image = data::readFirstImage(container, "data7.txt", console);
    if (image.status == ReadStatus::Value) update.image = std::move(image.value);
    return update;
}

void apply(WorldMapState& state, const WorldMapUpdate& update) {
    if (update.title) state.worldMapTitle = *update.title;
    if (update.countries) {
        state.worldMapCountries = *update.countries;
        state.worldMapCountriesText = data::countPhrase(update.countries->size(), data::country);
    }
    if (update.continents) {
        state.worldMapContinents = *update.continents;
        state.worldMapContinentsText = data::countPhrase(update.continents->size(), data::continent);
    }
    if (update.image) state.worldMapImage = *update.image;
}

SimpleEntry3 makeEntry(const WorldMapState& state, Date date) { return {date, state.worldMapTitle}; }

WorldMapUpdate WorldMapReading::read(const platform::widgetkit::World& world) {
    return readWorldMapFiles(data::resolveContainer(world.fileManager()), world.console());
}

}  // namespace widgets
