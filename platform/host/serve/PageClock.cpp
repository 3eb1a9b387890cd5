#include "platform/host/serve/PageClock.hpp"

#include <cmath>

namespace platform::host::serve {

PageClock::PageClock(foundation::Date start, bool paused)
    : anchor_(start), anchorReal_(RealClock::now()), paused_(paused) {}

foundation::Date PageClock::nowLocked(RealClock::time_point real) const {
    if (paused_) return anchor_;
    const double elapsed = std::chrono::duration<double, std::milli>(real - anchorReal_).count();
    return {anchor_.millisecondsSince1970 + static_cast<std::int64_t>(std::floor(elapsed * rate_))};
}

foundation::Date PageClock::now() const {
    std::lock_guard lock(mutex_);
    return nowLocked(RealClock::now());
}

PageClock::Status PageClock::status() const {
    std::lock_guard lock(mutex_);
    return {nowLocked(RealClock::now()), rate_, paused_};
}

void PageClock::pause() {
    std::lock_guard lock(mutex_);
    const auto real = RealClock::now();
    anchor_ = nowLocked(real);
    anchorReal_ = real;
    paused_ = true;
}

void PageClock::run() {
    std::lock_guard lock(mutex_);
    anchorReal_ = RealClock::now();  // a paused clock shows its anchor
    paused_ = false;
}

bool PageClock::setRate(double rate) {
    if (!std::isfinite(rate) || rate < 1 || rate > maximumRate) return false;
    std::lock_guard lock(mutex_);
    const auto real = RealClock::now();
    anchor_ = nowLocked(real);
    anchorReal_ = real;
    rate_ = rate;
    return true;
}

void PageClock::jumpTo(foundation::Date date) {
    std::lock_guard lock(mutex_);
    anchor_ = date;
    anchorReal_ = RealClock::now();
}

std::optional<PageClock::RealClock::duration> PageClock::realTimeUntil(foundation::Date date) const {
    std::lock_guard lock(mutex_);
    const auto ahead = date.millisecondsSince1970 - nowLocked(RealClock::now()).millisecondsSince1970;
    if (ahead <= 0) return RealClock::duration::zero();
    if (paused_) return std::nullopt;
    // Round up, so that whoever waits this long finds the date reached.
    const auto real = std::chrono::duration<double, std::milli>(std::ceil(static_cast<double>(ahead) / rate_));
    return std::chrono::duration_cast<RealClock::duration>(real) + std::chrono::milliseconds(1);
}

}  // namespace platform::host::serve
