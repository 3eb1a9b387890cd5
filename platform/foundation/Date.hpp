// Dates, clocks and the current calendar.
#pragma once

#include <chrono>
#include <cstdint>
#include <string>

namespace platform::foundation {

/// A moment, as milliseconds since 1970-01-01T00:00:00Z.
struct Date {
    std::int64_t millisecondsSince1970 = 0;
    auto operator<=>(const Date&) const = default;
};

class Clock {
public:
    virtual ~Clock() = default;
    virtual Date now() const = 0;
};

/// The system clock.
const Clock& systemClock();

class FixedClock : public Clock {
public:
    explicit FixedClock(Date date) : date_(date) {}
    Date now() const override { return date_; }
    void set(Date date) { date_ = date; }
    void advance(std::chrono::milliseconds by) { date_.millisecondsSince1970 += by.count(); }
private:
    Date date_;
};

enum class CalendarComponent { Second, Minute, Hour, Day };

/// The current (Gregorian) calendar.
class Calendar {
public:
    static const Calendar& current();
    /// Adds `value` of a component without wrapping: the larger components carry over.
    Date dateByAdding(CalendarComponent component, int value, Date to) const;
};

/// ISO 8601 in UTC with milliseconds: 2026-12-17T12:15:04.000Z
std::string iso8601(Date date);

}  // namespace platform::foundation
