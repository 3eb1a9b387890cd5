// Standard base64 (RFC 4648) decoding with no options.
#pragma once

#include <optional>
#include <string_view>

#include "platform/foundation/Bytes.hpp"

namespace platform::foundation {

/// Standard alphabet, padding required; any other character (line breaks and spaces
/// included) makes the decoding fail. The empty text decodes to no bytes.
std::optional<Bytes> decodeBase64(std::string_view text);

}  // namespace platform::foundation
