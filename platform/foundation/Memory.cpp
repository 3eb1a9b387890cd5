#include "platform/foundation/Memory.hpp"

#include <malloc.h>

namespace platform::foundation {

void giveLargeAllocationsBack() {
    // A fixed threshold also turns off the allocator's raising of it.
    ::mallopt(M_MMAP_THRESHOLD, 256 << 10);
}

}  // namespace platform::foundation
