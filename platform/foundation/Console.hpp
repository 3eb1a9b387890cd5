// The console: the one place messages for a developer are written.
#pragma once

#include <mutex>
#include <string>
#include <string_view>
#include <vector>

namespace platform::foundation {

class Console {
public:
    virtual ~Console() = default;
    virtual void print(std::string_view line) = 0;  ///< writes the line and a line end
};

/// Standard error, so that commands keep standard output for their results. Thread-safe:
/// each line is written whole.
Console& standardConsole();

/// Keeps the lines printed, for tests and for hosts that show them later.
class RecordingConsole : public Console {
public:
    void print(std::string_view line) override;
    std::vector<std::string> lines() const;

private:
    mutable std::mutex mutex_;
    std::vector<std::string> lines_;
};

}  // namespace platform::foundation
