// What the processor can do, for code that picks a faster path at run time.
#pragma once

namespace platform::foundation {

/// Whether the processor runs AVX2 instructions (never, off x86). Asked at run time rather
/// than through the loader's function choice, which runs before sanitizer runtimes are ready.
inline bool hasAvx2() {
#if (defined(__x86_64__) || defined(__i386__)) && defined(__GNUC__)
    __builtin_cpu_init();
    return __builtin_cpu_supports("avx2");
#else
    return false;
#endif
}

}  // namespace platform::foundation
