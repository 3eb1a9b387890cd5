#include <gtest/gtest.h>

#include "platform/foundation/Url.hpp"

using namespace platform::foundation;

namespace {

TEST(UrlFromString, AcceptsWellFormedUrlsOnly) {
    struct Case { const char* text; bool valid; };
    const Case cases[] = {
        {"roamlet://highlights", true},
        {"roamlet://United-States", true},
        {"roamlet://Cote-d'Ivoire", true},
        {"roamlet://C%C3%B4te-d'Ivoire", true},
        {"https://user:pw@example.com:8080/a/b%20c?q=1&r=(2)#frag", true},
        {"http://[::1]:80/", true},
        {"mailto:someone@example.com", true},
        {"relative/path", true},
        {"roamlet://", true},
        {"", false},
        {"roamlet://United States", false},
        {"roamlet://C\xC3\xB4te-d'Ivoire", false},
        {"roamlet://tab\there", false},
        {"roamlet://a\"b", false},
        {"roamlet://a<b>", false},
        {"roamlet://100%", false},
        {"roamlet://%zz", false},
        {"roamlet://a#b#c", false},
        {"roamlet://host:port/", false},
        {"1roamlet://x", false},
        {"roam_let://x", false},
        {"roamlet://a\\b", false},
        {"roamlet://a{b}", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        auto url = Url::fromString(c.text);
        EXPECT_EQ(url.has_value(), c.valid);
        if (url) {
            EXPECT_EQ(url->string(), c.text);
        }
    }
}

TEST(UrlFromString, SplitsSchemeHostAndPath) {
    struct Case { const char* text; const char* scheme; const char* host; const char* path; };
    const Case cases[] = {
        {"roamlet://highlights", "roamlet", "highlights", ""},
        {"roamlet://New-Zealand", "roamlet", "New-Zealand", ""},
        {"https://user@example.com:8080/a/b%20c?q=1#f", "https", "example.com", "/a/b c"},
        {"http://[::1]/x", "http", "::1", "/x"},
        {"mailto:someone@example.com", "mailto", "", "someone@example.com"},
        {"a/b:c", "", "", "a/b:c"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        auto url = Url::fromString(c.text);
        ASSERT_TRUE(url);
        EXPECT_EQ(url->scheme(), c.scheme);
        EXPECT_EQ(url->host(), c.host);
        EXPECT_EQ(url->path(), c.path);
    }
}

TEST(PercentEncoding, EncodesAllButUnreservedAndDecodesBack) {
    struct Case { const char* text; const char* encoded; };
    const Case cases[] = {
        {"", ""},
        {"Az09-._~", "Az09-._~"},
        {"United States", "United%20States"},
        {"C\xC3\xB4te d'Ivoire", "C%C3%B4te%20d%27Ivoire"},
        {"a/b?c#d%e&f=g+h", "a%2Fb%3Fc%23d%25e%26f%3Dg%2Bh"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(percentEncode(c.text), c.encoded);
        EXPECT_EQ(percentDecode(c.encoded), c.text);
        EXPECT_TRUE(Url::fromString(std::string("roamlet://") + percentEncode(c.text)));
    }
    // Every byte survives the round trip.
    std::string all;
    for (int b = 0; b < 256; ++b) all.push_back(static_cast<char>(b));
    EXPECT_EQ(percentDecode(percentEncode(all)), all);
    EXPECT_EQ(percentDecode(percentEncode(all, UrlCharacters::Host)), all);
    EXPECT_TRUE(Url::fromString("roamlet://" + percentEncode(all, UrlCharacters::Host)));
}

TEST(PercentEncoding, AHostKeepsItsSubDelimiters) {
    EXPECT_EQ(percentEncode("d'Ivoire !$&()*+,;=", UrlCharacters::Host), "d'Ivoire%20!$&()*+,;=");
    EXPECT_EQ(percentEncode("a/b?c#d@e:f[g]%", UrlCharacters::Host), "a%2Fb%3Fc%23d%40e%3Af%5Bg%5D%25");
}

TEST(PercentEncoding, LeavesIncompleteEscapesAsTheyAre) {
    EXPECT_EQ(percentDecode("100%"), "100%");
    EXPECT_EQ(percentDecode("%4"), "%4");
    EXPECT_EQ(percentDecode("%zz%41"), "%zzA");
    EXPECT_EQ(percentDecode("%c3%a9"), "\xC3\xA9");
}

}  // namespace
