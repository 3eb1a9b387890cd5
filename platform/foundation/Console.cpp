#include "platform/foundation/Console.hpp"

#include <cstdio>
#include <mutex>
#include <string>

namespace platform::foundation {
namespace {

class StandardErrorConsole final : public Console {
public:
    void print(std::string_view line) override {
        // One write per line, under a lock, so lines from several threads never interleave.
        std::string buffer;
        buffer.reserve(line.size() + 1);
        buffer.append(line);
        buffer.push_back('\n');
        std::lock_guard lock(mutex_);
        std::fwrite(buffer.data(), 1, buffer.size(), stderr);
        std::fflush(stderr);
    }

private:
    std::mutex mutex_;
};

}  // namespace

Console& standardConsole() {
    static StandardErrorConsole console;
    return console;
}

void RecordingConsole::print(std::string_view line) {
    std::lock_guard lock(mutex_);
    lines_.emplace_back(line);
}

std::vector<std::string> RecordingConsole::lines() const {
    std::lock_guard lock(mutex_);
    return lines_;
}

}  // namespace platform::foundation
