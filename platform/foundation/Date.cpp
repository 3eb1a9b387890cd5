#include "platform/foundation/Date.hpp"

#include <cstdio>
#include <limits>

namespace platform::foundation {
namespace {

class SystemClock final : public Clock {
public:
    Date now() const override {
        auto since = std::chrono::system_clock::now().time_since_epoch();
        return Date{std::chrono::duration_cast<std::chrono::milliseconds>(since).count()};
    }
};

std::int64_t millisecondsPer(CalendarComponent component) {
    switch (component) {
    case CalendarComponent::Second: return 1000;
    case CalendarComponent::Minute: return 60'000;
    case CalendarComponent::Hour: return 3'600'000;
    case CalendarComponent::Day: return 86'400'000;
    }
    return 0;
}

std::int64_t floorDivide(std::int64_t a, std::int64_t b) {
    std::int64_t q = a / b;
    return (a % b != 0 && (a < 0) != (b < 0)) ? q - 1 : q;
}

struct CivilDate {
    std::int64_t year;
    int month;
    int day;
};

// Year, month and day of a count of days since 1970-01-01 in the proleptic Gregorian
// calendar, counted in 400-year eras of 146,097 days so that any 64-bit count works.
CivilDate civilFromDays(std::int64_t days) {
    days += 719'468;  // from 0000-03-01, so that leap days fall at the end of a year
    std::int64_t era = floorDivide(days, 146'097);
    std::int64_t dayOfEra = days - era * 146'097;
    std::int64_t yearOfEra = (dayOfEra - dayOfEra / 1460 + dayOfEra / 36'524 - dayOfEra / 146'096) / 365;
    std::int64_t dayOfYear = dayOfEra - (365 * yearOfEra + yearOfEra / 4 - yearOfEra / 100);
    std::int64_t shiftedMonth = (5 * dayOfYear + 2) / 153;  // March is 0
    int day = static_cast<int>(dayOfYear - (153 * shiftedMonth + 2) / 5 + 1);
    int month = static_cast<int>(shiftedMonth < 10 ? shiftedMonth + 3 : shiftedMonth - 9);
    std::int64_t year = yearOfEra + era * 400 + (month <= 2 ? 1 : 0);
    return {year, month, day};
}

}  // namespace

const Clock& systemClock() {
    static const SystemClock clock;
    return clock;
}

const Calendar& Calendar::current() {
    static const Calendar calendar;
    return calendar;
}

// The calendar works in UTC, where every day has 86,400 seconds, so adding a component is
// adding its length; the larger components carry by themselves. A sum beyond the range of
// a date stays at the nearest end.
Date Calendar::dateByAdding(CalendarComponent component, int value, Date to) const {
    std::int64_t delta = static_cast<std::int64_t>(value) * millisecondsPer(component);
    std::int64_t result;
    if (__builtin_add_overflow(to.millisecondsSince1970, delta, &result))
        result = delta > 0 ? std::numeric_limits<std::int64_t>::max() : std::numeric_limits<std::int64_t>::min();
    return Date{result};
}

std::string iso8601(Date date) {
    std::int64_t ms = date.millisecondsSince1970;
    std::int64_t days = ms / 86'400'000;
    std::int64_t inDay = ms % 86'400'000;
    if (inDay < 0) {  // before 1970: count back to the start of the day
        inDay += 86'400'000;
        --days;
    }

    CivilDate civil = civilFromDays(days);
    int hour = static_cast<int>(inDay / 3'600'000);
    int minute = static_cast<int>(inDay / 60'000 % 60);
    int second = static_cast<int>(inDay / 1000 % 60);
    int milli = static_cast<int>(inDay % 1000);

    char buffer[64];
    int n = std::snprintf(buffer, sizeof buffer, "%04lld-%02d-%02dT%02d:%02d:%02d.%03dZ",
                          static_cast<long long>(civil.year), civil.month, civil.day, hour, minute, second, milli);
    return std::string(buffer, n > 0 ? static_cast<std::size_t>(n) : 0);
}

}  // namespace platform::foundation
