#include "widgets/usmap/State.hpp"

#include "platform/widgetkit/Describe.hpp"

namespace widgets {

platform::widgetkit::WidgetState<UsMapState>& usMapState() {
    static platform::widgetkit::WidgetState<UsMapState> state;
    return state;
}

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
