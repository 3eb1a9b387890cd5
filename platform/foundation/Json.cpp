// JSON parsing: detecting the text encoding, then a strict recursive-descent parser.
#include "platform/foundation/Json.hpp"

#include <charconv>
#include <cstdint>
#include <cstring>

#ifdef __SSE2__
#include <emmintrin.h>
#endif
#include <limits>
#include <system_error>

#include "platform/foundation/Utf8.hpp"

namespace platform::foundation {
namespace {

// Deeper documents fail instead of exhausting the stack.
constexpr int maxDepth = 512;

void appendUtf8(std::string& out, char32_t c) {
    if (c < 0x80) {
        out.push_back(static_cast<char>(c));
    } else if (c < 0x800) {
        out.push_back(static_cast<char>(0xC0 | (c >> 6)));
        out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    } else if (c < 0x10000) {
        out.push_back(static_cast<char>(0xE0 | (c >> 12)));
        out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    } else {
        out.push_back(static_cast<char>(0xF0 | (c >> 18)));
        out.push_back(static_cast<char>(0x80 | ((c >> 12) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    }
}

enum class Encoding { Utf8, Utf16BigEndian, Utf16LittleEndian, Utf32BigEndian, Utf32LittleEndian };

struct Detected {
    Encoding encoding;
    std::size_t bomLength;
};

// A byte-order mark decides; without one, JSON text starts with an ASCII character, so the
// pattern of zero bytes among the first four tells UTF-16 and UTF-32 from UTF-8.
Detected detectEncoding(std::string_view b) {
    auto at = [&](std::size_t i) { return static_cast<unsigned char>(b[i]); };
    std::size_t n = b.size();
    if (n >= 3 && at(0) == 0xEF && at(1) == 0xBB && at(2) == 0xBF) return {Encoding::Utf8, 3};
    if (n >= 4 && at(0) == 0 && at(1) == 0 && at(2) == 0xFE && at(3) == 0xFF) return {Encoding::Utf32BigEndian, 4};
    if (n >= 4 && at(0) == 0xFF && at(1) == 0xFE && at(2) == 0 && at(3) == 0) return {Encoding::Utf32LittleEndian, 4};
    if (n >= 2 && at(0) == 0xFE && at(1) == 0xFF) return {Encoding::Utf16BigEndian, 2};
    if (n >= 2 && at(0) == 0xFF && at(1) == 0xFE) return {Encoding::Utf16LittleEndian, 2};
    if (n >= 4 && at(0) == 0 && at(1) == 0 && at(2) == 0 && at(3) != 0) return {Encoding::Utf32BigEndian, 0};
    if (n >= 4 && at(0) != 0 && at(1) == 0 && at(2) == 0 && at(3) == 0) return {Encoding::Utf32LittleEndian, 0};
    if (n >= 2 && at(0) == 0 && at(1) != 0) return {Encoding::Utf16BigEndian, 0};
    if (n >= 2 && at(0) != 0 && at(1) == 0) return {Encoding::Utf16LittleEndian, 0};
    return {Encoding::Utf8, 0};
}

std::optional<std::string> utf16ToUtf8(std::string_view b, bool bigEndian) {
    if (b.size() % 2 != 0) return std::nullopt;
    auto unit = [&](std::size_t i) -> char32_t {
        auto hi = static_cast<unsigned char>(b[bigEndian ? i : i + 1]);
        auto lo = static_cast<unsigned char>(b[bigEndian ? i + 1 : i]);
        return static_cast<char32_t>(hi << 8 | lo);
    };
    std::string out;
    out.reserve(b.size());
    for (std::size_t i = 0; i < b.size(); i += 2) {
        char32_t c = unit(i);
        if (c >= 0xDC00 && c <= 0xDFFF) return std::nullopt;
        if (c >= 0xD800 && c <= 0xDBFF) {
            if (i + 4 > b.size()) return std::nullopt;
            char32_t low = unit(i + 2);
            if (low < 0xDC00 || low > 0xDFFF) return std::nullopt;
            c = 0x10000 + ((c - 0xD800) << 10) + (low - 0xDC00);
            i += 2;
        }
        appendUtf8(out, c);
    }
    return out;
}

std::optional<std::string> utf32ToUtf8(std::string_view b, bool bigEndian) {
    if (b.size() % 4 != 0) return std::nullopt;
    std::string out;
    out.reserve(b.size() / 2);
    for (std::size_t i = 0; i < b.size(); i += 4) {
        char32_t c = 0;
        for (std::size_t k = 0; k < 4; ++k) {
            auto byte = static_cast<unsigned char>(b[bigEndian ? i + k : i + 3 - k]);
            c = c << 8 | byte;
        }
        if (c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) return std::nullopt;
        appendUtf8(out, c);
    }
    return out;
}

bool isDigit(char c) { return c >= '0' && c <= '9'; }

bool isPlainCharacter(char c) { return c != '"' && c != '\\' && static_cast<unsigned char>(c) >= 0x20; }

// The first character at or after `p` that ends a run of plain string content: a quote, a
// backslash or a control character. Sixteen bytes are checked at a time where SSE2 is there
// (every x86-64), since image lists are mostly one long string.
const char* skipPlainCharacters(const char* p, const char* end) {
#ifdef __SSE2__
    const __m128i quote = _mm_set1_epi8('"'), backslash = _mm_set1_epi8('\\'), lastControl = _mm_set1_epi8(0x1F);
    while (end - p >= 16) {
        __m128i x = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
        __m128i stop = _mm_or_si128(_mm_or_si128(_mm_cmpeq_epi8(x, quote), _mm_cmpeq_epi8(x, backslash)),
                                    _mm_cmpeq_epi8(_mm_max_epu8(x, lastControl), lastControl));
        if (int mask = _mm_movemask_epi8(stop)) return p + __builtin_ctz(static_cast<unsigned>(mask));
        p += 16;
    }
#endif
    while (p != end && isPlainCharacter(*p)) ++p;
    return p;
}

int hexValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// Parses valid UTF-8 text. Each routine consumes what it recognises and returns false on
// the first fault; the document then fails as a whole.
class Parser {
public:
    explicit Parser(std::string_view text) : p_(text.data()), end_(text.data() + text.size()) {}

    std::optional<JsonValue> document() {
        skipSpace();
        // The top level must be an array or an object.
        if (p_ == end_ || (*p_ != '[' && *p_ != '{')) return std::nullopt;
        JsonValue root;
        if (!value(root, 0)) return std::nullopt;
        skipSpace();
        if (p_ != end_) return std::nullopt;
        return root;
    }

private:
    void skipSpace() {
        while (p_ != end_ && (*p_ == ' ' || *p_ == '\n' || *p_ == '\r' || *p_ == '\t')) ++p_;
    }

    bool consume(char c) {
        if (p_ != end_ && *p_ == c) {
            ++p_;
            return true;
        }
        return false;
    }

    bool literal(std::string_view word) {
        if (static_cast<std::size_t>(end_ - p_) < word.size() || std::string_view(p_, word.size()) != word)
            return false;
        p_ += word.size();
        return true;
    }

    bool value(JsonValue& out, int depth) {
        if (p_ == end_) return false;
        switch (*p_) {
        case '[': return array(out, depth + 1);
        case '{': return object(out, depth + 1);
        case '"': {
            std::string s;
            if (!string(s)) return false;
            out.value = std::move(s);
            return true;
        }
        case 't':
            out.value = true;
            return literal("true");
        case 'f':
            out.value = false;
            return literal("false");
        case 'n':
            out.value = nullptr;
            return literal("null");
        default: {
            JsonNumber n;
            if (!number(n)) return false;
            out.value = std::move(n);
            return true;
        }
        }
    }

    // One comma after the last element is accepted; an empty list with a comma is not.
    bool array(JsonValue& out, int depth) {
        if (depth > maxDepth) return false;
        ++p_;  // '['
        JsonArray items;
        skipSpace();
        if (consume(']')) {
            out.value = std::move(items);
            return true;
        }
        for (;;) {
            items.emplace_back();
            if (!value(items.back(), depth)) return false;
            skipSpace();
            if (consume(']')) break;
            if (!consume(',')) return false;
            skipSpace();
            if (consume(']')) break;
        }
        out.value = std::move(items);
        return true;
    }

    bool object(JsonValue& out, int depth) {
        if (depth > maxDepth) return false;
        ++p_;  // '{'
        JsonObject members;
        skipSpace();
        if (consume('}')) {
            out.value = std::move(members);
            return true;
        }
        for (;;) {
            if (p_ == end_ || *p_ != '"') return false;
            members.emplace_back();
            if (!string(members.back().first)) return false;
            skipSpace();
            if (!consume(':')) return false;
            skipSpace();
            if (!value(members.back().second, depth)) return false;
            skipSpace();
            if (consume('}')) break;
            if (!consume(',')) return false;
            skipSpace();
            if (consume('}')) break;
        }
        out.value = std::move(members);
        return true;
    }

    bool hex4(char32_t& unit) {
        if (end_ - p_ < 4) return false;
        unit = 0;
        for (int i = 0; i < 4; ++i) {
            int v = hexValue(p_[i]);
            if (v < 0) return false;
            unit = unit << 4 | static_cast<char32_t>(v);
        }
        p_ += 4;
        return true;
    }

    // \u escapes must form whole code points: a lone or reversed surrogate fails.
    bool unicodeEscape(std::string& out) {
        char32_t c;
        if (!hex4(c)) return false;
        if (c >= 0xDC00 && c <= 0xDFFF) return false;
        if (c >= 0xD800 && c <= 0xDBFF) {
            if (!literal("\\u")) return false;
            char32_t low;
            if (!hex4(low) || low < 0xDC00 || low > 0xDFFF) return false;
            c = 0x10000 + ((c - 0xD800) << 10) + (low - 0xDC00);
        }
        appendUtf8(out, c);
        return true;
    }

    bool string(std::string& out) {
        ++p_;  // '"'
        for (;;) {
            const char* run = p_;
            p_ = skipPlainCharacters(p_, end_);
            out.append(run, p_);
            if (p_ == end_) return false;
            char c = *p_++;
            if (c == '"') return true;
            if (c != '\\') return false;  // a raw control character
            if (p_ == end_) return false;
            switch (*p_++) {
            case '"': out.push_back('"'); break;
            case '\\': out.push_back('\\'); break;
            case '/': out.push_back('/'); break;
            case 'b': out.push_back('\b'); break;
            case 'f': out.push_back('\f'); break;
            case 'n': out.push_back('\n'); break;
            case 'r': out.push_back('\r'); break;
            case 't': out.push_back('\t'); break;
            case 'u':
                if (!unicodeEscape(out)) return false;
                break;
            default: return false;
            }
        }
    }

    // RFC 8259 number syntax. Integers of any length are kept (the text survives in full);
    // a value beyond the range of a double fails, with one exception kept for compatibility:
    // a negative number whose exponent is written with six digits or more, which reads as
    // the most negative double.
    bool number(JsonNumber& out) {
        const char* start = p_;
        bool negative = consume('-');
        if (p_ == end_ || !isDigit(*p_)) return false;
        if (*p_ == '0') {
            ++p_;
        } else {
            while (p_ != end_ && isDigit(*p_)) ++p_;
        }
        if (consume('.')) {
            if (p_ == end_ || !isDigit(*p_)) return false;
            while (p_ != end_ && isDigit(*p_)) ++p_;
        }
        std::size_t exponentDigits = 0;
        if (p_ != end_ && (*p_ == 'e' || *p_ == 'E')) {
            ++p_;
            if (!consume('+')) consume('-');
            const char* digits = p_;
            while (p_ != end_ && isDigit(*p_)) ++p_;
            exponentDigits = static_cast<std::size_t>(p_ - digits);
            if (exponentDigits == 0) return false;
        }
        out.text.assign(start, p_);
        auto [ptr, ec] = std::from_chars(start, p_, out.value);
        if (ec == std::errc::result_out_of_range) {
            if (!negative || exponentDigits < 6 || out.text.find("e-") != std::string::npos ||
                out.text.find("E-") != std::string::npos)
                return false;
            out.value = std::numeric_limits<double>::lowest();
            return true;
        }
        return ec == std::errc() && ptr == p_;
    }

    const char* p_;
    const char* end_;
};

}  // namespace

JsonValue::JsonValue() noexcept = default;
JsonValue::JsonValue(const JsonValue&) = default;
JsonValue::JsonValue(JsonValue&&) noexcept = default;
JsonValue& JsonValue::operator=(const JsonValue&) = default;
JsonValue& JsonValue::operator=(JsonValue&&) noexcept = default;
JsonValue::~JsonValue() = default;

const JsonValue* JsonValue::member(std::string_view key) const {
    const JsonObject* members = object();
    if (members == nullptr) return nullptr;
    for (auto it = members->rbegin(); it != members->rend(); ++it)
        if (it->first == key) return &it->second;
    return nullptr;
}

std::optional<JsonValue> parseJson(std::string_view bytes) {
    Detected detected = detectEncoding(bytes);
    bytes.remove_prefix(detected.bomLength);
    std::optional<std::string> converted;
    switch (detected.encoding) {
    case Encoding::Utf8:
        if (!isValidUtf8(bytes)) return std::nullopt;
        return Parser(bytes).document();
    case Encoding::Utf16BigEndian: converted = utf16ToUtf8(bytes, true); break;
    case Encoding::Utf16LittleEndian: converted = utf16ToUtf8(bytes, false); break;
    case Encoding::Utf32BigEndian: converted = utf32ToUtf8(bytes, true); break;
    case Encoding::Utf32LittleEndian: converted = utf32ToUtf8(bytes, false); break;
    }
    if (!converted) return std::nullopt;
    return Parser(*converted).document();
}

}  // namespace platform::foundation
