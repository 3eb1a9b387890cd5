// How the process's allocator hands memory back to the system.
#pragma once

namespace platform::foundation {

/// Makes every allocation of 256 KiB or more a map of its own, given back whole when freed.
/// The allocator otherwise raises that line to the size of the largest block freed (up to
/// 32 MiB), after which pixel rows, pictures and drawing surfaces of a few megabytes come from
/// its per-thread heaps, which keep them after they are freed: several megabytes resident for
/// nothing in a process that decodes and paints on several threads. For the same reason the
/// threads share two heaps rather than one each (each keeps what was freed in it), and each
/// keeps up to 768 KiB free at its top for the next blocks rather than giving it back. Called
/// once, first thing, before any thread is started.
void giveLargeAllocationsBack();

/// Hands the system the memory the allocator holds free, between one piece of work and a
/// larger next one.
void giveFreedMemoryBack();

}  // namespace platform::foundation
