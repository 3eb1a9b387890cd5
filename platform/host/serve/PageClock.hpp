// The clock that the served widgets see: it runs from a chosen moment at a chosen rate, can be
// paused and can jump ahead, whatever the machine's clock does.
#pragma once

#include <chrono>
#include <mutex>
#include <optional>

#include "platform/foundation/Date.hpp"

namespace platform::host::serve {

class PageClock : public foundation::Clock {
public:
    using RealClock = std::chrono::steady_clock;

    static constexpr double maximumRate = 1440;  ///< a day in a minute

    explicit PageClock(foundation::Date start, bool paused = false);

    foundation::Date now() const override;

    struct Status {
        foundation::Date now;
        double rate = 1;
        bool paused = false;
    };
    Status status() const;

    void pause();
    void run();
    /// Runs `rate` times as fast as real time from now on: a rate from 1 to the maximum.
    /// False, and no change, for any other.
    bool setRate(double rate);
    /// Moves to `date` (also backwards); a running clock goes on from there.
    void jumpTo(foundation::Date date);

    /// How long in real time until the clock shows `date`: zero when it already has, nothing
    /// while it is paused.
    std::optional<RealClock::duration> realTimeUntil(foundation::Date date) const;

private:
    foundation::Date nowLocked(RealClock::time_point real) const;

    mutable std::mutex mutex_;
    foundation::Date anchor_;         ///< what the clock showed at `anchorReal_`
    RealClock::time_point anchorReal_;
    double rate_ = 1;
    bool paused_ = false;
};

}  // namespace platform::host::serve
