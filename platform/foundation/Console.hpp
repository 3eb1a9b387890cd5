// The console: the one place messages for a developer are written.
#pragma once

#include <string_view>

namespace platform::foundation {

class Console {
public:
    virtual ~Console() = default;
    virtual void print(std::string_view line) = 0;  ///< writes the line and a line end
};

/// Standard error, so that commands keep standard output for their results.
Console& standardConsole();

}  // namespace platform::foundation
