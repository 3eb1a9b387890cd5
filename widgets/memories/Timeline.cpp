#include "widgets/memories/Timeline.hpp"

#include <system_error>
#include <vector>

#include "platform/foundation/Console.hpp"
#include "platform/foundation/Workers.hpp"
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

    // Each photo file holds megabytes of text to check: the three are read side by side, and
    // then taken in order as if read one after another (a list of the wrong shape ends the
    // photos, and what is said about those after it is not said).
    std::optional<platform::imaging::Image>* const photos[] = {&update.photo1, &update.photo2, &update.photo3};
    const char* const names[] = {"data10.txt", "data11.txt", "data12.txt"};
    platform::foundation::RecordingConsole said[3];
    std::optional<data::ReadResult<platform::imaging::Image>> read[3];
    {
        std::vector<platform::foundation::Joined<void>> others;
        for (std::size_t i = 1; i < 3; ++i) {
            const auto readOne = [&, i] { read[i] = data::readFirstImage(container, names[i], said[i]); };
            try {
                others.push_back(platform::foundation::onWorker(readOne));
            } catch (const std::system_error&) {  // no thread to spare: read here
                readOne();
            }
        }
        read[0] = data::readFirstImage(container, names[0], said[0]);
        for (auto& other : others) other.get();  // what failed there fails here
    }
    for (std::size_t i = 0; i < 3; ++i) {
        for (const std::string& line : said[i].lines()) console.print(line);
        if (read[i]->status == data::ReadStatus::WrongShape) break;
        if (read[i]->status == data::ReadStatus::Value) *photos[i] = std::move(read[i]->value);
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
