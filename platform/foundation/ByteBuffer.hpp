// Bytes held without a fresh copy: memory handed out unwritten, or a file's pages mapped.
#pragma once

#include <cstddef>
#include <memory>
#include <string_view>

namespace platform::foundation {

/// A run of bytes the holder owns, move-only. Made either unwritten (its bytes are whatever
/// the holder writes; large runs come straight from the system, so that letting them go
/// gives the memory back) or as a read-only map of a file's pages, which copies nothing.
class ByteBuffer {
public:
    ByteBuffer() = default;
    ~ByteBuffer();
    ByteBuffer(ByteBuffer&& other) noexcept;
    ByteBuffer& operator=(ByteBuffer&& other) noexcept;
    ByteBuffer(const ByteBuffer&) = delete;
    ByteBuffer& operator=(const ByteBuffer&) = delete;

    /// `size` bytes, not written (std::bad_alloc when there is no memory).
    static ByteBuffer unwritten(std::size_t size);
    /// The first `size` bytes of the open regular file `fd`, mapped read-only; nothing (an
    /// empty buffer) when the system refuses. `size` must be more than 0. A page comes in when
    /// first read through the map: BytePieces goes through the bytes without bringing any in.
    static ByteBuffer mapFile(int fd, std::size_t size);

    const char* data() const { return data_; }
    /// Writable bytes: only for unwritten buffers.
    char* mutableData() { return data_; }
    std::size_t size() const { return size_; }
    bool empty() const { return size_ == 0; }
    std::string_view view() const { return {data_, size_}; }

    /// Keeps the first `size` bytes (no more than there are), giving back whole pages past them.
    void shrink(std::size_t size);

    /// True when the mapped file was cut short while mapped: the pages past its new end read
    /// as zeros rather than stopping the process, and the bytes are not the file's.
    bool damaged() const;

    /// True for a map of a file's pages.
    bool mapsFile() const { return kind_ == Kind::File; }
    /// Gives back the resident pages that lie wholly within `bytes` (a run inside this buffer)
    /// for a file map: the bytes stay as they are, read again from the file when next looked
    /// at (the file opened, even when another has since taken its name). Nothing for other
    /// buffers, whose pages are their only copy.
    void evict(std::string_view bytes) const;
    /// Copies `bytes` (a run inside this buffer) to `out`. A file map reads them from its
    /// file, not through the map: a read through a map may bring in a whole large block of
    /// the page cache at once (megabytes of a freshly written file), resident until let go.
    /// False when the file no longer holds them (cut short since it was mapped).
    bool copyOut(std::string_view bytes, char* out) const;

private:
    enum class Kind { None, Heap, Anonymous, File };
    void release();

    char* data_ = nullptr;
    std::size_t size_ = 0;
    std::size_t length_ = 0;  ///< what was allocated or mapped
    Kind kind_ = Kind::None;
    int guard_ = -1;          ///< the file map's slot among the guarded ranges
    int fd_ = -1;             ///< the mapped file, open for reading without the map
};

/// A run of a buffer's bytes handed out a piece at a time. A file map's bytes are read from the
/// file into one buffer that every piece reuses, so that going through them maps in none of the
/// map's pages: each would be a page-table entry made, and taken down again when evicted. Other
/// buffers' bytes are handed out in place.
class BytePieces {
public:
    static constexpr std::size_t defaultPieceBytes = std::size_t{128} << 10;

    /// `run` lies within `*buffer`; without a buffer, it is bytes in memory. Every piece but the
    /// last is `pieceBytes` long (more than 0; a multiple of 4 keeps base64 groups whole).
    BytePieces(const ByteBuffer* buffer, std::string_view run, std::size_t pieceBytes = defaultPieceBytes);

    /// The next piece, valid until the next call; empty at the run's end, and when the file no
    /// longer holds the bytes (`failed`).
    std::string_view next();
    /// Where the last piece handed out starts in the run.
    std::size_t offset() const { return offset_; }
    bool failed() const { return failed_; }

private:
    const ByteBuffer* buffer_;
    std::string_view run_;
    std::size_t pieceBytes_;
    std::size_t at_ = 0;      ///< the start of the next piece
    std::size_t offset_ = 0;  ///< the start of the last one
    std::unique_ptr<char[]> piece_;
    bool failed_ = false;
};

}  // namespace platform::foundation
