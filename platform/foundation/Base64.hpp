// Standard base64 (RFC 4648) decoding with no options.
#pragma once

#include <optional>
#include <string_view>

#include "platform/foundation/ByteBuffer.hpp"
#include "platform/foundation/Bytes.hpp"

namespace platform::foundation {

/// Standard alphabet, padding required; any other character (line breaks and spaces
/// included) makes the decoding fail. The empty text decodes to no bytes.
std::optional<Bytes> decodeBase64(std::string_view text);

/// As decodeBase64, into memory nothing wrote before (no zero-filling first), for bytes that
/// are kept: a photo's megabytes.
std::optional<ByteBuffer> decodeBase64Unwritten(std::string_view text);

}  // namespace platform::foundation
