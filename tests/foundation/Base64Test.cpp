#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <random>
#include <vector>

#include "platform/foundation/Base64.hpp"
#include "platform/foundation/Files.hpp"
#include "platform/foundation/SharedSpan.hpp"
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
        // Checking alone gives the same verdict, and the size decoding gives.
        const auto checked = checkBase64(unescape(row[0]));
        EXPECT_EQ(checked, decoded ? std::optional<std::size_t>(decoded->size()) : std::nullopt);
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
            EXPECT_EQ(checkBase64(probe).has_value(), decoded.has_value()) << "byte " << value << " at " << at;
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
    // In steps, each told how far the text is done: leading runs that only grow, to the last group.
    std::vector<std::size_t> done;
    auto stepped = decodeBase64Unwritten(text, [&](std::string_view part) {
        EXPECT_EQ(part.data(), text.data());
        done.push_back(part.size());
    });
    ASSERT_TRUE(stepped);
    EXPECT_TRUE(stepped->view() == bytes);
    ASSERT_GT(done.size(), 2u);
    EXPECT_TRUE(std::is_sorted(done.begin(), done.end()));
    EXPECT_EQ(done.back(), text.size() - 4);
    EXPECT_EQ(checkBase64(text), bytes.size());
    for (std::size_t at : {std::size_t{0}, std::size_t{4'000'001}, text.size() - 9}) {
        std::string broken = text;
        broken[at] = '-';
        EXPECT_FALSE(checkBase64(broken)) << "at " << at;
    }
}

}  // namespace

