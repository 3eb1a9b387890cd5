#include "platform/foundation/NotificationCenter.hpp"

#include <algorithm>

namespace platform::foundation {

NotificationCenter::Token NotificationCenter::addObserver(std::optional<std::string> name, Observer observer) {
    std::lock_guard lock(mutex_);
    Token token = next_++;
    entries_.push_back(Entry{token, std::move(name), std::move(observer)});
    return token;
}

void NotificationCenter::removeObserver(Token token) {
    std::lock_guard lock(mutex_);
    std::erase_if(entries_, [token](const Entry& e) { return e.token == token; });
}

bool NotificationCenter::isObserving(Token token) {
    std::lock_guard lock(mutex_);
    return std::any_of(entries_.begin(), entries_.end(), [token](const Entry& e) { return e.token == token; });
}

// Observers run outside the lock, from a copy taken when the post starts, so an observer
// may add or remove observers (or post again). One added during the post waits for the
// next post; one removed before its turn is skipped.
void NotificationCenter::post(const std::string& name, const void* object) {
    std::vector<Entry> matching;
    {
        std::lock_guard lock(mutex_);
        for (const Entry& e : entries_)
            if (!e.name || *e.name == name) matching.push_back(e);
    }
    const Notification notification{name, object};
    for (const Entry& e : matching)
        if (isObserving(e.token)) e.observer(notification);
}

}  // namespace platform::foundation
