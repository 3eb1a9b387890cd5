// Decoding of text, string lists, pair lists and base64 images.
#include "data/Decode.hpp"

#include <algorithm>

#ifdef __x86_64__
#include <immintrin.h>
#endif

#include "platform/foundation/Base64.hpp"
#include "platform/foundation/Json.hpp"
#include "platform/foundation/Utf8.hpp"

namespace data {

namespace foundation = platform::foundation;

std::string decodeText(std::string_view bytes) { return foundation::decodeUtf8(bytes); }

namespace {

// A list of plain strings is read by this small scanner rather than the platform's parser:
// it keeps the strings as views into the file's bytes, so a list of several megabytes of
// base64 is neither copied nor built into a tree before its first string is decoded.

bool isPlain(char c) { return c >= 0x20 && c != '"' && c != '\\' && static_cast<unsigned char>(c) < 0x80; }

const char* skipPlainBytewise(const char* p, const char* end) {
    while (p != end && isPlain(*p)) ++p;
    return p;
}

#ifdef __x86_64__
// As signed bytes, controls and non-ASCII bytes are both below 0x20.

const char* skipPlainSse2(const char* p, const char* end) {
    const __m128i quote = _mm_set1_epi8('"'), backslash = _mm_set1_epi8('\\'), space = _mm_set1_epi8(0x20);
    for (; end - p >= 16; p += 16) {
        const __m128i x = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
        const __m128i stop = _mm_or_si128(_mm_or_si128(_mm_cmpeq_epi8(x, quote), _mm_cmpeq_epi8(x, backslash)),
                                          _mm_cmplt_epi8(x, space));
        if (const int mask = _mm_movemask_epi8(stop); mask != 0) return p + __builtin_ctz(static_cast<unsigned>(mask));
    }
    return skipPlainBytewise(p, end);
}

__attribute__((target("avx2"))) const char* skipPlainAvx2(const char* p, const char* end) {
    const __m256i quote = _mm256_set1_epi8('"'), backslash = _mm256_set1_epi8('\\'), space = _mm256_set1_epi8(0x20);
    for (; end - p >= 32; p += 32) {
        const __m256i x = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p));
        const __m256i stop =
            _mm256_or_si256(_mm256_or_si256(_mm256_cmpeq_epi8(x, quote), _mm256_cmpeq_epi8(x, backslash)),
                            _mm256_cmpgt_epi8(space, x));
        if (const auto mask = static_cast<unsigned>(_mm256_movemask_epi8(stop)); mask != 0) {
            return p + __builtin_ctz(mask);
        }
    }
    return skipPlainSse2(p, end);
}
#endif

/// The first byte from `p` on that is not plain, or `end`.
const char* skipPlain(const char* p, const char* end) {
#ifdef __x86_64__
    static const auto skip = __builtin_cpu_supports("avx2") ? skipPlainAvx2 : skipPlainSse2;
    return skip(p, end);
#else
    return skipPlainBytewise(p, end);
#endif
}

bool isOpening(char c) { return c == '[' || c == '{' || c == ',' || c == ':'; }

const char* skipPlainCountingBytewise(const char* p, const char* end, std::size_t& openings) {
    for (; p != end && isPlain(*p); ++p) openings += static_cast<std::size_t>(isOpening(*p));
    return p;
}

#ifdef __x86_64__
__attribute__((target("avx2,popcnt"))) const char* skipPlainCountingAvx2(const char* p, const char* end,
                                                                        std::size_t& openings) {
    const __m256i quote = _mm256_set1_epi8('"'), backslash = _mm256_set1_epi8('\\'), space = _mm256_set1_epi8(0x20);
    const __m256i bracket = _mm256_set1_epi8('['), brace = _mm256_set1_epi8('{'), comma = _mm256_set1_epi8(','),
                  colon = _mm256_set1_epi8(':');
    for (; end - p >= 32; p += 32) {
        const __m256i x = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p));
        const __m256i stop =
            _mm256_or_si256(_mm256_or_si256(_mm256_cmpeq_epi8(x, quote), _mm256_cmpeq_epi8(x, backslash)),
                            _mm256_cmpgt_epi8(space, x));
        const __m256i open = _mm256_or_si256(_mm256_or_si256(_mm256_cmpeq_epi8(x, bracket), _mm256_cmpeq_epi8(x, brace)),
                                             _mm256_or_si256(_mm256_cmpeq_epi8(x, comma), _mm256_cmpeq_epi8(x, colon)));
        const auto stops = static_cast<unsigned>(_mm256_movemask_epi8(stop));
        auto opens = static_cast<unsigned>(_mm256_movemask_epi8(open));
        if (stops != 0) {
            const int at = __builtin_ctz(stops);
            opens &= (1u << at) - 1;  // at < 32: the stop byte itself is no opening
            openings += static_cast<std::size_t>(__builtin_popcount(opens));
            return p + at;
        }
        openings += static_cast<std::size_t>(__builtin_popcount(opens));
    }
    return skipPlainCountingBytewise(p, end, openings);
}
#endif

