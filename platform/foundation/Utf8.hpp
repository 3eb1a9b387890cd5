// UTF-8 validation and decoding.
#pragma once

#include <string>
#include <string_view>

namespace platform::foundation {

bool isValidUtf8(std::string_view bytes);

/// The bytes as text: unchanged when they are valid UTF-8 (nothing trimmed, a byte-order
/// mark kept as it is), the empty text otherwise.
std::string decodeUtf8(std::string_view bytes);

}  // namespace platform::foundation
