#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <csignal>
#include <condition_variable>
#include <mutex>
#include <stdexcept>
#include <thread>
#include <vector>

#include <pthread.h>

#include "platform/foundation/Workers.hpp"

using platform::foundation::deferred;
using platform::foundation::Joined;
using platform::foundation::onWorker;

TEST(Workers, RunTasksAtOnceHandBackResultsAndErrors) {
    // Each task waits until all have started: they can only finish if each has a thread,
    // however many workers are idle or busy.
    constexpr int tasks = 12;
    std::mutex mutex;
    std::condition_variable all;
    int started = 0;
    std::vector<Joined<int>> results;
    for (int i = 0; i < tasks; ++i) {
        results.push_back(onWorker([&, i] {
            std::unique_lock lock(mutex);
            if (++started == tasks) all.notify_all();
            all.wait(lock, [&] { return started == tasks; });
            return i * i;
        }));
    }
    for (int i = 0; i < tasks; ++i) EXPECT_EQ(results[i].get(), i * i);

    // Run again on the workers left idle.
    Joined<int> failing = onWorker([]() -> int { throw std::runtime_error("no pixels"); });
    EXPECT_THROW(failing.get(), std::runtime_error);
    EXPECT_EQ(onWorker([] { return 7; }).get(), 7);

    bool ranHere = false;
    const auto here = std::this_thread::get_id();
    Joined<void> later = deferred([&] { ranHere = std::this_thread::get_id() == here; });
    later.get();
    EXPECT_TRUE(ranHere);
}

TEST(Workers, AResultDroppedUnreadIsWaitedForAndWorkersTakeNoStopSignals) {
    std::atomic<bool> done{false};
    std::atomic<bool> interruptBlocked{false};
    {
        Joined<void> task = onWorker([&] {
            sigset_t mask;
            pthread_sigmask(SIG_SETMASK, nullptr, &mask);
            interruptBlocked = sigismember(&mask, SIGINT) == 1 && sigismember(&mask, SIGTERM) == 1;
            std::this_thread::sleep_for(std::chrono::milliseconds(30));
            done = true;
        });
    }
    EXPECT_TRUE(done) << "the task still ran when its result was dropped";
    EXPECT_TRUE(interruptBlocked);
}
