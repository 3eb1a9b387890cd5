// The random pick of the Visited Countries widget.
#pragma once

#include <cstdint>

#include "platform/foundation/Random.hpp"

namespace widgets {

using platform::foundation::RandomSource;

/// An index i with 0 <= i < n, every value equally likely. `n` must be at least 1; 0 gives 0.
std::uint64_t randomIndexBelow(std::uint64_t n, RandomSource& source);

}  // namespace widgets