/// As skipPlain, adding to `openings` the bytes skipped that countJsonValues counts.
const char* skipPlainCounting(const char* p, const char* end, std::size_t& openings) {
#ifdef __x86_64__
    static const auto skip = __builtin_cpu_supports("avx2") && __builtin_cpu_supports("popcnt")
                                 ? skipPlainCountingAvx2
                                 : skipPlainCountingBytewise;
    return skip(p, end, openings);
#else
    return skipPlainCountingBytewise(p, end, openings);
#endif
}

/// Scans a list of plain strings from pieces of its bytes, as they come: the strings are
/// views into `run` (the whole of what the pieces are taken from), found by their offsets, so
/// that a mapped file's bytes are read from the file, not through the map.
class PlainListScanner {
public:
    /// With `values`, counts as countJsonValues does while scanning.
    PlainListScanner(foundation::BytePieces& pieces, std::string_view run, std::size_t* values)
        : pieces_(pieces), run_(run), values_(values) {
        if (values_) *values_ = 1;
    }

    std::optional<std::vector<std::string_view>> list() {
        std::vector<std::string_view> strings;
        skipSpace();
        if (!consume('[')) return std::nullopt;
        counted();
        skipSpace();
        if (!consume(']')) {
            for (;;) {
                auto s = string();
                if (!s) return std::nullopt;
                strings.push_back(*s);
                skipSpace();
                if (consume(']')) break;
                if (!consume(',')) return std::nullopt;
                counted();
                skipSpace();
            }
        }
        skipSpace();
        if (more()) return std::nullopt;
        return strings;
    }

private:
    /// True while bytes are left: takes the next piece once this one is used up.
    bool more() {
        if (p_ != end_) return true;
        const std::string_view piece = pieces_.next();
        begin_ = p_ = piece.data();
        end_ = p_ + piece.size();
        base_ = pieces_.offset();
        return p_ != end_;
    }
    /// Where the scan is in the run.
    std::size_t at() const { return base_ + static_cast<std::size_t>(p_ - begin_); }

    std::optional<std::string_view> string() {
        if (!consume('"')) return std::nullopt;
        const std::size_t start = at();
        while (more()) {
            p_ = values_ ? skipPlainCounting(p_, end_, *values_) : skipPlain(p_, end_);
            if (p_ != end_) break;
        }
        const std::size_t size = at() - start;
        if (!consume('"')) return std::nullopt;
        return run_.substr(start, size);
    }

    void skipSpace() {
        while (more() && (*p_ == ' ' || *p_ == '\n' || *p_ == '\r' || *p_ == '\t')) ++p_;
    }
    bool consume(char c) {
        if (!more() || *p_ != c) return false;
        ++p_;
        return true;
    }
    /// One more value: the `[` or `,` just consumed.
    void counted() {
        if (values_) ++*values_;
    }

    foundation::BytePieces& pieces_;
    std::string_view run_;
    std::size_t* values_;
    const char* begin_ = nullptr;
    const char* p_ = nullptr;
    const char* end_ = nullptr;
    std::size_t base_ = 0;  ///< where the piece in hand starts in the run
};

}  // namespace

std::optional<std::vector<std::string_view>> scanPlainStringList(std::string_view bytes) {
    foundation::BytePieces pieces(nullptr, bytes);
    return PlainListScanner(pieces, bytes, nullptr).list();
}

std::optional<std::vector<std::string_view>> scanPlainStringList(std::string_view bytes, std::size_t& values) {
    foundation::BytePieces pieces(nullptr, bytes);
    return PlainListScanner(pieces, bytes, &values).list();
}

std::optional<std::vector<std::string_view>> scanPlainStringList(foundation::BytePieces& pieces,
                                                                  std::string_view run, std::size_t& values) {
    return PlainListScanner(pieces, run, &values).list();
}

