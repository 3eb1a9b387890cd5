// Standard base64 (RFC 4648) decoding with no options.
#pragma once

#include <cstddef>
#include <functional>
#include <optional>
#include <span>
#include <string_view>

#include "platform/foundation/ByteBuffer.hpp"
#include "platform/foundation/Bytes.hpp"
#include "platform/foundation/SharedSpan.hpp"

namespace platform::foundation {

/// Standard alphabet, padding required; any other character (line breaks and spaces
/// included) makes the decoding fail. The empty text decodes to no bytes.
std::optional<Bytes> decodeBase64(std::string_view text);

/// As decodeBase64, into memory nothing wrote before (no zero-filling first), for bytes that
/// are kept: a photo's megabytes.
std::optional<ByteBuffer> decodeBase64Unwritten(std::string_view text);
/// As above, telling `read` after each step (a few hundred kilobytes of text) how far the
/// text has been decoded, as the leading run done so far: a caller may let that part go.
std::optional<ByteBuffer> decodeBase64Unwritten(std::string_view text,
                                                const std::function<void(std::string_view)>& read);

/// How many bytes decodeBase64 would give for `text`, or nothing exactly when it would fail;
/// reads the text once and writes nothing.
std::optional<std::size_t> checkBase64(std::string_view text);
/// As checkBase64, reading the span a piece at a time: a mapped file's megabytes are read from
/// the file, not brought into the map.
std::optional<std::size_t> checkBase64(const SharedSpan& text);

/// Decodes base64 text handed over a piece at a time into the caller's buffer a part at a
/// time, so that neither the text nor its bytes need be held whole. It takes and refuses
/// exactly what decodeBase64 does and gives the same bytes, though it can tell whether the
/// text was sound only at its end: bytes written before a fault is found are written all
/// the same.
class Base64Decoder {
public:
    struct Step {
        std::size_t used = 0;     ///< characters taken from the front of the piece
        std::size_t written = 0;  ///< bytes written to the front of the buffer
    };

    /// Decodes from the front of `piece` into `out` until the piece is used up or `out` has
    /// no room for the next bytes; characters not taken must come first in the next piece.
    /// With room for three bytes or more a call always takes something from a non-empty
    /// piece. Once the text is known to fail, the rest is taken and nothing written.
    Step decode(std::string_view piece, std::span<unsigned char> out);

    /// True once the text so far can no longer decode, whatever follows.
    bool failed() const { return phase_ == Phase::Failed; }
    /// With the whole text handed over: how many bytes it decoded to, or nothing exactly
    /// when decodeBase64 fails on it.
    std::optional<std::size_t> finish() const;

private:
    /// Where in the text the decoder stands.
    enum class Phase : unsigned char {
        Data,        ///< groups of alphabet characters, `pending_` of the current one so far
        LeadingPad,  ///< nothing but `padding_` padding characters so far
        NeedPad,     ///< a last group of two characters and one padding character
        Trailing,    ///< after the last group: only padding may follow, and is ignored
        Failed,
    };
    /// Bytes written into `out` for character `c` (none when there is no room for them);
    /// false when there was not.
    bool step(unsigned char c, unsigned char* out, std::size_t room, std::size_t& written);

    Phase phase_ = Phase::Data;
    unsigned char group_[4] = {};
    std::size_t pending_ = 0;
    std::size_t padding_ = 0;
    std::size_t total_ = 0;
};

}  // namespace platform::foundation
