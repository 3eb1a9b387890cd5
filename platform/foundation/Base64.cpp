#include "platform/foundation/Base64.hpp"
#include "platform/foundation/Cpu.hpp"

#include <algorithm>
#include <array>
#include <bit>
#include <cstdint>
#include <cstring>
#include <functional>
#include <string>

#if defined(__x86_64__) && defined(__GNUC__)
#include <immintrin.h>
#define ROAMLET_BASE64_AVX2 1
#endif

namespace platform::foundation {
namespace {

// Decoding runs four characters per step through four tables, one per position in the
// group. Each entry holds that character's six bits already placed where they land among
// the three output bytes, laid out in memory order, so a group is four lookups, three ORs
// and one 32-bit store. A character outside the alphabet sets a bit that no valid entry
// uses; errors are gathered with OR and checked once per block.

constexpr bool littleEndian = std::endian::native == std::endian::little;
static_assert(std::endian::native == std::endian::little || std::endian::native == std::endian::big);

constexpr std::uint32_t invalidBit = littleEndian ? 0x01000000u : 0x00000001u;

constexpr int alphabetValue(unsigned char c) {
    if (c >= 'A' && c <= 'Z') return c - 'A';
    if (c >= 'a' && c <= 'z') return c - 'a' + 26;
    if (c >= '0' && c <= '9') return c - '0' + 52;
    if (c == '+') return 62;
    if (c == '/') return 63;
    return -1;
}

// The three output bytes of a group as one word whose bytes lie in memory order.
constexpr std::uint32_t memoryOrder(std::uint32_t triple) {
    std::uint32_t b0 = (triple >> 16) & 0xFF, b1 = (triple >> 8) & 0xFF, b2 = triple & 0xFF;
    return littleEndian ? (b0 | b1 << 8 | b2 << 16) : (b0 << 24 | b1 << 16 | b2 << 8);
}

using Table = std::array<std::uint32_t, 256>;

constexpr Table makeTable(int position) {
    Table table{};
    for (int c = 0; c < 256; ++c) {
        int value = alphabetValue(static_cast<unsigned char>(c));
        table[static_cast<std::size_t>(c)] =
            value < 0 ? invalidBit
                      : memoryOrder(static_cast<std::uint32_t>(value) << (18 - 6 * position));
    }
    return table;
}

constexpr Table table0 = makeTable(0);
constexpr Table table1 = makeTable(1);
constexpr Table table2 = makeTable(2);
constexpr Table table3 = makeTable(3);

inline std::uint32_t decodeGroup(const unsigned char* in) {
    return table0[in[0]] | table1[in[1]] | table2[in[2]] | table3[in[3]];
}

// Two decoded groups as one word whose first six bytes in memory are their output.
inline std::uint64_t pairWord(std::uint32_t a, std::uint32_t b) {
    if constexpr (littleEndian) return (a & 0xFFFFFFu) | static_cast<std::uint64_t>(b) << 24;
    return static_cast<std::uint64_t>(a) << 32 | static_cast<std::uint64_t>(b) << 8;
}

// Decodes `groups` full groups; `out` must have room for two bytes more than it writes.
// False when any character is outside the alphabet.
bool decodeFullGroups(const unsigned char* in, std::size_t groups, unsigned char* out) {
    std::uint32_t errors = 0;
    std::size_t g = 0;
    // Two groups make six bytes, written with one 64-bit store.
    for (; g + 4 <= groups; g += 4) {
        std::uint32_t w0 = decodeGroup(in), w1 = decodeGroup(in + 4), w2 = decodeGroup(in + 8),
                      w3 = decodeGroup(in + 12);
        errors |= w0 | w1 | w2 | w3;
        std::uint64_t first = pairWord(w0, w1), second = pairWord(w2, w3);
        std::memcpy(out, &first, 8);
        std::memcpy(out + 6, &second, 8);
        if (errors & invalidBit) return false;
        in += 16;
        out += 12;
    }
    for (; g < groups; ++g) {
        std::uint32_t w = decodeGroup(in);
        std::memcpy(out, &w, 4);
        errors |= w;
        in += 4;
        out += 3;
    }
    return (errors & invalidBit) == 0;
}

// True when the `groups` full groups are all in the alphabet; writes nothing.
bool checkFullGroups(const unsigned char* in, std::size_t groups) {
    std::uint32_t errors = 0;
    const std::size_t n = groups * 4;
    std::size_t i = 0;
    for (; i + 64 <= n; i += 64) {
        for (std::size_t k = 0; k < 64; ++k) errors |= table0[in[i + k]];
        if (errors & invalidBit) return false;
    }
    for (; i < n; ++i) errors |= table0[in[i]];
    return (errors & invalidBit) == 0;
}

#ifdef ROAMLET_BASE64_AVX2
// 32 characters per step with AVX2. Each byte's high and low nibbles pick flags from two
// small tables; a byte outside the alphabet is the one whose flags overlap. A third table,
// picked by the high nibble ('/' apart), gives what to add to turn the character into its
// six bits, and two multiply-adds pack four six-bit values into three bytes.

/// Nonzero bytes where `text` holds a character outside the alphabet.
__attribute__((target("avx2"))) inline __m256i outsideAlphabet(__m256i text) {
    const __m256i lowFlags = _mm256_setr_epi8(0x15, 0x11, 0x11, 0x11, 0x11, 0x11, 0x11, 0x11, 0x11, 0x11, 0x13, 0x1A,
                                              0x1B, 0x1B, 0x1B, 0x1A, 0x15, 0x11, 0x11, 0x11, 0x11, 0x11, 0x11, 0x11,
                                              0x11, 0x11, 0x13, 0x1A, 0x1B, 0x1B, 0x1B, 0x1A);
    const __m256i highFlags = _mm256_setr_epi8(0x10, 0x10, 0x01, 0x02, 0x04, 0x08, 0x04, 0x08, 0x10, 0x10, 0x10, 0x10,
                                               0x10, 0x10, 0x10, 0x10, 0x10, 0x10, 0x01, 0x02, 0x04, 0x08, 0x04, 0x08,
                                               0x10, 0x10, 0x10, 0x10, 0x10, 0x10, 0x10, 0x10);
    const __m256i high = _mm256_and_si256(_mm256_srli_epi32(text, 4), _mm256_set1_epi8(0x0F));
    const __m256i low = _mm256_and_si256(text, _mm256_set1_epi8(0x2F));
    return _mm256_and_si256(_mm256_shuffle_epi8(lowFlags, low), _mm256_shuffle_epi8(highFlags, high));
}

__attribute__((target("avx2"))) bool decodeFullGroupsAvx2(const unsigned char* in, std::size_t groups,
                                                           unsigned char* out) {
    const __m256i shifts = _mm256_setr_epi8(0, 16, 19, 4, -65, -65, -71, -71, 0, 0, 0, 0, 0, 0, 0, 0, 0, 16, 19, 4, -65,
                                            -65, -71, -71, 0, 0, 0, 0, 0, 0, 0, 0);
    const __m256i slash = _mm256_set1_epi8(0x2F);
    const __m256i nibble = _mm256_set1_epi8(0x0F);
    const __m256i pairs = _mm256_set1_epi32(0x01400140);
    const __m256i quads = _mm256_set1_epi32(0x00011000);
    const __m256i order = _mm256_setr_epi8(2, 1, 0, 6, 5, 4, 10, 9, 8, 14, 13, 12, -1, -1, -1, -1, 2, 1, 0, 6, 5, 4, 10,
                                           9, 8, 14, 13, 12, -1, -1, -1, -1);
    const __m256i lanes = _mm256_setr_epi32(0, 1, 2, 4, 5, 6, -1, -1);

    std::size_t g = 0;
    for (; g + 8 <= groups; g += 8) {
        __m256i text = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(in));
        __m256i flags = outsideAlphabet(text);
        if (!_mm256_testz_si256(flags, flags)) return false;
        __m256i high = _mm256_and_si256(_mm256_srli_epi32(text, 4), nibble);
        __m256i isSlash = _mm256_cmpeq_epi8(text, slash);
        __m256i values = _mm256_add_epi8(text, _mm256_shuffle_epi8(shifts, _mm256_add_epi8(isSlash, high)));
        __m256i packed = _mm256_madd_epi16(_mm256_maddubs_epi16(values, pairs), quads);
        packed = _mm256_permutevar8x32_epi32(_mm256_shuffle_epi8(packed, order), lanes);
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(out), packed);
        in += 32;
        out += 24;
    }
    return decodeFullGroups(in, groups - g, out);
}

