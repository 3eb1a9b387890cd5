// Sources of random words.
#pragma once

#include <cstdint>

namespace platform::foundation {

/// A source of uniformly distributed 64-bit words.
class RandomSource {
public:
    virtual ~RandomSource() = default;
    virtual std::uint64_t nextWord() = 0;
};

/// The system's random source (the kernel's generator); safe to share between threads.
RandomSource& systemRandomSource();

}  // namespace platform::foundation
