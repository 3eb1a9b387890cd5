// A widget's process-wide state behind its own lock: timeline requests write it, views read it.
#pragma once

#include <mutex>
#include <utility>

namespace platform::widgetkit {

template <class State>
class WidgetState {
public:
    WidgetState() = default;
    explicit WidgetState(State initial) : state_(std::move(initial)) {}
    WidgetState(const WidgetState&) = delete;
    WidgetState& operator=(const WidgetState&) = delete;

    /// Runs `f` with the state while holding the lock; returns what `f` returns.
    template <class F>
    decltype(auto) read(F&& f) const {
        std::lock_guard lock(mutex_);
        return std::forward<F>(f)(static_cast<const State&>(state_));
    }
    template <class F>
    decltype(auto) write(F&& f) {
        std::lock_guard lock(mutex_);
        return std::forward<F>(f)(state_);
    }
    /// A copy taken under the lock.
    State snapshot() const {
        std::lock_guard lock(mutex_);
        return state_;
    }

private:
    mutable std::mutex mutex_;
    State state_{};
};

}  // namespace platform::widgetkit
