// The read operations on a real folder: outcomes, reasons and the console line.
#include <gtest/gtest.h>

#include <cstdlib>

#include "data/Read.hpp"
#include "platform/foundation/Files.hpp"
#include "tests/data/Fixtures.hpp"
#include "tests/data/ReadOperations.hpp"

namespace data {
namespace {

using testing::jsonList;
using testing::png1x1;
using testing::png2x3;
using testing::RecordingConsole;
using testing::TempFolder;
using testing::allOperations;
using testing::Operation;
using testing::Outcome;
using testing::run;

TEST(Read, OutcomesReasonsAndConsoleLines) {
    struct Case {
        std::string name;
        Operation operation;
        std::optional<std::string> content;  ///< nothing: no such file
        Outcome outcome;
        bool printsDecodingError = false;
    };
    const Outcome value{ReadStatus::Value, ReadReason::None};
    const Outcome parseFailure{ReadStatus::Nothing, ReadReason::ParseFailure};
    const Outcome wrongShape{ReadStatus::WrongShape, ReadReason::WrongShape};
    const Outcome missing{ReadStatus::Nothing, ReadReason::Missing};
    const Case cases[] = {
        {"missing text", Operation::Text, std::nullopt, missing},
        {"invalid UTF-8 is still a text", Operation::Text, "\xFF\xFE", value},
        {"JSON-looking text is just text", Operation::Text, "[1", value},
        {"missing list", Operation::StringList, std::nullopt, missing},
        {"empty list", Operation::StringList, "[]", value},
        {"bare string", Operation::StringList, R"("Peru")", parseFailure, true},
        {"not JSON", Operation::StringList, "Peru", parseFailure, true},
        {"empty file", Operation::StringList, "", parseFailure, true},
        {"object", Operation::StringList, "{}", wrongShape},
        {"string and number", Operation::StringList, R"(["a", 1])", wrongShape},
        {"pairs", Operation::PairList, R"([{"key": "a", "value": "b"}])", value},
        {"number value", Operation::PairList, R"([{"key": "a", "value": 1}])", wrongShape},
        {"list of strings as pairs", Operation::PairList, R"(["a"])", wrongShape},
        {"broken pairs", Operation::PairList, "[{", parseFailure, true},
        {"first image", Operation::FirstImage, jsonList({png2x3}), value},
        {"only the first string counts, even when a later one is broken", Operation::FirstImage,
         jsonList({png2x3, "@@"}), value},
        {"an empty first string is no image, whatever follows", Operation::FirstImage,
         jsonList({"", png2x3}), {ReadStatus::Nothing, ReadReason::NotAnImage}},
        {"empty list is no image", Operation::FirstImage, "[]", {ReadStatus::Nothing, ReadReason::NotAnImage}},
        {"first string not base64", Operation::FirstImage, jsonList({"@@", png2x3}),
         {ReadStatus::Nothing, ReadReason::Base64}},
        {"first string no picture", Operation::FirstImage, jsonList({"aGVsbG8="}),
         {ReadStatus::Nothing, ReadReason::NotAnImage}},
        {"a number after the first string is the wrong shape", Operation::FirstImage,
         "[\"" + std::string(png2x3) + "\", 1]", wrongShape},
        {"image file that is not JSON", Operation::FirstImage, "\x89PNG", parseFailure, true},
        {"image list with a broken string", Operation::ImageList, jsonList({png2x3, "@@"}), value},
        {"image list as an object", Operation::ImageList, R"({"a": "b"})", wrongShape},
        {"image list not JSON", Operation::ImageList, "[,", parseFailure, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TempFolder folder;
        if (c.content) folder.write("data2.txt", *c.content);
        RecordingConsole console;
        EXPECT_EQ(run(c.operation, folder.path(), "data2.txt", console), c.outcome);
        const std::vector<std::string> expectedLines =
            c.printsDecodingError ? std::vector<std::string>{"error decoding data"} : std::vector<std::string>{};
        EXPECT_EQ(console.lines(), expectedLines);
    }
}

TEST(Read, WithoutContainerOrReadableFileEveryOperationGivesNothingSilently) {
    TempFolder folder;
    folder.makeFolder("data3.txt");  // there, but a directory: not readable as a file
    struct Case { std::string name; Container container; Outcome outcome; };
    const Case cases[] = {
        {"absent container", std::nullopt, {ReadStatus::Nothing, ReadReason::AbsentContainer}},
        {"directory in place of the file", folder.path(), {ReadStatus::Nothing, ReadReason::Unreadable}},
        {"container folder that has gone", folder.path() / "gone", {ReadStatus::Nothing, ReadReason::Missing}},
    };
    for (const auto& c : cases) {
        for (Operation operation : allOperations) {
            SCOPED_TRACE(c.name + ", operation " + std::to_string(static_cast<int>(operation)));
            RecordingConsole console;
            EXPECT_EQ(run(operation, c.container, "data3.txt", console), c.outcome);
            EXPECT_TRUE(console.lines().empty());
        }
    }
}

TEST(Read, Values) {
    TempFolder folder;
    folder.write("data1.txt", "Road trip\n");
    folder.write("data2.txt", R"(["Peru", "Chile"])");
    folder.write("data4.txt", R"([{"key": "France", "value": "FR"}, {"key": "Peru"}, {}])");
    folder.write("data6.txt", jsonList({png2x3, "not base64!", png1x1}));
    folder.write("data7.txt", jsonList({png2x3, png1x1}));
    RecordingConsole console;
    const Container container = folder.path();

    EXPECT_EQ(readTextFile(container, "data1.txt"), "Road trip\n");
    EXPECT_EQ(readStringList(container, "data2.txt", console).value, (std::vector<std::string>{"Peru", "Chile"}));
    EXPECT_EQ(readPairList(container, "data4.txt", console).value, (std::vector<Pair>{{"France", "FR"}}));

    const auto first = readFirstImage(container, "data7.txt", console);
    ASSERT_EQ(first.status, ReadStatus::Value);
    EXPECT_EQ(first.value.width(), 2);
    EXPECT_EQ(first.value.height(), 3);

    // As many images as strings, an empty one where a string fails.
    const auto images = readImageList(container, "data6.txt", console);
    ASSERT_EQ(images.status, ReadStatus::Value);
    ASSERT_EQ(images.value.size(), 3u);
    EXPECT_EQ(images.value[0].width(), 2);
    EXPECT_TRUE(images.value[1].empty());
    EXPECT_EQ(images.value[2].width(), 1);
    EXPECT_TRUE(console.lines().empty());
}

TEST(ResolveContainer, AsksForTheSharedGroup) {
    TempFolder base;
    using platform::foundation::FileManager;
    EXPECT_EQ(resolveContainer(FileManager(std::string(appGroupIdentifier), base.path())), base.path());
    EXPECT_EQ(resolveContainer(FileManager("group.other", base.path())), std::nullopt) << "another app's group";
    EXPECT_EQ(resolveContainer(FileManager(std::string(appGroupIdentifier), std::nullopt)), std::nullopt);
}

}  // namespace
}  // namespace data
