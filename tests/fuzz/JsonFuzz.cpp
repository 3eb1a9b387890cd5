// The JSON reader on any bytes: it never fails otherwise than by giving nothing, and what it
// reads is written as valid UTF-8 JSON that reads back as the same document.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "platform/foundation/Json.hpp"
#include "platform/foundation/Utf8.hpp"
#include "tests/fuzz/Check.hpp"

namespace foundation = platform::foundation;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    const auto parsed = foundation::parseJson(bytes);
    if (!parsed) return 0;
    FUZZ_CHECK(parsed->array() || parsed->object());
    for (bool pretty : {false, true}) {
        const std::string written = foundation::writeJson(*parsed, pretty);
        FUZZ_CHECK(foundation::isValidUtf8(written));
        const auto reread = foundation::parseJson(written);
        FUZZ_CHECK(reread.has_value());
        // Strings that were not UTF-8 are replaced once; after that the text is stable.
        FUZZ_CHECK(foundation::writeJson(*reread, pretty) == written);
    }
    return 0;
}
