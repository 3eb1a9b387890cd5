// How the process's allocator hands memory back to the system.
#pragma once

#include <cstddef>

namespace platform::foundation {

/// Makes every allocation of 256 KiB or more a map of its own, given back whole when freed.
/// The allocator otherwise raises that line to the size of the largest block freed (up to
/// 32 MiB), after which pixel rows, pictures and drawing surfaces of a few megabytes come from
/// its per-thread heaps, which keep them after they are freed: several megabytes resident for
/// nothing in a process that decodes and paints on several threads. For the same reason the
/// threads share two heaps rather than one each (each keeps what was freed in it). Called
/// once, first thing, before any thread is started.
void giveLargeAllocationsBack();

/// Has the system make every page of a large buffer about to be written whole at once, in one
/// call: a fresh page met by a write costs a fault each, several microseconds where the
/// system's page tables are kept by a hypervisor. Pages already made are left as they are;
/// smaller buffers, and systems that cannot, are passed over.
void makePagesNow(void* data, std::size_t size);

/// Hands the system the memory the allocator holds free, between one piece of work and a
/// larger next one.
void giveFreedMemoryBack();

}  // namespace platform::foundation
