// A run of bytes inside a buffer that several holders share.
#pragma once

#include <algorithm>
#include <memory>
#include <string_view>
#include <utility>

#include "platform/foundation/ByteBuffer.hpp"

namespace platform::foundation {

/// A view into a shared ByteBuffer that keeps the buffer alive (a mapped file stays mapped
/// while any span into it is held, and is unmapped with the last). Cheap to copy.
class SharedSpan {
public:
    SharedSpan() = default;
    /// `bytes` must lie within `*buffer`.
    SharedSpan(std::shared_ptr<const ByteBuffer> buffer, std::string_view bytes)
        : buffer_(std::move(buffer)), bytes_(bytes) {}

    std::string_view view() const { return bytes_; }
    std::size_t size() const { return bytes_.size(); }
    bool empty() const { return bytes_.empty(); }

    /// True when the buffer maps a file that was cut short while mapped: the span may read
    /// as zeros rather than as the file's bytes.
    bool damaged() const { return buffer_ && buffer_->damaged(); }
    /// True when the bytes are a file's mapped pages, which cost no memory once evicted.
    bool mapsFile() const { return buffer_ && buffer_->mapsFile(); }
    /// Lets the span's mapped pages leave the resident set (see ByteBuffer::evict).
    void evict() const { evict(bytes_); }
    /// As evict, for a run within the span.
    void evict(std::string_view part) const {
        if (buffer_) buffer_->evict(part);
    }

    /// The span's first `count` bytes a piece at a time: a mapped file's read from the file.
    BytePieces pieces(std::size_t count, std::size_t pieceBytes = BytePieces::defaultPieceBytes) const {
        return BytePieces(buffer_.get(), bytes_.substr(0, count), pieceBytes);
    }

    /// Copies `count` bytes from `offset` in the span to `out`, from the file itself when the
    /// span maps one (see ByteBuffer::copyOut). False when the file no longer holds them.
    bool copyOut(std::size_t offset, std::size_t count, char* out) const {
        const std::string_view part = bytes_.substr(offset, count);
        if (buffer_) return buffer_->copyOut(part, out);
        std::copy(part.begin(), part.end(), out);
        return true;
    }

private:
    std::shared_ptr<const ByteBuffer> buffer_;
    std::string_view bytes_;
};

}  // namespace platform::foundation
