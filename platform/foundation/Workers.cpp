#include "platform/foundation/Workers.hpp"

#include <algorithm>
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
/// Workers kept waiting at most: each holds the stack its work grew (20-60 KB measured in a
/// render). A render hands out bursts of bands, strips and decodes, a few dozen in all; with
/// fewer kept, a thread is made for most of them, and ending a thread gives its stack back at
/// the cost of interrupting every processor the process runs on.
constexpr std::size_t maxIdle = 8;

class Workers {
public:
    void start(std::function<void()> task) {
        std::unique_lock lock(mutex_);
        tasks_.push_back(std::move(task));
        if (tasks_.size() <= idle_ + starting_) {  // one waiting, or about to look, takes it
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

    void keepReady(std::size_t count) {
        std::unique_lock lock(mutex_);
        count = std::min(count, maxIdle);
        while (idle_ + starting_ < count) {
            try {
                const SignalsKeptAway keptAway;
                std::thread([this] { work(true); }).detach();
                ++starting_;
            } catch (...) {
                return;  // no more threads to be had: work starts them as it comes
            }
        }
    }

private:
    void work(bool started = false) {
        std::unique_lock lock(mutex_);
        if (started) --starting_;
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
    std::size_t starting_ = 0;  ///< made by keepReady, not yet waiting
};

Workers& workers() {
    // Never torn down: workers idle at exit wait on it.
    static Workers* shared = new Workers;
    return *shared;
}

}  // namespace

void startOnWorker(std::function<void()> task) { workers().start(std::move(task)); }

void keepWorkersReady(std::size_t count) { workers().keepReady(count); }

}  // namespace platform::foundation
