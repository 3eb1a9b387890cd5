// US Scratch Map: the values a timeline request keeps for the views, for the life of the
// extension process (one per widget state store).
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

/// Every value under its own name.
platform::foundation::JsonObject describeState(const UsMapState& state);

}  // namespace widgets