// The alphabet test of decodeFullGroupsAvx2 alone.
__attribute__((target("avx2"))) bool checkFullGroupsAvx2(const unsigned char* in, std::size_t groups) {
    std::size_t g = 0;
    // Two vectors a step; their flags are gathered and tested once.
    for (; g + 16 <= groups; g += 16) {
        __m256i a = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(in));
        __m256i b = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(in + 32));
        __m256i flags = _mm256_or_si256(outsideAlphabet(a), outsideAlphabet(b));
        if (!_mm256_testz_si256(flags, flags)) return false;
        in += 64;
    }
    return checkFullGroups(in, groups - g);
}

using GroupDecoder = bool (*)(const unsigned char*, std::size_t, unsigned char*);
using GroupChecker = bool (*)(const unsigned char*, std::size_t);

#endif

/// Room past the bytes of a run of groups that decodeBody's vector and word stores may write.
constexpr std::size_t storeSlack = 8;

bool decodeBody(const unsigned char* in, std::size_t groups, unsigned char* out) {
#ifdef ROAMLET_BASE64_AVX2
    static const GroupDecoder decoder = hasAvx2() ? decodeFullGroupsAvx2 : decodeFullGroups;
    return decoder(in, groups, out);
#else
    return decodeFullGroups(in, groups, out);
#endif
}

