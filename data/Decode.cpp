// Decoding of text, string lists, pair lists and base64 images.
#include "data/Decode.hpp"

#ifdef __SSE2__
#include <emmintrin.h>
#endif

#include "platform/foundation/Base64.hpp"
#include "platform/foundation/Json.hpp"
#include "platform/foundation/Utf8.hpp"

namespace data {

namespace foundation = platform::foundation;

std::string decodeText(std::string_view bytes) { return foundation::decodeUtf8(bytes); }

namespace {

// A list of plain strings is read by this small scanner rather than the platform's parser:
// it keeps the strings as views into the file's bytes, so a list of several megabytes of
// base64 is neither copied nor built into a tree before its first string is decoded.

bool isPlain(char c) { return c >= 0x20 && c != '"' && c != '\\' && static_cast<unsigned char>(c) < 0x80; }

class PlainListScanner {
public:
    explicit PlainListScanner(std::string_view bytes) : p_(bytes.data()), end_(bytes.data() + bytes.size()) {}

    std::optional<std::vector<std::string_view>> list() {
        std::vector<std::string_view> strings;
        skipSpace();
        if (!consume('[')) return std::nullopt;
        skipSpace();
        if (!consume(']')) {
            for (;;) {
                auto s = string();
                if (!s) return std::nullopt;
                strings.push_back(*s);
                skipSpace();
                if (consume(']')) break;
                if (!consume(',')) return std::nullopt;
                skipSpace();
            }
        }
        skipSpace();
        if (p_ != end_) return std::nullopt;
        return strings;
    }

private:
    std::optional<std::string_view> string() {
        if (!consume('"')) return std::nullopt;
        const char* start = p_;
#ifdef __SSE2__
        // Sixteen bytes at a time, four blocks per step; as signed bytes, controls and non-ASCII
        // are both below 0x20.
        const __m128i quote = _mm_set1_epi8('"'), backslash = _mm_set1_epi8('\\'), space = _mm_set1_epi8(0x20);
        auto stops = [&](const char* at) {
            const __m128i x = _mm_loadu_si128(reinterpret_cast<const __m128i*>(at));
            return _mm_or_si128(_mm_or_si128(_mm_cmpeq_epi8(x, quote), _mm_cmpeq_epi8(x, backslash)),
                                _mm_cmplt_epi8(x, space));
        };
        for (; end_ - p_ >= 64; p_ += 64) {
            const __m128i any = _mm_or_si128(_mm_or_si128(stops(p_), stops(p_ + 16)),
                                             _mm_or_si128(stops(p_ + 32), stops(p_ + 48)));
            if (_mm_movemask_epi8(any) != 0) break;
        }
        for (; end_ - p_ >= 16; p_ += 16) {
            if (_mm_movemask_epi8(stops(p_)) != 0) break;
        }
#endif
        while (p_ != end_ && isPlain(*p_)) ++p_;
        if (!consume('"')) return std::nullopt;
        return std::string_view(start, static_cast<std::size_t>(p_ - start - 1));
    }

    void skipSpace() {
        while (p_ != end_ && (*p_ == ' ' || *p_ == '\n' || *p_ == '\r' || *p_ == '\t')) ++p_;
    }
    bool consume(char c) {
        if (p_ == end_ || *p_ != c) return false;
        ++p_;
        return true;
    }

    const char* p_;
    const char* end_;
};

}  // namespace

std::optional<std::vector<std::string_view>> scanPlainStringList(std::string_view bytes) {
    return PlainListScanner(bytes).list();
}

Decoded<std::vector<std::string>> decodeStringList(std::string_view bytes) {
    if (auto plain = scanPlainStringList(bytes)) {
        return {DecodeStatus::Value, std::vector<std::string>(plain->begin(), plain->end())};
    }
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
