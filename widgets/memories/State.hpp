// Memories: the values a timeline request keeps for the views, for the life of the
// extension process (one per widget state store).
#pragma once

#include <string>

#include "platform/foundation/Json.hpp"
#include "platform/imaging/Image.hpp"
#include "platform/widgetkit/WidgetState.hpp"

namespace widgets {

struct MemoriesState {
    std::string memoryTitle;
    std::string memoryText;
    platform::imaging::Image memoryPhoto1;  ///< empty until a photo is decoded
    platform::imaging::Image memoryPhoto2;
    platform::imaging::Image memoryPhoto3;
};

/// Every value under its own name.
platform::foundation::JsonObject describeState(const MemoriesState& state);

}  // namespace widgets