bool checkBody(const unsigned char* in, std::size_t groups) {
#ifdef ROAMLET_BASE64_AVX2
    static const GroupChecker checker = hasAvx2() ? checkFullGroupsAvx2 : checkFullGroups;
    return checker(in, groups);
#else
    return checkFullGroups(in, groups);
#endif
}

}  // namespace

namespace {

/// Decodes into the buffer `make(n)` gives for n bytes (two more than the body, for the wide
/// stores), which `fit(buffer, n)` then cuts to the n decoded bytes.
/// How a text is laid out as base64, found from its end: `groups` groups, the last giving
/// `tailBytes` bytes, or nothing but padding (one zero byte).
struct Layout {
    bool onlyPadding = false;
    std::size_t groups = 0;
    std::size_t tailBytes = 0;
    int v[4] = {0, 0, 0, 0};  ///< the last group's values, padding as 0
};

/// The layout of a non-empty text; nothing when its end is not base64 (its body is not checked).
std::optional<Layout> layoutOf(std::string_view text) {
    // Everything up to the last data character, rounded up to whole groups, must be there;
    // padding beyond that is ignored.
    std::size_t lastData = text.find_last_not_of('=');
    if (lastData == std::string_view::npos) {
        // Nothing but padding: too short to be a group fails, a whole group is one zero byte.
        if (text.size() < 4) return std::nullopt;
        Layout layout;
        layout.onlyPadding = true;
        return layout;
    }
    std::size_t length = (lastData + 1 + 3) / 4 * 4;
    if (text.size() < length) return std::nullopt;

    // The last group: two data characters, then data or padding, and no data after padding.
    const auto* last = reinterpret_cast<const unsigned char*>(text.data()) + length - 4;
    int v0 = alphabetValue(last[0]), v1 = alphabetValue(last[1]);
    if (v0 < 0 || v1 < 0) return std::nullopt;
    int v2 = last[2] == '=' ? -2 : alphabetValue(last[2]);
    int v3 = last[3] == '=' ? -2 : alphabetValue(last[3]);
    if (v2 == -1 || v3 == -1 || (v2 == -2 && v3 != -2)) return std::nullopt;
    Layout layout;
    layout.groups = length / 4;
    layout.tailBytes = v2 == -2 ? 1 : v3 == -2 ? 2 : 3;
    layout.v[0] = v0;
    layout.v[1] = v1;
    layout.v[2] = v2 < 0 ? 0 : v2;
    layout.v[3] = v3 < 0 ? 0 : v3;
    return layout;
}

/// Text decoded between two calls of `read`.
constexpr std::size_t readStep = std::size_t{256} << 10;

template <class Buffer, class Make, class Data, class Fit, class Read>
std::optional<Buffer> decodeInto(std::string_view text, Make make, Data data, Fit fit, Read read) {
    if (text.empty()) return make(0);
    const std::optional<Layout> layout = layoutOf(text);
    if (!layout) return std::nullopt;
    if (layout->onlyPadding) {
        Buffer one = make(1);
        data(one)[0] = '\0';
        return one;
    }

    const auto* in = reinterpret_cast<const unsigned char*>(text.data());
    const std::size_t groups = layout->groups;
    std::size_t bodySize = (groups - 1) * 3;
    Buffer bytes = make(bodySize + storeSlack);
    auto* out = reinterpret_cast<unsigned char*>(data(bytes));
    // In steps, each told to `read` once done.
    const std::size_t stepGroups = readStep / 4;
    for (std::size_t done = 0; done < groups - 1;) {
        const std::size_t step = std::min(stepGroups, groups - 1 - done);
        if (!decodeBody(in + done * 4, step, out + done * 3)) return std::nullopt;
        done += step;
        read(done * 4);
    }

    // Unused low bits of the last character are not checked.
    const int* v = layout->v;
    std::uint32_t triple = static_cast<std::uint32_t>(v[0]) << 18 | static_cast<std::uint32_t>(v[1]) << 12 |
                           static_cast<std::uint32_t>(v[2]) << 6 | static_cast<std::uint32_t>(v[3]);
    const std::size_t tailBytes = layout->tailBytes;
    unsigned char* tail = out + bodySize;
    tail[0] = static_cast<unsigned char>(triple >> 16);
    tail[1] = static_cast<unsigned char>(triple >> 8);
    tail[2] = static_cast<unsigned char>(triple);
    fit(bytes, bodySize + tailBytes);
    return bytes;
}

}  // namespace

