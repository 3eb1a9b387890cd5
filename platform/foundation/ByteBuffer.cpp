#include "platform/foundation/ByteBuffer.hpp"

#include <algorithm>
#include <array>
#include <atomic>
#include <cstdint>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <new>
#include <utility>

#include <fcntl.h>
#include <signal.h>
#include <sys/mman.h>
#include <unistd.h>

namespace platform::foundation {

namespace {

/// Below this, buffers come from the heap; above it, from the system directly.
constexpr std::size_t systemThreshold = std::size_t{256} << 10;
constexpr std::size_t hugePage = std::size_t{2} << 20;

// A mapped file that another process cuts short makes reads past its new end raise SIGBUS.
// Each live map is registered here; the handler puts a zero page over a faulting page of a
// registered map (the read then goes on, seeing zeros) and marks the map damaged, so that
// its reader gives up on the bytes. A fault anywhere else is handed to the previous handler.

struct GuardedRange {
    std::atomic<std::uintptr_t> begin{0};
    std::atomic<std::uintptr_t> end{0};
    std::atomic<bool> damaged{false};
};

constexpr std::size_t guardSlots = 256;
std::array<GuardedRange, guardSlots> guarded;
std::mutex guardMutex;  // taken to claim or free a slot, never by the handler
std::uintptr_t pageSize = static_cast<std::uintptr_t>(::sysconf(_SC_PAGESIZE));
struct sigaction previousAction{};

void onBusError(int signal, siginfo_t* info, void* context) {
    const auto address = reinterpret_cast<std::uintptr_t>(info->si_addr);
    for (GuardedRange& range : guarded) {
        const std::uintptr_t begin = range.begin.load(std::memory_order_acquire);
        if (begin == 0 || address < begin || address >= range.end.load(std::memory_order_acquire)) continue;
        const std::uintptr_t page = address & ~(pageSize - 1);
        if (::mmap(reinterpret_cast<void*>(page), pageSize, PROT_READ,
                   MAP_PRIVATE | MAP_ANONYMOUS | MAP_FIXED, -1, 0) == MAP_FAILED)
            break;
        range.damaged.store(true, std::memory_order_release);
        return;
    }
    // Not ours: as the previous handler would have it.
    if (previousAction.sa_flags & SA_SIGINFO) {
        if (previousAction.sa_sigaction) return previousAction.sa_sigaction(signal, info, context);
    } else if (previousAction.sa_handler != SIG_DFL && previousAction.sa_handler != SIG_IGN) {
        return previousAction.sa_handler(signal);
    }
    ::signal(SIGBUS, SIG_DFL);
    ::raise(SIGBUS);
}

void installHandler() {
    static const bool installed = [] {
        struct sigaction action{};
        action.sa_sigaction = onBusError;
        action.sa_flags = SA_SIGINFO | SA_NODEFER;
        sigemptyset(&action.sa_mask);
        return ::sigaction(SIGBUS, &action, &previousAction) == 0;
    }();
    (void)installed;
}

int claimGuard(const char* data, std::size_t length) {
    installHandler();
    std::lock_guard lock(guardMutex);
    for (std::size_t i = 0; i < guardSlots; ++i) {
        if (guarded[i].begin.load(std::memory_order_relaxed) != 0) continue;
        guarded[i].damaged.store(false, std::memory_order_relaxed);
        guarded[i].end.store(reinterpret_cast<std::uintptr_t>(data) + length, std::memory_order_release);
        guarded[i].begin.store(reinterpret_cast<std::uintptr_t>(data), std::memory_order_release);
        return static_cast<int>(i);
    }
    return -1;
}

void freeGuard(int slot) {
    if (slot < 0) return;
    std::lock_guard lock(guardMutex);
    guarded[static_cast<std::size_t>(slot)].begin.store(0, std::memory_order_release);
    guarded[static_cast<std::size_t>(slot)].end.store(0, std::memory_order_release);
}

}  // namespace

ByteBuffer::~ByteBuffer() { release(); }

ByteBuffer::ByteBuffer(ByteBuffer&& other) noexcept
    : data_(std::exchange(other.data_, nullptr)), size_(std::exchange(other.size_, 0)),
      length_(std::exchange(other.length_, 0)), kind_(std::exchange(other.kind_, Kind::None)),
      guard_(std::exchange(other.guard_, -1)), fd_(std::exchange(other.fd_, -1)) {}

ByteBuffer& ByteBuffer::operator=(ByteBuffer&& other) noexcept {
    if (this != &other) {
        release();
        data_ = std::exchange(other.data_, nullptr);
        size_ = std::exchange(other.size_, 0);
        length_ = std::exchange(other.length_, 0);
        kind_ = std::exchange(other.kind_, Kind::None);
        guard_ = std::exchange(other.guard_, -1);
        fd_ = std::exchange(other.fd_, -1);
    }
    return *this;
}

void ByteBuffer::release() {
    switch (kind_) {
    case Kind::None: break;
    case Kind::Heap: std::free(data_); break;
    case Kind::File:
        freeGuard(guard_);
        if (fd_ >= 0) ::close(fd_);
        [[fallthrough]];
    case Kind::Anonymous: ::munmap(data_, length_); break;
    }
    data_ = nullptr;
    size_ = length_ = 0;
    kind_ = Kind::None;
    guard_ = -1;
    fd_ = -1;
}

ByteBuffer ByteBuffer::unwritten(std::size_t size) {
    ByteBuffer b;
    if (size == 0) return b;
    if (size < systemThreshold) {
        b.data_ = static_cast<char*>(std::malloc(size));
        if (!b.data_) throw std::bad_alloc();
        b.kind_ = Kind::Heap;
    } else {
        // Starting on a huge page, so that the whole huge pages inside the run take one page
        // fault each when first written rather than 512; the rest is in small pages.
        const std::size_t spare = size >= hugePage ? hugePage : 0;
        void* p = ::mmap(nullptr, size + spare, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
        if (p == MAP_FAILED) throw std::bad_alloc();
        auto start = reinterpret_cast<std::uintptr_t>(p);
        if (spare > 0) {
            const std::uintptr_t aligned = (start + hugePage - 1) & ~(hugePage - 1);
            if (aligned > start) ::munmap(p, aligned - start);
            const std::uintptr_t end = aligned + size, mappedEnd = start + size + spare;
            const std::uintptr_t endPage = (end + pageSize - 1) & ~(pageSize - 1);
            if (mappedEnd > endPage) ::munmap(reinterpret_cast<void*>(endPage), mappedEnd - endPage);
            start = aligned;
            const std::uintptr_t whole = size & ~(hugePage - 1);
            ::madvise(reinterpret_cast<void*>(start), whole, MADV_HUGEPAGE);
        }
        b.data_ = reinterpret_cast<char*>(start);
        b.kind_ = Kind::Anonymous;
    }
    b.size_ = size;
    b.length_ = b.kind_ == Kind::Anonymous ? (size + pageSize - 1) & ~(pageSize - 1) : size;
    return b;
}

ByteBuffer ByteBuffer::mapFile(int fd, std::size_t size) {
    ByteBuffer b;
    if (size == 0) return b;
    void* p = ::mmap(nullptr, size, PROT_READ, MAP_PRIVATE, fd, 0);
    if (p == MAP_FAILED) return b;
    b.data_ = static_cast<char*>(p);
    b.size_ = b.length_ = size;
    b.kind_ = Kind::File;
    b.guard_ = claimGuard(b.data_, size);
    if (b.guard_ < 0) {
        // Too many maps at once to guard: no map rather than one that could stop the process.
        ::munmap(p, size);
        return ByteBuffer();
    }
    // Without a descriptor to spare, copies read through the map.
    b.fd_ = ::fcntl(fd, F_DUPFD_CLOEXEC, 0);
    return b;
}

void ByteBuffer::shrink(std::size_t size) {
    if (size >= size_) return;
    size_ = size;
    if (kind_ != Kind::Anonymous) return;
    const std::size_t kept = (size + pageSize - 1) & ~(pageSize - 1);
    if (kept < length_ && kept > 0) {
        ::munmap(data_ + kept, length_ - kept);
        length_ = kept;
    }
}

void ByteBuffer::evict(std::string_view bytes) const {
    if (kind_ != Kind::File || bytes.empty()) return;
    const auto begin = reinterpret_cast<std::uintptr_t>(bytes.data());
    const auto end = begin + bytes.size();
    const auto mapBegin = reinterpret_cast<std::uintptr_t>(data_);
    if (begin < mapBegin || end > mapBegin + length_) return;
    const std::uintptr_t first = (begin + pageSize - 1) & ~(pageSize - 1);
    // The map's last page ends the run even when the file ends inside it.
    const std::uintptr_t last = end == mapBegin + length_ ? (end + pageSize - 1) & ~(pageSize - 1)
                                                          : end & ~(pageSize - 1);
    if (last <= first) return;
    // Unwritten pages of a private file map: dropping them only unmaps them (a later read
    // faults them in again from the page cache).
    ::madvise(reinterpret_cast<void*>(first), last - first, MADV_DONTNEED);
}

bool ByteBuffer::copyOut(std::string_view bytes, char* out) const {
    if (bytes.empty()) return true;
    if (kind_ != Kind::File || fd_ < 0) {
        std::memcpy(out, bytes.data(), bytes.size());
        return !damaged();
    }
    const auto offset = static_cast<off_t>(bytes.data() - data_);
    std::size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t got = ::pread(fd_, out + done, bytes.size() - done, offset + static_cast<off_t>(done));
        if (got < 0 && errno == EINTR) continue;
        if (got <= 0) return false;  // unreadable, or the file ends before the bytes do
        done += static_cast<std::size_t>(got);
    }
    return true;
}

BytePieces::BytePieces(const ByteBuffer* buffer, std::string_view run, std::size_t pieceBytes)
    : buffer_(buffer && buffer->mapsFile() ? buffer : nullptr),
      run_(run),
      pieceBytes_(std::max<std::size_t>(pieceBytes, 1)) {}

std::string_view BytePieces::next() {
    offset_ = at_;
    if (failed_ || at_ >= run_.size()) return {};
    const std::string_view piece = run_.substr(at_, pieceBytes_);
    at_ += piece.size();
    if (!buffer_) return piece;
    if (!piece_) piece_ = std::make_unique_for_overwrite<char[]>(std::min(pieceBytes_, run_.size()));
    if (!buffer_->copyOut(piece, piece_.get())) {
        failed_ = true;
        return {};
    }
    return {piece_.get(), piece.size()};
}

bool ByteBuffer::damaged() const {
    return kind_ == Kind::File && guard_ >= 0 &&
           guarded[static_cast<std::size_t>(guard_)].damaged.load(std::memory_order_acquire);
}

}  // namespace platform::foundation
