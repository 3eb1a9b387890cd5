// Standard base64 (RFC 4648) decoding with no options.
#pragma once

#include <cstddef>
#include <functional>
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
/// As above, telling `read` after each step (a few hundred kilobytes of text) how far the
/// text has been decoded, as the leading run done so far: a caller may let that part go.
std::optional<ByteBuffer> decodeBase64Unwritten(std::string_view text,
                                                const std::function<void(std::string_view)>& read);

/// How many bytes decodeBase64 would give for `text`, or nothing exactly when it would fail;
/// reads the text once and writes nothing.
std::optional<std::size_t> checkBase64(std::string_view text);

}  // namespace platform::foundation
