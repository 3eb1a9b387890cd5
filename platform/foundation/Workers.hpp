// Work run on threads the process keeps for it, rather than threads made and torn down for
// each piece.
#pragma once

#include <chrono>
#include <functional>
#include <future>
#include <memory>
#include <type_traits>
#include <utility>

namespace platform::foundation {

/// Starts `task` on one of the process's worker threads: one that is idle, else a new one.
/// A worker idle for a while ends. Workers take no signal sent to the process (see
/// SignalsKeptAway). Throws std::system_error when no thread can be had, as std::async does.
void startOnWorker(std::function<void()> task);

/// Starts idle workers until `count` wait (at most the number kept idle), for work to come.
/// Threads are best made before a library is loaded on another thread: the loader holds back
/// new threads until it is done. Workers that cannot be made are left out.
void keepWorkersReady(std::size_t count);

/// A task's result, as std::async's future: waited for when dropped, so that a task never
/// outlives what it was handed.
template <class T>
class Joined {
public:
    Joined() = default;
    explicit Joined(std::future<T> future) : future_(std::move(future)) {}
    Joined(Joined&&) noexcept = default;
    Joined& operator=(Joined&& other) noexcept {
        if (this != &other) {
            if (future_.valid()) future_.wait();
            future_ = std::move(other.future_);
        }
        return *this;
    }
    ~Joined() {
        if (future_.valid()) future_.wait();
    }

    bool valid() const { return future_.valid(); }
    T get() { return future_.get(); }
    void wait() const { future_.wait(); }
    template <class Rep, class Period>
    std::future_status wait_for(const std::chrono::duration<Rep, Period>& d) const {
        return future_.wait_for(d);
    }

private:
    std::future<T> future_;
};

/// Runs `task` on a worker (see startOnWorker); its result comes through the handle.
template <class F>
auto onWorker(F&& task) -> Joined<std::invoke_result_t<std::decay_t<F>&>> {
    using R = std::invoke_result_t<std::decay_t<F>&>;
    auto packaged = std::make_shared<std::packaged_task<R()>>(std::forward<F>(task));
    Joined<R> result(packaged->get_future());
    startOnWorker([packaged] { (*packaged)(); });
    return result;
}

/// As onWorker, run on the calling thread when the result is first asked for.
template <class F>
auto deferred(F&& task) -> Joined<std::invoke_result_t<std::decay_t<F>&>> {
    return Joined<std::invoke_result_t<std::decay_t<F>&>>(std::async(std::launch::deferred, std::forward<F>(task)));
}

}  // namespace platform::foundation
