// Zeroed memory that is not written to make it so.
#pragma once

#include <cstddef>
#include <cstdlib>
#include <new>

namespace platform::foundation {

/// An allocator for vectors of bytes or pixels that start as zeros. The memory comes from
/// `calloc`, which writes zeros only into reused blocks: a large block mapped fresh from the
/// system is zeros already, and its pages become resident only as the owner writes them, row by
/// row, rather than all at once by a fill. An element made without a value is left as it is,
/// so `resize` costs no more than the allocation.
template <class T>
struct ZeroedAllocator {
    using value_type = T;

    ZeroedAllocator() = default;
    template <class U>
    ZeroedAllocator(const ZeroedAllocator<U>&) noexcept {}

    T* allocate(std::size_t n) {
        void* p = std::calloc(n, sizeof(T));
        if (!p) throw std::bad_alloc();
        return static_cast<T*>(p);
    }
    void deallocate(T* p, std::size_t) noexcept { std::free(p); }

    template <class U>
    void construct(U* p) noexcept {
        ::new (static_cast<void*>(p)) U;  // left as allocated: zeros
    }
    template <class U, class... Args>
    void construct(U* p, Args&&... args) {
        ::new (static_cast<void*>(p)) U(static_cast<Args&&>(args)...);
    }

    template <class U>
    bool operator==(const ZeroedAllocator<U>&) const noexcept {
        return true;
    }
};

}  // namespace platform::foundation
