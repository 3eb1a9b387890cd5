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

SimpleEntry4 Provider4::placeholder(const TimelineProviderContext&) const {
    const Date now = effects_.clock.now();
    return state_->read([&](const MemoriesState& state) { return makeEntry(state, now); });
}

void Provider4::getSnapshot(const TimelineProviderContext& context,
                            const std::function<void(SimpleEntry4)>& completion) const {
    completion(placeholder(context));
}

void Provider4::getTimeline(const TimelineProviderContext&,
                            const std::function<void(Timeline<SimpleEntry4>)>& completion) const {
    const MemoriesUpdate update = readMemoriesFiles(data::resolveContainer(), effects_.console);
    const Date refresh = platform::widgetkit::secondsAfter(effects_.clock.now(), memoriesRefreshSeconds);
    SimpleEntry4 entry = state_->write([&](MemoriesState& state) {
        apply(state, update);
        return makeEntry(state, refresh);
    });
    completion(Timeline<SimpleEntry4>{{std::move(entry)}, platform::widgetkit::TimelineReloadPolicy::after(refresh)});
}

}  // namespace widgets
