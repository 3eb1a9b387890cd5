// The random pick: every index below n equally likely, whatever n is.
#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <limits>
#include <random>
#include <vector>

#include "tests/widgets/Fixtures.hpp"
#include "widgets/countries/RandomIndex.hpp"

namespace {

constexpr std::uint64_t maxWord = std::numeric_limits<std::uint64_t>::max();

// Words from the top of the range that a plain modulo would fold onto the low indices are drawn
// again; the expected index is what the first accepted word gives.
struct Case {
    const char* name;
    std::uint64_t n;
    std::vector<std::uint64_t> words;
    std::uint64_t index;
    int draws;
};

const Case cases[] = {
    {"one choice draws nothing", 1, {}, 0, 0},
    {"power of two takes every word", 4, {maxWord}, 3, 1},
    // 2^64 mod 3 = 1: the word 0 is rejected.
    {"three rejects the lowest word", 3, {0, 5}, 2, 2},
    {"three accepts 1", 3, {1}, 1, 1},
    // For n = 2^63 + 1, 2^64 mod n = 2^63 - 1: about half the words are drawn again.
    {"large n rejects small words", (std::uint64_t{1} << 63) + 1, {5, 7, (std::uint64_t{1} << 63) + 10}, 9, 3},
    {"large n accepts the threshold", (std::uint64_t{1} << 63) + 1, {(std::uint64_t{1} << 63) - 1}, (std::uint64_t{1} << 63) - 1, 1},
};

TEST(RandomIndexBelow, RejectsTheBiasedWords) {
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        fixtures::ReplayRandom source(c.words);
        EXPECT_EQ(widgets::randomIndexBelow(c.n, source), c.index);
        EXPECT_EQ(source.draws, c.draws);
    }
}

class SeededRandom final : public widgets::RandomSource {
public:
    explicit SeededRandom(std::uint64_t seed) : engine_(seed) {}
    std::uint64_t nextWord() override { return engine_(); }

private:
    std::mt19937_64 engine_;
};

// A smoke check of uniformity with a fixed seed: chi-square over 6 buckets stays far below the
// 0.1 % critical value (20.5 for 5 degrees of freedom).
TEST(RandomIndexBelow, SpreadsEvenly) {
    SeededRandom source(20261217);
    constexpr int draws = 60'000;
    std::array<int, 6> counts{};
    for (int i = 0; i < draws; ++i) ++counts[widgets::randomIndexBelow(counts.size(), source)];
    const double expected = double(draws) / counts.size();
    double chiSquare = 0;
    for (int count : counts) chiSquare += (count - expected) * (count - expected) / expected;
    EXPECT_LT(chiSquare, 20.5);
}

TEST(RandomIndexBelow, SystemSourceStaysInRange) {
    std::array<int, 3> counts{};
    for (int i = 0; i < 300; ++i) {
        const auto index = widgets::randomIndexBelow(counts.size(), platform::foundation::systemRandomSource());
        ASSERT_LT(index, counts.size());
        ++counts[index];
    }
    for (int count : counts) EXPECT_GT(count, 0);  // each has a chance of 1 - (2/3)^300 to show
}

}  // namespace