std::optional<Bytes> decodeBase64(std::string_view text) {
    return decodeInto<Bytes>(
        text, [](std::size_t n) { return Bytes(n, '\0'); }, [](Bytes& b) { return b.data(); },
        [](Bytes& b, std::size_t n) { b.resize(n); }, [](std::size_t) {});
}

std::optional<std::size_t> checkBase64(std::string_view text) {
    if (text.empty()) return 0;
    const std::optional<Layout> layout = layoutOf(text);
    if (!layout) return std::nullopt;
    if (layout->onlyPadding) return 1;
    if (!checkBody(reinterpret_cast<const unsigned char*>(text.data()), layout->groups - 1)) return std::nullopt;
    return (layout->groups - 1) * 3 + layout->tailBytes;
}

std::optional<std::size_t> checkBase64(const SharedSpan& text) {
    if (!text.mapsFile()) return checkBase64(text.view());
    const std::size_t size = text.size();
    if (size == 0) return 0;
    // Its end copied out too, from a group boundary far enough back to hold the last data
    // character before the padding (a read through the map would bring a block of it in).
    const std::size_t from = size > 64 ? (size - 64) / 4 * 4 : 0;
    std::string end(size - from, '\0');
    if (!text.copyOut(from, end.size(), end.data())) return std::nullopt;
    // Padding on and on, past the end copied out: rare enough to read through the map.
    if (from > 0 && end.find_first_not_of('=') == std::string::npos) return checkBase64(text.view());
    const std::optional<Layout> layout = layoutOf(end);
    if (!layout) return std::nullopt;
    if (layout->onlyPadding) return 1;
    const std::size_t groups = from / 4 + layout->groups;
    // Whole groups in every piece: the pieces are a multiple of 4 bytes long.
    BytePieces body = text.pieces((groups - 1) * 4);
    for (std::string_view piece = body.next(); !piece.empty(); piece = body.next()) {
        if (!checkBody(reinterpret_cast<const unsigned char*>(piece.data()), piece.size() / 4)) return std::nullopt;
    }
    if (body.failed()) return std::nullopt;
    return (groups - 1) * 3 + layout->tailBytes;
}

std::optional<ByteBuffer> decodeBase64Unwritten(std::string_view text) {
    return decodeBase64Unwritten(text, [](std::string_view) {});
}

