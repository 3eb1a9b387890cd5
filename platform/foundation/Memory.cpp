#include "platform/foundation/Memory.hpp"

#include <malloc.h>
#include <sys/mman.h>
#include <unistd.h>

#include <cstdint>

namespace platform::foundation {

void giveLargeAllocationsBack() {
    // A fixed threshold also turns off the allocator's raising of it.
    ::mallopt(M_MMAP_THRESHOLD, 256 << 10);
    // Short-lived painting and packing threads would otherwise each take a heap of its own
    // (up to eight per core), holding the freed small blocks of each; two measured as fast.
    ::mallopt(M_ARENA_MAX, 2);
}

void giveFreedMemoryBack() { ::malloc_trim(0); }

void makePagesNow(void* data, std::size_t size) {
#ifdef MADV_POPULATE_WRITE
    // Below this the calls cost about what the faults would.
    constexpr std::size_t smallest = std::size_t{64} << 10;
    if (size < smallest) return;
    static const auto page = static_cast<std::uintptr_t>(::sysconf(_SC_PAGESIZE));
    const auto first = (reinterpret_cast<std::uintptr_t>(data) + page - 1) & ~(page - 1);
    const auto end = (reinterpret_cast<std::uintptr_t>(data) + size) & ~(page - 1);
    if (end > first) ::madvise(reinterpret_cast<void*>(first), end - first, MADV_POPULATE_WRITE);
#else
    (void)data;
    (void)size;
#endif
}

}  // namespace platform::foundation
