// The shares seen: divided first, then multiplied, truncated, never capped.
#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>

#include "data/Phrase.hpp"
#include "widgets/highlights/Views.hpp"

namespace {

struct PercentCase {
    std::size_t count;
    std::int64_t percent;
};

TEST(WorldSeenPercent, TruncatesAndIsNotCapped) {
    const PercentCase cases[] = {
        {0, 0}, {1, 0}, {2, 1}, {12, 6}, {50, 25}, {99, 50}, {196, 99}, {197, 100}, {250, 126},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.count);
        EXPECT_EQ(data::seenPercent(c.count, data::worldCountryTotal), c.percent);
    }
}

TEST(UsMapSeenPercent, RoundsTheQuotientBeforeMultiplying) {
    const PercentCase cases[] = {
        {0, 0}, {1, 2}, {12, 24}, {25, 50}, {29, 57}, {49, 98}, {50, 100}, {57, 113}, {58, 115},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.count);
        EXPECT_EQ(data::seenPercent(c.count, data::usStateTotal), c.percent);
    }
}

TEST(WorldSeenGaugeValue, IsTheUnscaledShare) {
    struct Case {
        std::size_t count;
        double value;
    };
    const Case cases[] = {
        {0, 0.0}, {1, 0.005076142131979695}, {50, 0.25380710659898476}, {197, 1.0}, {250, 250.0 / 197.0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.count);
        EXPECT_DOUBLE_EQ(widgets::worldSeenGaugeValue(c.count), c.value);
    }
}

TEST(SeenPercent, StaysDefinedForCountsNoListReaches) {
    const std::size_t huge = ~std::size_t{0};
    EXPECT_EQ(data::seenPercent(huge, data::worldCountryTotal), INT64_MAX);
    EXPECT_EQ(data::seenPercent(huge, data::usStateTotal), INT64_MAX);
}

}  // namespace
