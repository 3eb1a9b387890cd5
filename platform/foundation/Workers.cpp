#include "platform/foundation/Workers.hpp"

#include <chrono>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>

#include "platform/foundation/Signals.hpp"

namespace platform::foundation {

namespace {

/// How long a worker waits for more work before it ends.
constexpr auto idleLife = std::chrono::milliseconds(500);
/// Workers kept waiting at most: each holds the stack its work grew.
constexpr std::size_t maxIdle = 4;

class Workers {
public:
    void start(std::function<void()> task) {
        std::unique_lock lock(mutex_);
        tasks_.push_back(std::move(task));
        if (tasks_.size() <= idle_) {
            more_.notify_one();
            return;
        }
        // Every idle worker has a task waiting for it already: one more worker.
        try {
            const SignalsKeptAway keptAway;
            std::thread([this] { work(); }).detach();
        } catch (...) {
            tasks_.pop_back();
            throw;
        }
    }

private:
    void work() {
        std::unique_lock lock(mutex_);
        for (;;) {
            if (!tasks_.empty()) {
                std::function<void()> task = std::move(tasks_.front());
                tasks_.pop_front();
                lock.unlock();
                task();
                task = nullptr;  // what it held goes before the worker waits
                lock.lock();
                continue;
            }
            if (idle_ >= maxIdle) return;
            ++idle_;
            const bool woken = more_.wait_for(lock, idleLife, [this] { return !tasks_.empty(); });
            --idle_;
            if (!woken) return;
        }
    }

    std::mutex mutex_;
    std::condition_variable more_;
    std::deque<std::function<void()>> tasks_;
    std::size_t idle_ = 0;
};

Workers& workers() {
    // Never torn down: workers idle at exit wait on it.
    static Workers* shared = new Workers;
    return *shared;
}

}  // namespace

void startOnWorker(std::function<void()> task) { workers().start(std::move(task)); }

}  // namespace platform::foundation
