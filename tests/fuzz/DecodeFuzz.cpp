// The container decoders on any bytes: text, string and pair lists, and the images of a list.
// The shortcut for plain string lists agrees with the full parser, and the value count that
// guards the reads is never below what parsing builds.
#include <algorithm>
#include <cstddef>
#include <memory>
#include <cstdint>
#include <string_view>

#include "data/Decode.hpp"
#include "platform/foundation/Json.hpp"
#include "platform/foundation/Utf8.hpp"
#include "tests/fuzz/Check.hpp"

namespace {

namespace foundation = platform::foundation;

std::size_t valuesIn(const foundation::JsonValue& value) {
    std::size_t count = 1;
    if (const auto* array = value.array()) {
        for (const auto& element : *array) count += valuesIn(element);
    } else if (const auto* object = value.object()) {
        for (const auto& member : *object) count += 1 + valuesIn(member.second);
    }
    return count;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);

    const std::string text = data::decodeText(bytes);
    FUZZ_CHECK(text == bytes || (text.empty() && !foundation::isValidUtf8(bytes)));

    const auto strings = data::decodeStringList(bytes);
    if (const auto plain = data::scanPlainStringList(bytes)) {
        FUZZ_CHECK(strings.status == data::DecodeStatus::Value);
        FUZZ_CHECK(plain->size() == strings.value.size());
        for (std::size_t i = 0; i < plain->size(); ++i) FUZZ_CHECK((*plain)[i] == strings.value[i]);
    }
    const auto pairs = data::decodePairList(bytes);
    // Both parse the same JSON: a parse failure is one for both.
    FUZZ_CHECK((strings.status == data::DecodeStatus::ParseFailure) ==
               (pairs.status == data::DecodeStatus::ParseFailure));

    if (const auto parsed = foundation::parseJson(bytes)) {
        FUZZ_CHECK(data::countJsonValues(bytes, static_cast<std::size_t>(-1)) >= valuesIn(*parsed));
    }

    // The images of the first few strings, as an image list decodes them.
    std::size_t decoded = 0;
    for (const auto& string : strings.value) {
        if (decoded++ == 4) break;
        const auto image = data::decodeImage(string);
        FUZZ_CHECK(image.image.has_value() == (image.failure == data::ImageFailure::None));
        // Kept as text: the same outcome and size.
        foundation::ByteBuffer copy = foundation::ByteBuffer::unwritten(string.size());
        std::copy(string.begin(), string.end(), copy.mutableData());
        const auto shared = std::make_shared<const foundation::ByteBuffer>(std::move(copy));
        const auto kept = data::decodeImage(foundation::SharedSpan(shared, shared->view()));
        FUZZ_CHECK(kept.failure == image.failure);
        if (kept.image) FUZZ_CHECK(kept.image->width() == image.image->width() && kept.image->height() == image.image->height());
    }
    return 0;
}
