// A widget's process-wide state behind its own lock: timeline requests write it, views read it.
#pragma once

#include <memory>
#include <mutex>
#include <typeindex>
#include <unordered_map>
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

/// The file-level state of every widget of one extension process. Each widget's state is made
/// from its initial values on first use, from any thread, and lives as long as the store; a
/// host that serves several containers keeps one store for each, so they never see each other.
class WidgetStateStore {
public:
    WidgetStateStore() = default;
    WidgetStateStore(const WidgetStateStore&) = delete;
    WidgetStateStore& operator=(const WidgetStateStore&) = delete;

    template <class State>
    WidgetState<State>& state() const {
        std::lock_guard lock(mutex_);
        std::shared_ptr<void>& slot = states_[std::type_index(typeid(State))];
        if (!slot) slot = std::make_shared<WidgetState<State>>();
        return *static_cast<WidgetState<State>*>(slot.get());
    }

private:
    mutable std::mutex mutex_;
    mutable std::unordered_map<std::type_index, std::shared_ptr<void>> states_;
};

}  // namespace platform::widgetkit
