#include "widgets/countries/RandomIndex.hpp"

namespace widgets {

std::uint64_t randomIndexBelow(std::uint64_t n, RandomSource& source) {
    if (n <= 1) return 0;
    // Words below 2^64 mod n would make the low indices likelier: draw again on those.
    const std::uint64_t rejectBelow = (0 - n) % n;
    while (true) {
        const std::uint64_t word = source.nextWord();
        if (word >= rejectBelow) return word % n;
    }
}

}  // namespace widgets