std::optional<ByteBuffer> decodeBase64Unwritten(std::string_view text,
                                                const std::function<void(std::string_view)>& read) {
    return decodeInto<ByteBuffer>(
        text, [](std::size_t n) { return ByteBuffer::unwritten(n); },
        [](ByteBuffer& b) { return b.mutableData(); }, [](ByteBuffer& b, std::size_t n) { b.shrink(n); },
        [&](std::size_t characters) { read(text.substr(0, characters)); });
}

Base64Decoder::Step Base64Decoder::decode(std::string_view piece, std::span<unsigned char> out) {
    const auto* in = reinterpret_cast<const unsigned char*>(piece.data());
    const std::size_t size = piece.size();
    Step s;
    while (s.used < size) {
        if (phase_ == Phase::Failed) {
            s.used = size;
            break;
        }
        // Whole groups straight from the piece while there is room for them and the stores' slack.
        if (phase_ == Phase::Data && pending_ == 0) {
            const std::size_t room = out.size() - s.written;
            const std::size_t groups = std::min((size - s.used) / 4, room >= storeSlack ? (room - storeSlack) / 3 : 0);
            if (groups > 0) {
                const unsigned char* from = in + s.used;
                std::size_t sound = groups;
                if (!decodeBody(from, groups, out.data() + s.written)) {
                    // The groups before the first character outside the alphabet; from there on,
                    // a character at a time.
                    const auto* foreign =
                        std::find_if(from, from + groups * 4, [](unsigned char c) { return alphabetValue(c) < 0; });
                    sound = static_cast<std::size_t>(foreign - from) / 4;
                    if (sound > 0) decodeBody(from, sound, out.data() + s.written);
                }
                s.used += sound * 4;
                s.written += sound * 3;
                total_ += sound * 3;
                if (sound == groups) continue;
            }
        }
        if (!step(in[s.used], out.data() + s.written, out.size() - s.written, s.written)) break;
        ++s.used;
    }
    return s;
}

bool Base64Decoder::step(unsigned char c, unsigned char* out, std::size_t room, std::size_t& written) {
    const bool pad = c == '=';
    // The group's first `n` bytes, padding taken as zero bits (unused low bits are not checked).
    const auto emit = [&](std::size_t n) {
        for (std::size_t i = pending_; i < 4; ++i) group_[i] = 'A';
        unsigned char bytes[storeSlack];
        decodeBody(group_, 1, bytes);
        std::memcpy(out, bytes, n);
        written += n;
        total_ += n;
        pending_ = 0;
    };
    switch (phase_) {
        case Phase::Data:
            if (pad) {
                if (pending_ == 0) {
                    phase_ = total_ == 0 ? Phase::LeadingPad : Phase::Trailing;
                    padding_ = 1;
                } else if (pending_ == 1) {
                    phase_ = Phase::Failed;
                } else {
                    // The last group, of two or three characters.
                    const std::size_t n = pending_ - 1;
                    if (room < n) return false;
                    phase_ = pending_ == 2 ? Phase::NeedPad : Phase::Trailing;
                    emit(n);
                }
                return true;
            }
            if (alphabetValue(c) < 0) {
                phase_ = Phase::Failed;
                return true;
            }
            if (pending_ == 3 && room < 3) return false;
            group_[pending_++] = c;
            if (pending_ == 4) emit(3);
            return true;
        case Phase::LeadingPad:
            // Four padding characters or more with nothing else are one zero byte.
            if (!pad) {
                phase_ = Phase::Failed;
            } else if (++padding_ == 4) {
                if (room < 1) {
                    --padding_;
                    return false;
                }
                out[0] = 0;
                ++written;
                ++total_;
                phase_ = Phase::Trailing;
            }
            return true;
        case Phase::NeedPad: phase_ = pad ? Phase::Trailing : Phase::Failed; return true;
        case Phase::Trailing:
            if (!pad) phase_ = Phase::Failed;
            return true;
        case Phase::Failed: return true;
    }
    return true;
}

std::optional<std::size_t> Base64Decoder::finish() const {
    const bool sound = (phase_ == Phase::Data && pending_ == 0) || phase_ == Phase::Trailing;
    return sound ? std::optional<std::size_t>(total_) : std::nullopt;
}

}  // namespace platform::foundation
