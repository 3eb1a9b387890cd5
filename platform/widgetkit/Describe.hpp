// JSON descriptions of the values that entries and widget state hold, for hosts and tools.
#pragma once

#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/foundation/Date.hpp"
#include "platform/foundation/Json.hpp"
#include "platform/imaging/Image.hpp"

namespace platform::widgetkit {

using platform::foundation::JsonObject;
using platform::foundation::JsonValue;

JsonValue describe(const std::string& text);
JsonValue describe(const std::vector<std::string>& texts);
/// A pair as a two-element array [first, second].
JsonValue describe(const std::pair<std::string, std::string>& pair);
JsonValue describe(const std::vector<std::pair<std::string, std::string>>& pairs);
/// An image as {"width": w, "height": h}; an empty image is 0 by 0.
JsonValue describe(const platform::imaging::Image& image);
JsonValue describe(const std::vector<platform::imaging::Image>& images);
/// ISO 8601 in UTC with milliseconds.
JsonValue describe(platform::foundation::Date date);

}  // namespace platform::widgetkit
