// Decoding of text, string lists, pair lists and base64 images.
#include "data/Decode.hpp"

#include "platform/foundation/Base64.hpp"
#include "platform/foundation/Json.hpp"
#include "platform/foundation/Utf8.hpp"

namespace data {

namespace foundation = platform::foundation;

std::string decodeText(std::string_view bytes) { return foundation::decodeUtf8(bytes); }

Decoded<std::vector<std::string>> decodeStringList(std::string_view bytes) {
    std::optional<foundation::JsonValue> parsed = foundation::parseJson(bytes);
    if (!parsed) return {DecodeStatus::ParseFailure, {}};
    auto* array = std::get_if<foundation::JsonArray>(&parsed->value);
    if (!array) return {DecodeStatus::WrongShape, {}};
    for (const auto& element : *array) {
        if (!element.string()) return {DecodeStatus::WrongShape, {}};
    }
    // Move the strings out of the parsed tree: an image list may hold megabytes of base64.
    std::vector<std::string> strings;
    strings.reserve(array->size());
    for (auto& element : *array) strings.push_back(std::move(std::get<std::string>(element.value)));
    return {DecodeStatus::Value, std::move(strings)};
}

Decoded<std::vector<Pair>> decodePairList(std::string_view bytes) {
    std::optional<foundation::JsonValue> parsed = foundation::parseJson(bytes);
    if (!parsed) return {DecodeStatus::ParseFailure, {}};
    const auto* array = parsed->array();
    if (!array) return {DecodeStatus::WrongShape, {}};
    std::vector<Pair> pairs;
    for (const auto& element : *array) {
        const auto* object = element.object();
        if (!object) return {DecodeStatus::WrongShape, {}};
        for (const auto& member : *object) {
            if (!member.second.string()) return {DecodeStatus::WrongShape, {}};
        }
        const auto* key = element.member("key");
        const auto* value = element.member("value");
        if (key && value) pairs.emplace_back(*key->string(), *value->string());
    }
    return {DecodeStatus::Value, std::move(pairs)};
}

DecodedImage decodeImage(std::string_view base64) {
    std::optional<foundation::Bytes> bytes = foundation::decodeBase64(base64);
    if (!bytes) return {std::nullopt, ImageFailure::Base64};
    if (bytes->empty()) return {std::nullopt, ImageFailure::NotAnImage};
    std::optional<platform::imaging::Image> image = platform::imaging::Image::fromData(*bytes);
    if (!image) return {std::nullopt, ImageFailure::NotAnImage};
    return {std::move(image), ImageFailure::None};
}

}  // namespace data
