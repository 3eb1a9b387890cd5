// The sample container in examples/ reads as the host app's files must: every file decodes to a
// value of its shape, without a console line, and the lists that belong together line up.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "data/Read.hpp"
#include "platform/foundation/Console.hpp"

namespace {

const data::Container sample =
    std::filesystem::path(ROAMLET_SOURCE_DIR) / "examples/container/group.com.pemo.Roamlet.wormhole";

TEST(SampleContainer, EveryFileDecodes) {
    platform::foundation::RecordingConsole console;

    for (const char* name : {"data1.txt", "data8.txt", "data9.txt"}) {
        SCOPED_TRACE(name);
        const auto text = data::readTextFile(sample, name);
        ASSERT_TRUE(text.has_value());
        EXPECT_FALSE(text->empty());
    }

    const auto countries = data::readStringList(sample, "data2.txt", console);
    const auto continents = data::readStringList(sample, "data3.txt", console);
    const auto pairs = data::readPairList(sample, "data4.txt", console);
    const auto flags = data::readImageList(sample, "data6.txt", console);
    const auto states = data::readStringList(sample, "data13.txt", console);
    ASSERT_EQ(countries.status, data::ReadStatus::Value);
    ASSERT_EQ(continents.status, data::ReadStatus::Value);
    ASSERT_EQ(pairs.status, data::ReadStatus::Value);
    ASSERT_EQ(flags.status, data::ReadStatus::Value);
    ASSERT_EQ(states.status, data::ReadStatus::Value);

    // The pairs name the countries in the same order, and each has a flag that decodes.
    ASSERT_EQ(pairs.value.size(), countries.value.size());
    for (std::size_t i = 0; i < pairs.value.size(); ++i) EXPECT_EQ(pairs.value[i].first, countries.value[i]);
    ASSERT_EQ(flags.value.size(), pairs.value.size());
    for (const auto& flag : flags.value) EXPECT_FALSE(flag.empty());

    // At least one name the countries widget shortens.
    EXPECT_TRUE(std::any_of(countries.value.begin(), countries.value.end(),
                            [](const std::string& c) { return c.rfind("United ", 0) == 0; }));
    EXPECT_EQ(states.value.size(), 20u);
    EXPECT_FALSE(continents.value.empty());

    for (const char* name : {"data7.txt", "data10.txt", "data11.txt", "data12.txt", "data14.txt"}) {
        SCOPED_TRACE(name);
        const auto picture = data::readFirstImage(sample, name, console);
        ASSERT_EQ(picture.status, data::ReadStatus::Value);
        EXPECT_FALSE(picture.value.empty());
    }
    for (const char* photo : {"data10.txt", "data11.txt", "data12.txt"}) {
        SCOPED_TRACE(photo);
        const auto picture = data::readFirstImage(sample, photo, console);
        EXPECT_EQ(picture.value.width(), 1600);
        EXPECT_EQ(picture.value.height(), 1200);
    }
    EXPECT_TRUE(console.lines().empty());
}

}  // namespace