namespace {

std::size_t countOpeningsBytewise(const char* p, const char* end) {
    std::size_t count = 0;
    for (; p != end; ++p) count += static_cast<std::size_t>((*p == '[') | (*p == '{') | (*p == ',') | (*p == ':'));
    return count;
}

#ifdef __x86_64__
__attribute__((target("avx2,popcnt"))) std::size_t countOpeningsAvx2(const char* p, const char* end) {
    const __m256i bracket = _mm256_set1_epi8('['), brace = _mm256_set1_epi8('{'), comma = _mm256_set1_epi8(','),
                  colon = _mm256_set1_epi8(':');
    std::size_t count = 0;
    for (; end - p >= 32; p += 32) {
        const __m256i x = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p));
        const __m256i hit = _mm256_or_si256(_mm256_or_si256(_mm256_cmpeq_epi8(x, bracket), _mm256_cmpeq_epi8(x, brace)),
                                            _mm256_or_si256(_mm256_cmpeq_epi8(x, comma), _mm256_cmpeq_epi8(x, colon)));
        count += static_cast<std::size_t>(__builtin_popcount(static_cast<unsigned>(_mm256_movemask_epi8(hit))));
    }
    return count + countOpeningsBytewise(p, end);
}
#endif

/// How many bytes of [p, end) are `[`, `{`, `,` or `:`.
std::size_t countOpenings(const char* p, const char* end) {
#ifdef __x86_64__
    static const auto count = __builtin_cpu_supports("avx2") && __builtin_cpu_supports("popcnt") ? countOpeningsAvx2
                                                                                                   : countOpeningsBytewise;
    return count(p, end);
#else
    return countOpeningsBytewise(p, end);
#endif
}

}  // namespace

std::size_t countJsonValues(std::string_view bytes, std::size_t stopAt) {
    // Every such byte counts, inside strings too: a looser bound, but one that holds for
    // UTF-16 and UTF-32 text as well. Counted a block at a time, so that a file far past the
    // bound is not read to its end.
    constexpr std::size_t block = 64 << 10;
    std::size_t count = 1;
    for (std::size_t at = 0; at < bytes.size() && count < stopAt; at += block) {
        const std::string_view part = bytes.substr(at, block);
        count += countOpenings(part.data(), part.data() + part.size());
    }
    return std::min(count, stopAt);
}

Decoded<std::vector<std::string>> decodeStringList(std::string_view bytes) {
    if (auto plain = scanPlainStringList(bytes)) {
        return {DecodeStatus::Value, std::vector<std::string>(plain->begin(), plain->end())};
    }
    std::optional<foundation::JsonValue> parsed = foundation::parseJson(bytes);
    if (!parsed) return {DecodeStatus::ParseFailure, {}};
    auto* array = std::get_if<foundation::JsonArray>(&parsed->value);
    if (!array) return {DecodeStatus::WrongShape, {}};
    for (const auto& element : *array) {
        if (!element.string()) return {DecodeStatus::WrongShape, {}};
    }
    // Move the strings out of the parsed tree: an image list may hold megabytes of base64.
    std::vector<std::string> strings;
    strings.reserve(array->size());
    for (auto& element : *array) strings.push_back(std::move(std::get<std::string>(element.value)));
    return {DecodeStatus::Value, std::move(strings)};
}

Decoded<std::vector<Pair>> decodePairList(std::string_view bytes) {
    std::optional<foundation::JsonValue> parsed = foundation::parseJson(bytes);
    if (!parsed) return {DecodeStatus::ParseFailure, {}};
    const auto* array = parsed->array();
    if (!array) return {DecodeStatus::WrongShape, {}};
    std::vector<Pair> pairs;
    for (const auto& element : *array) {
        const auto* object = element.object();
        if (!object) return {DecodeStatus::WrongShape, {}};
        for (const auto& member : *object) {
            if (!member.second.string()) return {DecodeStatus::WrongShape, {}};
        }
        const auto* key = element.member("key");
        const auto* value = element.member("value");
        if (key && value) pairs.emplace_back(*key->string(), *value->string());
    }
    return {DecodeStatus::Value, std::move(pairs)};
}

DecodedImage decodeImage(std::string_view base64) {
    // Decoded into memory nothing wrote before, which the image then keeps: a photo's
    // megabytes are written once.
    std::optional<foundation::ByteBuffer> bytes = foundation::decodeBase64Unwritten(base64);
    if (!bytes) return {std::nullopt, ImageFailure::Base64};
    if (bytes->empty()) return {std::nullopt, ImageFailure::NotAnImage};
    std::optional<platform::imaging::Image> image = platform::imaging::Image::adoptData(std::move(*bytes));
    if (!image) return {std::nullopt, ImageFailure::NotAnImage};
    return {std::move(image), ImageFailure::None};
}

DecodedImage decodeImage(foundation::SharedSpan base64) {
    const std::optional<std::size_t> bytes = foundation::checkBase64(base64);
    if (!bytes) return {std::nullopt, ImageFailure::Base64};
    if (*bytes == 0) return {std::nullopt, ImageFailure::NotAnImage};
    std::optional<platform::imaging::Image> image = platform::imaging::Image::fromBase64(std::move(base64), *bytes);
    if (!image) return {std::nullopt, ImageFailure::NotAnImage};
    return {std::move(image), ImageFailure::None};
}

}  // namespace data
