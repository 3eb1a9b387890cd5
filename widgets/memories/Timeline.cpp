#include "widgets/memories/Timeline.hpp"

#include "platform/widgetkit/Describe.hpp"

namespace widgets {

platform::foundation::JsonObject entryFields(const SimpleEntry4& entry) {
    using platform::widgetkit::describe;
    return {
        {"title", describe(entry.title)},
        {"text", describe(entry.text)},
    };
}

MemoriesUpdate readMemoriesFiles(const data::Container& container, platform::foundation::Console& console) {
    MemoriesUpdate update;
    update.title = data::readTextFile(container, "data8.txt");
    update.text = data::readTextFile(container, "data9.txt");

    std::optional<platform::imaging::Image>* const photos[] = {&update.photo1, &update.photo2, &update.photo3};
    const char* const names[] = {"data10.txt", "data11.txt", "data12.txt"};
    for (std::size_t i = 0; i < 3; ++i) {
        auto photo = data::readFirstImage(container, names[i], console);
        if (photo.status == data::ReadStatus::WrongShape) break;
        if (photo.status == data::ReadStatus::Value) *photos[i] = std::move(photo.value);
    }
    return update;
}

void apply(MemoriesState& state, const MemoriesUpdate& update) {
    if (update.title) state.memoryTitle = *update.title;
    if (update.text) state.memoryText = *update.text;
    if (update.photo1) state.memoryPhoto1 = *update.photo1;
    if (update.photo2) state.memoryPhoto2 = *update.photo2;
    if (update.photo3) state.memoryPhoto3 = *update.photo3;
}

SimpleEntry4 makeEntry(const MemoriesState& state, Date date) { return {date, state.memoryTitle, state.memoryText}; }

MemoriesUpdate MemoriesReading::read(const platform::widgetkit::World& world) {
    return readMemoriesFiles(data::resolveContainer(world.fileManager()), world.console());
}

}  // namespace widgets
