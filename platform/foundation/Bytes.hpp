// Raw bytes as read from a file or decoded from base64.
#pragma once

#include <string>

namespace platform::foundation {

/// Bytes are kept in a std::string: contiguous, cheap to move, and viewable as std::string_view.
using Bytes = std::string;

}  // namespace platform::foundation
