// A notification centre: synchronous posting to observers, in order. There is no process-wide
// one: whoever runs intents hands them the centre that the app observes.
#pragma once

#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace platform::foundation {

struct Notification {
    std::string name;
    const void* object = nullptr;
};

class NotificationCenter {
public:
    using Observer = std::function<void(const Notification&)>;
    using Token = std::size_t;

    /// Observes one name, or every name when `name` is nothing.
    Token addObserver(std::optional<std::string> name, Observer observer);
    void removeObserver(Token token);

    /// Runs every matching observer, in the order they were added, before it returns. An
    /// observer may add or remove observers; one removed during the post is not run.
    void post(const std::string& name, const void* object = nullptr);

private:
    bool isObserving(Token token);

    struct Entry { Token token; std::optional<std::string> name; Observer observer; };
    std::mutex mutex_;
    std::vector<Entry> entries_;
    Token next_ = 1;
};

}  // namespace platform::foundation
