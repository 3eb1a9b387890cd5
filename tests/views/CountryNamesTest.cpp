// The country line's shortened names and the link behind the countries widget's button.
#include <gtest/gtest.h>

#include <string>
#include <string_view>

#include "platform/foundation/Url.hpp"
#include "widgets/countries/Views.hpp"

namespace {

TEST(CountryDisplayName, ShortensThreeLongNamesOnly) {
    struct Case {
        std::string_view name, shown;
    };
    const Case cases[] = {
        {"United Kingdom", "UK"},
        {"United States", "US"},
        {"United States Virgin Islands", "US Virgin Islands"},
        {"United Arab Emirates", "UAE"},
        {"United Kingdom and United States", "UK and US"},  // every occurrence
        {"united kingdom", "united kingdom"},                // case-sensitive
        {"UNITED STATES", "UNITED STATES"},
        {"New Zealand", "New Zealand"},
        {"United", "United"},
        {"", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(widgets::countryDisplayName(c.name), c.shown);
    }
}

TEST(CountryMemoriesUrl, DashesSpacesAndKeepsTheFullName) {
    struct Case {
        std::string_view name, url;
    };
    const Case cases[] = {
        {"spain", "roamlet://spain"},
        {"New Zealand", "roamlet://New-Zealand"},
        {"United Kingdom", "roamlet://United-Kingdom"},  // the link uses the name, not "UK"
        {"Bosnia and Herzegovina", "roamlet://Bosnia-and-Herzegovina"},
        {"Guinea-Bissau", "roamlet://Guinea-Bissau"},
        // A URL's host may hold an apostrophe and the other sub-delimiters as they are.
        {"C\xC3\xB4te d'Ivoire", "roamlet://C%C3%B4te-d'Ivoire"},
        {"Trinidad & Tobago (+1)", "roamlet://Trinidad-&-Tobago-(+1)"},
        {"a/b?c#d@e:f%", "roamlet://a%2Fb%3Fc%23d%40e%3Af%25"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(widgets::countryMemoriesURL(c.name), c.url);
    }
}

// Names the host app is not expected to write still give a link, and it names the country.
TEST(CountryMemoriesUrl, IsAlwaysAValidUrlThatDecodesToTheDashedName) {
    struct Case {
        std::string_view name, dashed;
    };
    const Case cases[] = {
        {"Côte d'Ivoire", "Côte-d'Ivoire"},
        {"São Tomé and Príncipe", "São-Tomé-and-Príncipe"},
        {"100% Land", "100%-Land"},
        {"a/b?c#d", "a/b?c#d"},
        {"Tab\there", "Tab\there"},
        {"", ""},
        {"日本", "日本"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string url = widgets::countryMemoriesURL(c.name);
        ASSERT_EQ(url.rfind("roamlet://", 0), 0u) << url;
        const auto parsed = platform::foundation::Url::fromString(url);
        ASSERT_TRUE(parsed.has_value()) << url;
        EXPECT_EQ(parsed->path(), "") << "the whole name stays in one part of the link: " << url;
        EXPECT_EQ(platform::foundation::percentDecode(std::string_view(url).substr(10)), c.dashed);
    }
}

}  // namespace