namespace {

/// Decodes `text` handed over in pieces of `piece` characters into a buffer of `room` bytes;
/// nothing when the decoder says the text fails. Its count must agree with what it wrote.
std::optional<std::string> decodeInPieces(std::string_view text, std::vector<std::size_t> cuts, std::size_t room) {
    Base64Decoder decoder;
    std::vector<unsigned char> buffer(room);
    std::string out;
    cuts.push_back(text.size());
    std::size_t at = 0;
    for (std::size_t cut : cuts) {
        // A piece's characters not taken come first in the next.
        while (at < cut) {
            const auto step = decoder.decode(text.substr(at, cut - at), buffer);
            if (step.used == 0) {
                ADD_FAILURE() << "no progress at " << at;
                return std::nullopt;
            }
            out.append(reinterpret_cast<const char*>(buffer.data()), step.written);
            at += step.used;
        }
    }
    const auto total = decoder.finish();
    if (decoder.failed()) {
        EXPECT_FALSE(total);
    }
    if (!total) return std::nullopt;
    EXPECT_EQ(*total, out.size());
    return out;
}

/// The text cut every `piece` characters.
std::vector<std::size_t> everyNth(std::size_t size, std::size_t piece) {
    std::vector<std::size_t> cuts;
    for (std::size_t at = piece; at < size; at += piece) cuts.push_back(at);
    return cuts;
}

// In pieces of any size, into buffers from the smallest that always progresses to one that
// takes everything: the same bytes and verdicts as decoding whole.
// A mapped file's text is checked from the file, its end and its body apart: the verdict and the
// size must be those of its bytes, whatever its end holds.
TEST(CheckBase64, AMappedFileAgreesWithItsBytesOnEveryRowOfTheCaseTable) {
    char pattern[] = "/tmp/roamlet-base64-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    const std::filesystem::path folder = pattern;
    std::vector<std::string> texts;
    for (const auto& row : readTable(testdata("base64/cases.tsv"))) texts.push_back(unescape(row[0]));
    texts.push_back(std::string(100, '='));         // padding on and on
    texts.push_back("QUJD" + std::string(70, '='));  // data, then more padding than its end holds
    texts.push_back("QUJD" + std::string(61, '='));
    // Long enough to be mapped, whole groups long so that the text's groups stay where they were.
    const std::string lead(std::size_t{80} << 10, 'Q');
    for (const std::string& text : texts) {
        SCOPED_TRACE(text);
        const std::string whole = lead + text;
        std::ofstream(folder / "text.txt", std::ios::binary) << whole;
        FileMap map = mapWholeFile(folder / "text.txt", whole.size());
        ASSERT_TRUE(map.bytes);
        ASSERT_TRUE(map.bytes->mapsFile());
        const auto file = std::make_shared<const ByteBuffer>(std::move(*map.bytes));
        EXPECT_EQ(checkBase64(SharedSpan(file, file->view())), checkBase64(whole));
        EXPECT_EQ(checkBase64(SharedSpan(file, file->view().substr(lead.size()))), checkBase64(text));
    }
    std::filesystem::remove_all(folder);
}

TEST(Base64Decoder, AgreesWithTheWholeDecoderOnEveryRowOfTheCaseTable) {
    for (const auto& row : readTable(testdata("base64/cases.tsv"))) {
        const std::string text = unescape(row[0]);
        SCOPED_TRACE(row[0] + "  (" + row[2] + ")");
        const auto whole = decodeBase64(text);
        for (std::size_t piece : {std::size_t{1}, std::size_t{2}, std::size_t{3}, std::size_t{5}, std::size_t{4096}}) {
            for (std::size_t room : {std::size_t{3}, std::size_t{4}, std::size_t{11}, std::size_t{4096}})
                EXPECT_EQ(decodeInPieces(text, everyNth(text.size(), piece), room), whole)
                    << "pieces of " << piece << ", room " << room;
        }
    }
}

TEST(Base64Decoder, AgreesWithTheWholeDecoderWhereverTheTextIsCut) {
    std::mt19937 random(11);
    std::string bytes(40, '\0');
    for (char& b : bytes) b = static_cast<char>(random());
    const std::string full = encode(bytes);  // long enough for the wide path
    const std::vector<std::string> texts = {
        full,
        encode(bytes.substr(0, 38)),        // two padding characters
        encode(bytes.substr(0, 37)) + "==",  // one, and padding to spare
        full + "=",
        "====",
        "=====",
        "===",
        full.substr(0, 30) + "=" + full.substr(31),  // padding inside
        full.substr(0, 50) + "\n" + full.substr(50),  // a line break
        full.substr(0, 52) + "-",
        full.substr(0, full.size() - 1),             // cut short
        full.substr(0, full.size() - 2) + "=A",      // data after padding
        encode(bytes.substr(0, 38)) + "QQ==",        // a group after the last one
        "Zg=a",
        "Z===",
    };
    for (const std::string& text : texts) {
        SCOPED_TRACE(text);
        const auto whole = decodeBase64(text);
        for (std::size_t first = 0; first <= text.size(); ++first) {
            for (std::size_t second = first; second <= text.size(); ++second) {
                for (std::size_t room : {std::size_t{3}, std::size_t{17}, std::size_t{64}})
                    ASSERT_EQ(decodeInPieces(text, {first, second}, room), whole)
                        << "cut at " << first << " and " << second << ", room " << room;
            }
        }
    }
}

// Whitespace and line breaks are foreign characters to the decoder, wherever they are.
TEST(Base64Decoder, RefusesWhitespaceAnywhere) {
    const std::string text = encode("whitespace everywhere");
    for (std::string_view space : {" ", "\n", "\r\n", "\t"}) {
        for (std::size_t at = 0; at <= text.size(); ++at) {
            std::string spaced = text;
            spaced.insert(at, space);
            ASSERT_FALSE(decodeBase64(spaced));
            EXPECT_FALSE(decodeInPieces(spaced, everyNth(spaced.size(), 7), 64)) << "at " << at;
        }
    }
}

// A large text in pieces that do not fall on groups, into a buffer of 64 KiB.
TEST(Base64Decoder, DecodesALargeTextAPieceAtATime) {
    std::string bytes(1'000'003, '\0');
    for (std::size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<char>(i * 7919 >> 3);
    const std::string text = encode(bytes);
    EXPECT_TRUE(decodeInPieces(text, everyNth(text.size(), 87'383), 64 << 10) == bytes);
    std::string broken = text;
    broken[900'001] = '\0';
    EXPECT_FALSE(decodeInPieces(broken, everyNth(broken.size(), 87'383), 64 << 10));
}

}  // namespace
