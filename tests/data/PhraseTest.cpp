// Count phrases and list phrases, including the shared table of list cases.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "data/Phrase.hpp"

namespace data {
namespace {

TEST(CountPhrase, SingularOnlyForExactlyOne) {
    struct Case { std::size_t count; Noun noun; std::string_view phrase; };
    const Case cases[] = {
        {1, country, "1 country"},
        {1, continent, "1 continent"},
        {1, state, "1 state"},
        {0, country, "0 countries"},
        {2, continent, "2 continents"},
        {12, state, "12 states"},
        {50, state, "50 states"},
        {1000, country, "1000 countries"},  // no grouping separator
        {11, country, "11 countries"},
        {101, country, "101 countries"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.phrase);
        EXPECT_EQ(countPhrase(c.count, c.noun), c.phrase);
    }
}

std::vector<std::string> split(const std::string& field, char separator) {
    std::vector<std::string> parts;
    std::size_t start = 0;
    for (;;) {
        const std::size_t end = field.find(separator, start);
        parts.push_back(field.substr(start, end - start));
        if (end == std::string::npos) return parts;
        start = end + 1;
    }
}

TEST(ListPhrase, SharedCaseTable) {
    std::ifstream file(ROAMLET_TESTDATA_DIR "/listphrase/cases.tsv", std::ios::binary);
    ASSERT_TRUE(file) << "cannot open listphrase/cases.tsv";
    std::string line;
    std::getline(file, line);
    ASSERT_EQ(line, "items\texpected\tnote");
    int rows = 0;
    while (std::getline(file, line)) {
        const auto columns = split(line, '\t');
        ASSERT_EQ(columns.size(), 3u) << line;
        SCOPED_TRACE(columns[2]);
        EXPECT_EQ(listPhrase(split(columns[0], '|')), columns[1]);
        ++rows;
    }
    EXPECT_EQ(rows, 45);
}

TEST(ListPhrase, EmptyListGivesNoResult) { EXPECT_EQ(listPhrase({}), std::nullopt); }

TEST(ListPhrase, MoreCases) {
    struct Case { std::string_view name; std::vector<std::string> items; std::string_view phrase; };
    const Case cases[] = {
        // A sigma inside a word and one at its end both lower to U+03C3, so the two spellings
        // are equal and keep their order.
        {"sigma at word end and inside", {"\xCE\xA3\xCE\xA3", "\xCF\x83\xCF\x83", "\xCE\xB1"},
         "\xCE\xB1, \xCE\xA3\xCE\xA3, and \xCF\x83\xCF\x83"},
        // Bytes that are not UTF-8 are kept in the phrase and sort as U+FFFD, after the BMP
        // letters and before supplementary characters.
        {"invalid UTF-8", {"\xFF", "b", "\xF0\x9F\x98\x80"}, "b, \xFF, and \xF0\x9F\x98\x80"},
        {"an item lowering to more code points than it has", {"\xC4\xB0x", "i", "i\xCC\x87"},
         "i, i\xCC\x87, and \xC4\xB0x"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(listPhrase(c.items), c.phrase);
    }
}

}  // namespace
}  // namespace data
