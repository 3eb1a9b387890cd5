#include "platform/widgetkit/Describe.hpp"

#include "platform/foundation/Json.hpp"

namespace platform::widgetkit {

using platform::foundation::JsonArray;
using platform::foundation::jsonInteger;
using platform::foundation::jsonString;

JsonValue describe(const std::string& text) { return jsonString(text); }

JsonValue describe(const std::vector<std::string>& texts) {
    JsonArray array;
    array.reserve(texts.size());
    for (const auto& text : texts) array.push_back(jsonString(text));
    return JsonValue{std::move(array)};
}

JsonValue describe(const std::pair<std::string, std::string>& pair) {
    return JsonValue{JsonArray{jsonString(pair.first), jsonString(pair.second)}};
}

JsonValue describe(const std::vector<std::pair<std::string, std::string>>& pairs) {
    JsonArray array;
    array.reserve(pairs.size());
    for (const auto& pair : pairs) array.push_back(describe(pair));
    return JsonValue{std::move(array)};
}

JsonValue describe(const platform::imaging::Image& image) {
    const bool empty = image.empty();
    return JsonValue{JsonObject{
        {"width", jsonInteger(empty ? 0 : image.width())},
        {"height", jsonInteger(empty ? 0 : image.height())},
    }};
}

JsonValue describe(const std::vector<platform::imaging::Image>& images) {
    JsonArray array;
    array.reserve(images.size());
    for (const auto& image : images) array.push_back(describe(image));
    return JsonValue{std::move(array)};
}

JsonValue describe(platform::foundation::Date date) { return jsonString(platform::foundation::iso8601(date)); }

}  // namespace platform::widgetkit
