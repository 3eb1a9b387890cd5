#include <gtest/gtest.h>

#include "platform/foundation/Json.hpp"
#include "platform/foundation/Utf8.hpp"
#include "tests/foundation/Tables.hpp"

using namespace platform::foundation;
using foundation_tests::readFile;
using foundation_tests::readTable;
using foundation_tests::testdata;

namespace {

// Every file of the suite, accepted or rejected as the table says.
TEST(ParseJson, AgreesWithEveryRowOfTheConformanceTable) {
    auto rows = readTable(testdata("jsontestsuite/expected.tsv"));
    ASSERT_EQ(rows.size(), 318u);
    int accepted = 0;
    for (const auto& row : rows) {
        ASSERT_GE(row.size(), 3u);
        SCOPED_TRACE(row[0] + " (" + row[2] + ")");
        std::string bytes = readFile(testdata("jsontestsuite/" + row[0]));
        auto parsed = parseJson(bytes);
        EXPECT_EQ(parsed.has_value(), row[1] == "accept");
        if (parsed) {
            ++accepted;
            EXPECT_TRUE(parsed->array() != nullptr || parsed->object() != nullptr);
        }
    }
    EXPECT_EQ(accepted, 99);
}

std::string nested(int depth) { return std::string(static_cast<std::size_t>(depth), '[') + std::string(static_cast<std::size_t>(depth), ']'); }

TEST(ParseJson, NestingUpTo512LevelsParsesAndDeeperFails) {
    EXPECT_TRUE(parseJson(nested(512)));
    EXPECT_FALSE(parseJson(nested(513)));
    EXPECT_FALSE(parseJson(std::string(1'000'000, '[')));
    std::string objects;
    for (int i = 0; i < 600; ++i) objects += "{\"a\":";
    objects += "1" + std::string(600, '}');
    EXPECT_FALSE(parseJson(objects));
}

// The same array in every encoding the reader detects.
TEST(ParseJson, DetectsUtf16AndUtf32WithAndWithoutByteOrderMark) {
    auto widen = [](std::string_view ascii, int width, bool bigEndian) {
        std::string out;
        for (char c : ascii) {
            std::string unit(static_cast<std::size_t>(width), '\0');
            unit[bigEndian ? unit.size() - 1 : 0] = c;
            out += unit;
        }
        return out;
    };
    const std::string text = R"(["a\u00e9b"])";
    struct Case { const char* name; std::string bytes; };
    const Case cases[] = {
        {"UTF-8 with BOM", "\xEF\xBB\xBF" + text},
        {"UTF-16BE", widen(text, 2, true)},
        {"UTF-16LE", widen(text, 2, false)},
        {"UTF-16BE with BOM", std::string("\xFE\xFF", 2) + widen(text, 2, true)},
        {"UTF-16LE with BOM", std::string("\xFF\xFE", 2) + widen(text, 2, false)},
        {"UTF-32BE", widen(text, 4, true)},
        {"UTF-32LE", widen(text, 4, false)},
        {"UTF-32BE with BOM", std::string("\0\0\xFE\xFF", 4) + widen(text, 4, true)},
        {"UTF-32LE with BOM", std::string("\xFF\xFE\0\0", 4) + widen(text, 4, false)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto parsed = parseJson(c.bytes);
        ASSERT_TRUE(parsed);
        ASSERT_EQ(parsed->array()->size(), 1u);
        EXPECT_EQ(*(*parsed->array())[0].string(), "a\xC3\xA9" "b");
    }
    // A non-ASCII character written directly in UTF-16, a surrogate pair included.
    const std::string pair = std::string("\0[\0\"\xD8\x3D\xDE\x00\0\"\0]", 12);
    auto parsed = parseJson(pair);
    ASSERT_TRUE(parsed);
    EXPECT_EQ(*(*parsed->array())[0].string(), "\xF0\x9F\x98\x80");
    EXPECT_FALSE(parseJson(std::string("\0[\0\"\xDE\x00\0\"\0]", 10))) << "lone low surrogate";
    EXPECT_FALSE(parseJson(std::string("\0[\0]\0", 5))) << "odd length";
}

TEST(ParseJson, DecodesValues) {
    auto parsed = parseJson(R"( {"s": "q\"b\\s\/\b\f\n\r\t\u0041\u0000\ud83d\ude00", "n": [0, -1.5e3, 100000000000000000000],
                               "t": true, "f": false, "z": null, "k": 1, "k": 2} )");
    ASSERT_TRUE(parsed);
    EXPECT_EQ(*parsed->member("s")->string(), std::string("q\"b\\s/\b\f\n\r\tA\0\xF0\x9F\x98\x80", 17));
    const JsonArray& numbers = *parsed->member("n")->array();
    ASSERT_EQ(numbers.size(), 3u);
    EXPECT_EQ(numbers[1].number()->value, -1500);
    EXPECT_EQ(numbers[1].number()->text, "-1.5e3");
    EXPECT_EQ(numbers[2].number()->text, "100000000000000000000") << "big integers keep their digits";
    EXPECT_EQ(*parsed->member("t")->boolean(), true);
    EXPECT_EQ(*parsed->member("f")->boolean(), false);
    EXPECT_TRUE(parsed->member("z")->isNull());
    EXPECT_EQ(parsed->member("k")->number()->value, 2) << "a repeated key answers its last value";
    EXPECT_EQ(parsed->object()->size(), 7u) << "every member is kept, in file order";
    EXPECT_EQ(parsed->member("missing"), nullptr);
    EXPECT_EQ((*parsed->member("n")->array())[0].member("x"), nullptr) << "not an object";
}

// What decides between a failure and a value of the wrong shape in the container reads.
TEST(ParseJson, AcceptsAndRejects) {
    struct Case { const char* text; bool accepted; };
    const Case cases[] = {
        {R"(["a",])", true},           {R"({"a":"b",})", true},   {R"([1,])", true},
        {R"([,])", false},             {R"([1,,])", false},       {R"({,})", false},
        {R"(["a",)", false},           {R"({"a":"b",,})", false}, {R"("a")", false},
        {"1", false},                  {"null", false},           {"", false},
        {"  ", false},                 {"[] []", false},          {"[]\n", true},
        {"[1e400]", false},            {"[-1e400]", false},       {"[1e-400]", false},
        {"[0e-99999]", true},          {"[-0]", true},            {"[4.9e-324]", true},
        {"[01]", false},               {"[1.]", false},           {"[.5]", false},
        {"[+1]", false},               {"[1e]", false},           {"[\"\t\"]", false},
        {"[\"\\x\"]", false},          {"[\"\\ud800\"]", false},  {"[\"\xC3\"]", false},
        {"[\"\xC3\xA9\"]", true},      {"[tru]", false},          {"[True]", false},
        {"{\"a\" 1}", false},          {"{1:1}", false},          {"[\f]", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(parseJson(c.text).has_value(), c.accepted);
    }
}

// Long runs of string content are scanned many bytes at a time: a character that ends the
// run must be seen wherever it falls.
TEST(ParseJson, SeesEveryStopCharacterInLongStrings) {
    const std::string plain = "abcdefghijklmnopqrstuvwxyz0123456789+/=ABCDEFGH";
    for (std::size_t at = 0; at <= plain.size(); ++at) {
        SCOPED_TRACE(at);
        auto with = [&](std::string_view inserted) {
            return "[\"" + plain.substr(0, at) + std::string(inserted) + plain.substr(at) + "\"]";
        };
        EXPECT_FALSE(parseJson(with("\x1F"))) << "control character";
        EXPECT_FALSE(parseJson(with(std::string(1, '\0')))) << "NUL";
        EXPECT_FALSE(parseJson(with("\""))) << "early quote";
        auto escaped = parseJson(with("\\n\x7F\xC3\xA9"));
        ASSERT_TRUE(escaped);
        EXPECT_EQ(*(*escaped->array())[0].string(), plain.substr(0, at) + "\n\x7F\xC3\xA9" + plain.substr(at));
    }
}

TEST(WriteJson, EscapesAndKeepsMemberOrder) {
    JsonValue doc{JsonObject{
        {"z", jsonString("quote \" backslash \\ slash / tab \t nl \n cr \r bell \x07 nul " + std::string(1, '\0'))},
        {"a", jsonString("caf\xC3\xA9")},
        {"n", jsonInteger(-42)},
        {"d", jsonNumber(0.5)},
        {"big", parseJson("[123456789012345678901234567890]")->array()->front()},
        {"inf", jsonNumber(1e308 * 10)},
        {"e", JsonValue{JsonArray{}}},
        {"o", JsonValue{JsonObject{}}},
        {"b", jsonBool(true)},
        {"null", jsonNull()},
    }};
    EXPECT_EQ(writeJson(doc),
              R"({"z":"quote \" backslash \\ slash / tab \t nl \n cr \r bell \u0007 nul \u0000","a":"café","n":-42,)"
              R"("d":0.5,"big":123456789012345678901234567890,"inf":null,"e":[],"o":{},"b":true,"null":null})");
    // What is written reads back as the same document.
    auto reread = parseJson(writeJson(doc, true));
    ASSERT_TRUE(reread);
    EXPECT_EQ(writeJson(*reread), writeJson(doc));
}

TEST(WriteJson, BytesThatAreNotUtf8AreWrittenAsReplacementCharacters) {
    // A path may hold any bytes; a string decoded from "\ud800" holds an encoded surrogate.
    const std::string path = "/tmp/caf\xE9/\xFF\xFE/group";
    const JsonValue doc{JsonObject{
        {"container", jsonString(path)},
        {"key \xC3", jsonString("\xED\xA0\x80")},
        {"fine", jsonString("caf\xC3\xA9")},
    }};
    const std::string written = writeJson(doc);
    EXPECT_TRUE(isValidUtf8(written));
    EXPECT_EQ(written, "{\"container\":\"/tmp/caf\uFFFD/\uFFFD\uFFFD/group\","
                       "\"key \uFFFD\":\"\uFFFD\uFFFD\uFFFD\",\"fine\":\"caf\xC3\xA9\"}");
    EXPECT_TRUE(parseJson(written));
}

TEST(WriteJson, PrettyPrintsWithTwoSpaces) {
    JsonValue doc{JsonObject{{"list", JsonValue{JsonArray{jsonInteger(1), JsonValue{JsonObject{{"k", jsonString("v")}}}}}},
                             {"empty", JsonValue{JsonArray{}}}}};
    EXPECT_EQ(writeJson(doc, true), "{\n"
                                    "  \"list\": [\n"
                                    "    1,\n"
                                    "    {\n"
                                    "      \"k\": \"v\"\n"
                                    "    }\n"
                                    "  ],\n"
                                    "  \"empty\": []\n"
                                    "}");
}

}  // namespace
