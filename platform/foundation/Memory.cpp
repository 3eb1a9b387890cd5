#include "platform/foundation/Memory.hpp"

#include <malloc.h>

namespace platform::foundation {

void giveLargeAllocationsBack() {
    // A fixed threshold also turns off the allocator's raising of it.
    ::mallopt(M_MMAP_THRESHOLD, 256 << 10);
    // Short-lived painting and packing threads would otherwise each take a heap of its own
    // (up to eight per core), holding the freed small blocks of each; two measured as fast.
    ::mallopt(M_ARENA_MAX, 2);
    // A heap gives back its free top once that passes this. At the default (128 KiB) every
    // strip's compressor state and row buffers given back were handed out again moments later
    // by the next one, as fresh pages to fault in, with the heap grown and shrunk each time.
    ::mallopt(M_TRIM_THRESHOLD, 768 << 10);
}

void giveFreedMemoryBack() { ::malloc_trim(0); }

}  // namespace platform::foundation
