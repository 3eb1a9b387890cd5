// Turning drawn pictures and lists into the bytes the container files hold.
#pragma once

#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "examples/generator/Pictures.hpp"

namespace examples {

/// PNG bytes of a drawn picture (Cairo's own writer).
std::string pngBytes(const Surface& surface);
/// Baseline JPEG bytes, 4:2:0 chroma, at the given quality (1...100).
std::string jpegBytes(const Surface& surface, int quality);

/// Standard base64 (RFC 4648) with padding and no line breaks.
std::string base64(std::string_view bytes);

/// JSON texts as the host app writes them: one array, compact.
std::string jsonStringList(const std::vector<std::string>& items);
std::string jsonPairList(const std::vector<std::pair<std::string, std::string>>& pairs);

}  // namespace examples
