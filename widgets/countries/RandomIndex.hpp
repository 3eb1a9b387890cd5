// The random pick of the Visited Countries widget.
#pragma once

#include <cstdint>

namespace widgets {

/// A source of uniformly distributed 64-bit words.
class RandomSource {
public:
    virtual ~RandomSource() = default;
    virtual std::uint64_t nextWord() = 0;
};

/// The system's random source (the kernel's generator); safe to share between threads.
RandomSource& systemRandomSource();

/// An index i with 0 <= i < n, every value equally likely. `n` must be at least 1; 0 gives 0.
std::uint64_t randomIndexBelow(std::uint64_t n, RandomSource& source = systemRandomSource());

}  // namespace widgets
