#include "widgets/usmap/Timeline.hpp"

#include "data/Phrase.hpp"
#include "platform/widgetkit/Describe.hpp"

namespace widgets {

platform::foundation::JsonObject entryFields(const SimpleEntry5& entry) {
    return {{"title", platform::widgetkit::describe(entry.title)}};
}

UsMapUpdate readUsMapFiles(const data::Container& container, platform::foundation::Console& console) {
    using data::ReadStatus;
    UsMapUpdate update;
    update.title = data::readTextFile(container, "data1.txt");

    auto states = data::readStringList(container, "data13.txt", console);
    if (states.status == ReadStatus::WrongShape) return update;
    if (states.status == ReadStatus::Value) update.states = std::move(states.value);

    auto image = data::readFirstImage(container, "data14.txt", console);
    if (image.status == ReadStatus::Value) update.image = std::move(image.value);
    return update;
}

void apply(UsMapState& state, const UsMapUpdate& update) {
    if (update.title) state.usMapTitle = *update.title;
    if (update.states) {
        state.usMapStates = *update.states;
        state.usMapStatesText = data::countPhrase(update.states->size(), data::state);
    }
    if (update.image) state.usMapImage = *update.image;
}

SimpleEntry5 makeEntry(const UsMapState& state, Date date) { return {date, state.usMapTitle}; }

UsMapUpdate UsMapReading::read(const platform::widgetkit::World& world) {
    return readUsMapFiles(data::resolveContainer(world.fileManager()), world.console());
}

}  // namespace widgets
