#include <gtest/gtest.h>

#include "platform/foundation/Utf8.hpp"

using namespace platform::foundation;

namespace {

using namespace std::string_literals;

TEST(DecodeUtf8, KeepsValidTextWhole) {
    const std::string cases[] = {
        ""s,
        "France\n"s,                                // a final line feed stays
        "  spaced out \r\n\t"s,                     // nothing trimmed
        "\xEF\xBB\xBFwith a byte-order mark"s,      // the mark stays
        "nul \0 inside"s,                           // a NUL byte is valid UTF-8
        "C\xC3\xB4te d'Ivoire \xE6\x97\xA5\xE6\x9C\xAC \xF0\x9F\x87\xAB\xF0\x9F\x87\xB7"s,
        "\xF4\x8F\xBF\xBF"s,                        // U+10FFFF, the last code point
        "\xED\x9F\xBF\xEE\x80\x80"s,                // U+D7FF and U+E000 around the surrogates
    };
    for (const auto& text : cases) {
        SCOPED_TRACE(text);
        EXPECT_TRUE(isValidUtf8(text));
        EXPECT_EQ(decodeUtf8(text), text);
    }
}

TEST(DecodeUtf8, InvalidBytesGiveTheEmptyText) {
    struct Case { const char* name; std::string bytes; };
    const Case cases[] = {
        {"Latin-1 byte", "caf\xE9"s},
        {"lone continuation byte", "a\x80z"s},
        {"truncated sequence at the end", "abc\xE6\x97"s},
        {"overlong slash", "\xC0\xAF"s},
        {"overlong three bytes", "\xE0\x80\xAF"s},
        {"encoded surrogate", "\xED\xA0\x80"s},
        {"beyond U+10FFFF", "\xF4\x90\x80\x80"s},
        {"five-byte form", "\xF8\x88\x80\x80\x80"s},
        {"0xFF", "ok until \xFF"s},
        {"invalid after 64 valid bytes", std::string(64, 'a') + "\xC3"s},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_FALSE(isValidUtf8(c.bytes));
        EXPECT_EQ(decodeUtf8(c.bytes), "");
    }
}

TEST(ReplacingInvalidUtf8, EachIllFormedPartBecomesOneReplacementCharacter) {
    const std::string r = "\xEF\xBF\xBD";  // U+FFFD
    struct Case { const char* name; std::string bytes; std::string expected; };
    const Case cases[] = {
        {"valid text unchanged", "C\xC3\xB4te \xF0\x9F\x87\xAB \0 end"s, "C\xC3\xB4te \xF0\x9F\x87\xAB \0 end"s},
        {"Latin-1 byte", "caf\xE9"s, "caf" + r},
        {"lone continuation bytes, one each", "a\x80\x80z"s, "a" + r + r + "z"},
        {"truncated sequence: one for the part", "abc\xE6\x97"s, "abc" + r},
        {"truncated then ASCII", "\xF0\x9F\x87z"s, r + "z"},
        {"overlong: lead and continuation apart", "\xC0\xAF"s, r + r},
        {"overlong three bytes", "\xE0\x80\xAF"s, r + r + r},
        {"encoded surrogate", "\xED\xA0\x80"s, r + r + r},
        {"beyond U+10FFFF", "\xF4\x90\x80\x80"s, r + r + r + r},
        {"0xFF between valid letters", "a\xFF\xC3\xA9"s, "a" + r + "\xC3\xA9"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string replaced = replacingInvalidUtf8(c.bytes);
        EXPECT_EQ(replaced, c.expected);
        EXPECT_TRUE(isValidUtf8(replaced));
    }
}

}  // namespace
