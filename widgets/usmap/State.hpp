// US Scratch Map: the values a timeline request keeps for the views, for the whole process.
#pragma once

#include <string>
#include <vector>

#include "platform/foundation/Json.hpp"
#include "platform/imaging/Image.hpp"
#include "platform/widgetkit/WidgetState.hpp"

namespace widgets {

struct UsMapState {
    std::string usMapTitle;
    std::vector<std::string> usMapStates;
    std::string usMapStatesText;        // empty until the first states list is read
    platform::imaging::Image usMapImage;  ///< empty until a map is decoded
};

/// The process's one instance; views take its lock while they build.
platform::widgetkit::WidgetState<UsMapState>& usMapState();

/// Every value under its own name.
platform::foundation::JsonObject describeState(const UsMapState& state);

}  // namespace widgets
