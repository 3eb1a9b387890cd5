// The pure decoders: text, string lists, pair lists and base64 images.
#include <gtest/gtest.h>

#include <cstdint>

#include "data/Decode.hpp"
#include "platform/foundation/Json.hpp"
#include "tests/data/Fixtures.hpp"

namespace data {
namespace {

using testing::png2x3;

TEST(DecodeText, KeepsBytesExactlyOrGivesEmptyTextForInvalidUtf8) {
    struct Case { std::string_view name, bytes, text; };
    const Case cases[] = {
        {"line feed at the end stays", "Road trip\n", "Road trip\n"},
        {"spaces and CRLF are not trimmed", "  Trip \r\n", "  Trip \r\n"},
        {"byte-order mark is kept", "\xEF\xBB\xBFTitle", "\xEF\xBB\xBFTitle"},
        {"multi-byte text", "C\xC3\xB4te d'Ivoire \xF0\x9F\x8C\x8D", "C\xC3\xB4te d'Ivoire \xF0\x9F\x8C\x8D"},
        {"empty file", "", ""},
        {"invalid UTF-8 gives the empty text", "Trip \xFF", ""},
        {"truncated sequence gives the empty text", "Trip \xC3", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(decodeText(c.bytes), c.text);
    }
}

TEST(DecodeStringList, Cases) {
    struct Case {
        std::string_view name, bytes;
        DecodeStatus status;
        std::vector<std::string> items;
    };
    const Case cases[] = {
        {"empty array", "[]", DecodeStatus::Value, {}},
        {"strings in file order", R"(["Peru", "Chile", "Peru"])", DecodeStatus::Value, {"Peru", "Chile", "Peru"}},
        {"escapes are decoded", R"(["C\u00f4te", "a\"b", ""])", DecodeStatus::Value, {"C\xC3\xB4te", "a\"b", ""}},
        {"string and number", R"(["a", 1])", DecodeStatus::WrongShape, {}},
        {"null element", R"(["a", null])", DecodeStatus::WrongShape, {}},
        {"nested array", R"([["a"]])", DecodeStatus::WrongShape, {}},
        {"object at top level", R"({"a":"b"})", DecodeStatus::WrongShape, {}},
        {"bare string", R"("a")", DecodeStatus::ParseFailure, {}},
        {"bare number", "1", DecodeStatus::ParseFailure, {}},
        {"empty file", "", DecodeStatus::ParseFailure, {}},
        {"unclosed array", R"(["a")", DecodeStatus::ParseFailure, {}},
        {"not JSON", "Peru, Chile", DecodeStatus::ParseFailure, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto got = decodeStringList(c.bytes);
        EXPECT_EQ(got.status, c.status);
        EXPECT_EQ(got.value, c.items);
    }
}

// The shortcut for lists of plain strings must take only documents that the full parser reads
// as the very same list, and leave everything else to it.
TEST(ScanPlainStringList, TakesOnlyWhatTheParserReadsAlike) {
    struct Case {
        std::string name, bytes;
        bool taken;
    };
    const Case cases[] = {
        {"empty array", "[]", true},
        {"spaces, tabs and line ends around everything", " \t[ \r\n\"a\" ,\n\"b c\"\t] \n", true},
        {"base64 text and printable ASCII", R"(["QUJD+/==", "x'y#z~ {}[]:,", ""])", true},
        {"long string crossing the block sizes", "[\"" + std::string(200, 'Q') + "\"]", true},
        {"long strings ending inside a block", "[\"" + std::string(70, 'Q') + "\", \"" + std::string(90, 'R') + "\"]",
         true},
        {"what counts as a value, inside long strings", "[\"" + std::string(40, ',') + "[{" + std::string(50, ':') +
             "\", \"a,b\", \"" + std::string(31, 'Q') + ":\"]", true},
        {"escape", R"(["a\"b"])", false},
        {"escape late in a long string", "[\"" + std::string(70, 'Q') + "\\n\"]", false},
        {"non-ASCII text", "[\"C\xC3\xB4te\"]", false},
        // A stop byte in each part of a long string: the first blocks, the last block, the tail.
        {"control character early in a long string", "[\"QQ\x1F" + std::string(200, 'Q') + "\"]", false},
        {"control character in the last block", "[\"" + std::string(33, 'Q') + "\x01" + std::string(13, 'Q') + "\"]",
         false},
        {"control character in the tail", "[\"" + std::string(40, 'Q') + "\x01\"]", false},
        {"non-ASCII early in a long string", "[\"QQ\xC3\xA9" + std::string(200, 'Q') + "\"]", false},
        {"backslash early in a long string", "[\"QQ\\\\" + std::string(200, 'Q') + "\"]", false},
        {"byte-order mark", "\xEF\xBB\xBF[\"a\"]", false},
        {"trailing comma", R"(["a",])", false},
        {"number", R"(["a", 1])", false},
        {"object", R"({"a": "b"})", false},
        {"nested array", R"([["a"]])", false},
        {"text after the array", R"(["a"] x)", false},
        {"two arrays", R"(["a"]["b"])", false},
        {"unclosed string", R"(["a)", false},
        {"unclosed array", R"(["a")", false},
        {"missing comma", R"(["a" "b"])", false},
        {"form feed is not JSON space", "[\f\"a\"]", false},
        {"empty file", "", false},
        {"UTF-16 text", std::string("[\0\"\0a\0\"\0]\0", 10), false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto plain = scanPlainStringList(c.bytes);
        EXPECT_EQ(plain.has_value(), c.taken);
        std::size_t values = 0;
        EXPECT_EQ(scanPlainStringList(c.bytes, values), plain);
        // Taken a piece at a time, as a large file is: every cut gives the same list, of views
        // into the same bytes.
        for (const std::size_t pieceBytes : {1, 3, 32}) {
            platform::foundation::BytePieces pieces(nullptr, c.bytes, pieceBytes);
            std::size_t counted = 0;
            const auto inPieces = scanPlainStringList(pieces, c.bytes, counted);
            EXPECT_EQ(inPieces, plain) << pieceBytes << " bytes a piece";
            if (!inPieces || !plain) continue;
            EXPECT_EQ(counted, values);
            for (std::size_t i = 0; i < plain->size(); ++i) EXPECT_EQ((*inPieces)[i].data(), (*plain)[i].data());
        }
        if (!plain) continue;
        EXPECT_EQ(values, countJsonValues(c.bytes, SIZE_MAX)) << "counted in the scan as before it";
        const auto parsed = platform::foundation::parseJson(c.bytes);
        ASSERT_TRUE(parsed && parsed->array());
        std::vector<std::string_view> strings;
        for (const auto& element : *parsed->array()) {
            ASSERT_TRUE(element.string());
            strings.push_back(*element.string());
        }
        EXPECT_EQ(*plain, strings);
    }
}

TEST(DecodePairList, Cases) {
    struct Case {
        std::string_view name, bytes;
        DecodeStatus status;
        std::vector<Pair> pairs;
    };
    const Case cases[] = {
        {"empty array", "[]", DecodeStatus::Value, {}},
        {"objects lacking key or value are skipped",
         R"([{"key": "France", "value": "FR"}, {"key": "Peru"}, {}])", DecodeStatus::Value, {{"France", "FR"}}},
        {"member order and other members do not matter",
         R"([{"value": "PE", "note": "x", "key": "Peru"}, {"value": "only"}])", DecodeStatus::Value,
         {{"Peru", "PE"}}},
        {"pairs in file order", R"([{"key": "b", "value": "2"}, {"key": "a", "value": "1"}])", DecodeStatus::Value,
         {{"b", "2"}, {"a", "1"}}},
        {"a key given twice keeps its last value", R"([{"key": "a", "key": "b", "value": "v"}])",
         DecodeStatus::Value, {{"b", "v"}}},
        {"number under value", R"([{"key": "France", "value": 1}])", DecodeStatus::WrongShape, {}},
        {"number in an otherwise ignored member", R"([{"key": "a", "value": "b", "n": 1}])",
         DecodeStatus::WrongShape, {}},
        {"number in an object that would be skipped", R"([{"key": "a", "value": "b"}, {"n": 1}])",
         DecodeStatus::WrongShape, {}},
        {"null key", R"([{"key": null, "value": "v"}])", DecodeStatus::WrongShape, {}},
        {"string element", R"([{"key": "a", "value": "b"}, "c"])", DecodeStatus::WrongShape, {}},
        {"object at top level", R"({"key": "a", "value": "b"})", DecodeStatus::WrongShape, {}},
        {"bare string", R"("a")", DecodeStatus::ParseFailure, {}},
        {"unclosed object", R"([{"key": "a")", DecodeStatus::ParseFailure, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto got = decodePairList(c.bytes);
        EXPECT_EQ(got.status, c.status);
        EXPECT_EQ(got.value, c.pairs);
    }
}

TEST(DecodeImage, Cases) {
    struct Case {
        std::string name;
        std::string base64;
        ImageFailure failure;
        int width, height;
    };
    const Case cases[] = {
        {"PNG", std::string(png2x3), ImageFailure::None, 2, 3},
        {"empty text is no bytes, so no image", "", ImageFailure::NotAnImage, 0, 0},
        {"base64 of text that is no picture", "aGVsbG8=", ImageFailure::NotAnImage, 0, 0},
        {"character outside the alphabet", "@@@@", ImageFailure::Base64, 0, 0},
        {"missing padding", "aGVsbG8", ImageFailure::Base64, 0, 0},
        {"line break inside", std::string(png2x3.substr(0, 40)) + "\n" + std::string(png2x3.substr(40)),
         ImageFailure::Base64, 0, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto got = decodeImage(c.base64);
        EXPECT_EQ(got.failure, c.failure);
        ASSERT_EQ(got.image.has_value(), c.failure == ImageFailure::None);
        if (got.image) {
            EXPECT_EQ(got.image->width(), c.width);
            EXPECT_EQ(got.image->height(), c.height);
        }
    }
}

}  // namespace
}  // namespace data
