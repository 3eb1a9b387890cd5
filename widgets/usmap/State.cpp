#include "widgets/usmap/State.hpp"

#include "platform/widgetkit/Describe.hpp"

namespace widgets {

platform::foundation::JsonObject describeState(const UsMapState& state) {
    using platform::widgetkit::describe;
    return {
        {"usMapTitle", describe(state.usMapTitle)},
        {"usMapStates", describe(state.usMapStates)},
        {"usMapStatesText", describe(state.usMapStatesText)},
        {"usMapImage", describe(state.usMapImage)},
    };
}

}  // namespace widgets
