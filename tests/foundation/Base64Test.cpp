#include <gtest/gtest.h>

#include <random>

#include "platform/foundation/Base64.hpp"
#include "tests/foundation/Tables.hpp"

using namespace platform::foundation;
using foundation_tests::readTable;
using foundation_tests::testdata;

namespace {

int hexDigit(char c) { return c <= '9' ? c - '0' : (c | 0x20) - 'a' + 10; }

// The escapes of the table's input column: \n \r \t \\ and \xHH.
std::string unescape(std::string_view s) {
    std::string out;
    for (std::size_t i = 0; i < s.size(); ++i) {
        if (s[i] != '\\' || i + 1 == s.size()) {
            out.push_back(s[i]);
            continue;
        }
        char c = s[++i];
        if (c == 'n') out.push_back('\n');
        else if (c == 'r') out.push_back('\r');
        else if (c == 't') out.push_back('\t');
        else if (c == '\\') out.push_back('\\');
        else if (c == 'x') {
            out.push_back(static_cast<char>(hexDigit(s[i + 1]) * 16 + hexDigit(s[i + 2])));
            i += 2;
        } else {
            ADD_FAILURE() << "unknown escape in " << s;
        }
    }
    return out;
}

std::string toHex(std::string_view bytes) {
    static constexpr char digits[] = "0123456789abcdef";
    std::string out;
    for (char c : bytes) {
        out.push_back(digits[static_cast<unsigned char>(c) >> 4]);
        out.push_back(digits[static_cast<unsigned char>(c) & 0xF]);
    }
    return out;
}

std::string encode(std::string_view bytes) {
    static constexpr char alphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string out;
    for (std::size_t i = 0; i < bytes.size(); i += 3) {
        std::uint32_t v = 0;
        std::size_t n = std::min<std::size_t>(3, bytes.size() - i);
        for (std::size_t k = 0; k < 3; ++k)
            v = v << 8 | (k < n ? static_cast<unsigned char>(bytes[i + k]) : 0u);
        for (std::size_t k = 0; k < 4; ++k) out.push_back(k <= n ? alphabet[(v >> (18 - 6 * k)) & 63] : '=');
    }
    return out;
}

TEST(DecodeBase64, AgreesWithEveryRowOfTheCaseTable) {
    auto rows = readTable(testdata("base64/cases.tsv"));
    ASSERT_EQ(rows.size(), 78u);
    for (const auto& row : rows) {
        ASSERT_EQ(row.size(), 3u);
        SCOPED_TRACE(row[0] + "  (" + row[2] + ")");
        auto decoded = decodeBase64(unescape(row[0]));
        auto unwritten = decodeBase64Unwritten(unescape(row[0]));
        if (row[1] == "FAIL") {
            EXPECT_FALSE(decoded);
            EXPECT_FALSE(unwritten);
        } else {
            ASSERT_TRUE(decoded);
            EXPECT_EQ(toHex(*decoded), row[1]);
            ASSERT_TRUE(unwritten);
            EXPECT_EQ(unwritten->view(), *decoded);
        }
    }
}

// Long texts go through a wide path and the rest group by group: every length around the
// block sizes must decode, and a foreign character at any position must fail.
TEST(DecodeBase64, RoundTripsEveryLengthAndRejectsAForeignCharacterAnywhere) {
    std::mt19937 random(7);
    for (std::size_t length = 0; length <= 150; ++length) {
        std::string bytes(length, '\0');
        for (char& b : bytes) b = static_cast<char>(random());
        std::string text = encode(bytes);
        SCOPED_TRACE(text);
        auto decoded = decodeBase64(text);
        ASSERT_TRUE(decoded);
        EXPECT_EQ(*decoded, bytes);
        for (std::size_t at = 0; at < text.size(); ++at) {
            for (char foreign : {'-', '\n', '\x80', '\0'}) {
                std::string broken = text;
                broken[at] = foreign;
                EXPECT_FALSE(decodeBase64(broken)) << "at " << at;
            }
        }
    }
}

// Every byte value at every position of a text long enough for the wide path: the 64
// alphabet characters decode to their six bits, all other bytes fail.
TEST(DecodeBase64, ClassifiesEveryByteValue) {
    static constexpr std::string_view alphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    const std::string text = encode(std::string(72, '\x5A'));  // 96 characters, no padding
    for (int value = 0; value < 256; ++value) {
        const char c = static_cast<char>(value);
        const std::size_t index = alphabet.find(c);
        for (std::size_t at = 0; at < text.size(); ++at) {
            if (c == '=' && at + 1 == text.size()) continue;  // padding, valid there
            std::string probe = text;
            probe[at] = c;
            auto decoded = decodeBase64(probe);
            if (index == std::string_view::npos) {
                EXPECT_FALSE(decoded) << "byte " << value << " at " << at;
                continue;
            }
            ASSERT_TRUE(decoded) << "byte " << value << " at " << at;
            // The six bits of that character land in its group's 24 bits.
            std::size_t group = at / 4, shift = 18 - 6 * (at % 4);
            std::uint32_t bits = 0;
            for (std::size_t k = 0; k < 3; ++k) bits = bits << 8 | static_cast<unsigned char>((*decoded)[group * 3 + k]);
            EXPECT_EQ((bits >> shift) & 63, index) << "byte " << value << " at " << at;
        }
    }
}

TEST(DecodeBase64, DecodesALargeText) {
    std::string bytes(5'000'001, '\0');
    for (std::size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<char>(i * 7919 >> 3);
    const std::string text = encode(bytes);
    auto decoded = decodeBase64(text);
    ASSERT_TRUE(decoded);
    EXPECT_TRUE(*decoded == bytes);
    // Into memory from the system, cut to size at the end.
    auto unwritten = decodeBase64Unwritten(text);
    ASSERT_TRUE(unwritten);
    EXPECT_TRUE(unwritten->view() == bytes);
    EXPECT_FALSE(decodeBase64Unwritten(text.substr(0, text.size() - 8) + "-" + text.substr(text.size() - 7)));
}

}  // namespace
