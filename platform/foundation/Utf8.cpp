#include "platform/foundation/Utf8.hpp"

#include <simdjson.h>

namespace platform::foundation {

bool isValidUtf8(std::string_view bytes) {
    return simdjson::validate_utf8(bytes.data(), bytes.size());
}

std::string decodeUtf8(std::string_view bytes) {
    if (!isValidUtf8(bytes)) return {};
    return std::string(bytes);
}

}  // namespace platform::foundation
