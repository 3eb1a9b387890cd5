#include <gtest/gtest.h>

#include <cstdio>
#include <ctime>

#include "platform/foundation/Date.hpp"

using namespace platform::foundation;

namespace {

// 2026-12-17T12:15:04.000Z
constexpr Date sample{1'797'509'704'000};

TEST(Iso8601, WritesUtcWithMilliseconds) {
    struct Case { std::int64_t ms; const char* text; };
    const Case cases[] = {
        {0, "1970-01-01T00:00:00.000Z"},
        {sample.millisecondsSince1970, "2026-12-17T12:15:04.000Z"},
        {sample.millisecondsSince1970 + 999, "2026-12-17T12:15:04.999Z"},
        {951'782'400'000, "2000-02-29T00:00:00.000Z"},       // leap day of a year divisible by 400
        {4'107'542'400'000, "2100-03-01T00:00:00.000Z"},     // 2100 has no 29 February
        {1'798'761'599'999, "2026-12-31T23:59:59.999Z"},
        {-1, "1969-12-31T23:59:59.999Z"},                    // before 1970 rounds down
        {-86'400'000, "1969-12-31T00:00:00.000Z"},
        {-62'135'596'800'000, "0001-01-01T00:00:00.000Z"},
        {253'402'300'799'999, "9999-12-31T23:59:59.999Z"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(iso8601(Date{c.ms}), c.text);
    }
    // The ends of the range are written without overflowing.
    EXPECT_FALSE(iso8601(Date{INT64_MAX}).empty());
    EXPECT_FALSE(iso8601(Date{INT64_MIN}).empty());
}

// Adding carries into the larger components instead of wrapping within one.
TEST(CalendarDateByAdding, CarriesAcrossMinuteDayAndYear) {
    struct Case { const char* from; CalendarComponent component; int value; const char* to; };
    const Case cases[] = {
        {"2026-12-17T12:15:04.000Z", CalendarComponent::Second, 30, "2026-12-17T12:15:34.000Z"},
        {"2026-12-17T12:15:45.000Z", CalendarComponent::Second, 30, "2026-12-17T12:16:15.000Z"},
        {"2026-12-17T12:59:58.250Z", CalendarComponent::Second, 5, "2026-12-17T13:00:03.250Z"},
        {"2026-12-17T23:59:45.000Z", CalendarComponent::Second, 30, "2026-12-18T00:00:15.000Z"},
        {"2026-12-31T23:59:59.000Z", CalendarComponent::Second, 5, "2027-01-01T00:00:04.000Z"},
        {"2028-02-28T23:59:50.000Z", CalendarComponent::Second, 30, "2028-02-29T00:00:20.000Z"},
        {"2026-12-17T12:15:04.000Z", CalendarComponent::Second, -30, "2026-12-17T12:14:34.000Z"},
        {"2026-12-17T12:15:04.000Z", CalendarComponent::Minute, 50, "2026-12-17T13:05:04.000Z"},
        {"2026-12-31T22:00:00.000Z", CalendarComponent::Hour, 3, "2027-01-01T01:00:00.000Z"},
        {"2026-12-17T12:15:04.000Z", CalendarComponent::Day, 15, "2027-01-01T12:15:04.000Z"},
        {"2026-12-17T12:15:04.000Z", CalendarComponent::Second, 86'400 * 366, "2027-12-18T12:15:04.000Z"},
    };
    // The C library's timegm is the independent reference for the starting dates.
    auto dateOf = [](const char* text) {
        std::tm tm{};
        int ms = 0;
        EXPECT_EQ(std::sscanf(text, "%d-%d-%dT%d:%d:%d.%dZ", &tm.tm_year, &tm.tm_mon, &tm.tm_mday, &tm.tm_hour,
                              &tm.tm_min, &tm.tm_sec, &ms), 7);
        tm.tm_year -= 1900;
        tm.tm_mon -= 1;
        return Date{static_cast<std::int64_t>(timegm(&tm)) * 1000 + ms};
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.from) + " + " + std::to_string(c.value));
        Date from = dateOf(c.from);
        ASSERT_EQ(iso8601(from), c.from);
        EXPECT_EQ(iso8601(Calendar::current().dateByAdding(c.component, c.value, from)), c.to);
    }
    // Near the end of the range the sum stays at the end instead of wrapping round.
    EXPECT_EQ(Calendar::current().dateByAdding(CalendarComponent::Day, 10, Date{INT64_MAX - 5}), Date{INT64_MAX});
    EXPECT_EQ(Calendar::current().dateByAdding(CalendarComponent::Day, -10, Date{INT64_MIN + 5}), Date{INT64_MIN});
}

TEST(Clocks, FixedClockAdvancesOnlyWhenTold) {
    FixedClock fixed(sample);
    EXPECT_EQ(fixed.now(), sample);
    fixed.advance(std::chrono::seconds(30));
    EXPECT_EQ(iso8601(fixed.now()), "2026-12-17T12:15:34.000Z");
    // The system clock is past the time this code was written.
    EXPECT_GT(systemClock().now().millisecondsSince1970, 1'767'225'600'000);
}

}  // namespace
