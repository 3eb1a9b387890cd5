#include "widgets/memories/State.hpp"

#include "platform/widgetkit/Describe.hpp"

namespace widgets {

platform::foundation::JsonObject describeState(const MemoriesState& state) {
    using platform::widgetkit::describe;
    return {
        {"memoryTitle", describe(state.memoryTitle)},
        {"memoryText", describe(state.memoryText)},
        {"memoryPhoto1", describe(state.memoryPhoto1)},
        {"memoryPhoto2", describe(state.memoryPhoto2)},
        {"memoryPhoto3", describe(state.memoryPhoto3)},
    };
}

}  // namespace widgets
