#include "platform/foundation/Memory.hpp"

#include <malloc.h>

namespace platform::foundation {

void giveLargeAllocationsBack() {
    // A fixed threshold also turns off the allocator's raising of it.
    ::mallopt(M_MMAP_THRESHOLD, 256 << 10);
    // Short-lived painting and packing threads would otherwise each take a heap of its own
    // (up to eight per core), holding the freed small blocks of each; two measured as fast.
    ::mallopt(M_ARENA_MAX, 2);
}

void giveFreedMemoryBack() { ::malloc_trim(0); }

}  // namespace platform::foundation
