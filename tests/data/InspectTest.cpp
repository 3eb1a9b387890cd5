// The inspect report of a small container, as JSON and as a table.
#include <gtest/gtest.h>

#include "data/Inspect.hpp"
#include "platform/foundation/Json.hpp"
#include "tests/data/Fixtures.hpp"

namespace data {
namespace {

using testing::jsonList;
using testing::png1x1;
using testing::png2x3;
using testing::png4x1;
using testing::RecordingConsole;
using testing::TempFolder;

/// The same JSON document in the writer's own spacing, so that expectations can be laid out freely.
std::string normalised(std::string_view json) {
    const auto parsed = platform::foundation::parseJson(json);
    EXPECT_TRUE(parsed) << json;
    return parsed ? platform::foundation::writeJson(*parsed, true) : std::string();
}

TEST(Inspect, ReportsEveryFileAsItsWidgetReadsIt) {
    TempFolder folder;
    folder.write("data1.txt", "Road trip\n");
    folder.write("data2.txt", R"(["Peru", "Chile"])");
    folder.write("data3.txt", R"("Asia")");
    folder.write("data4.txt", R"([{"key": "France", "value": "FR"}, {"key": "Peru"}, {}])");
    folder.write("data5.txt", "{ not read by anyone");
    folder.write("data6.txt", jsonList({png2x3, "@@", png1x1}));
    folder.write("data7.txt", jsonList({png4x1, "@@"}));
    folder.makeFolder("data9.txt");
    folder.write("data10.txt", jsonList({"aGVsbG8="}));
    folder.write("data11.txt", jsonList({"@@", png1x1}));
    folder.write("data12.txt", R"({"a": "b"})");
    folder.write("data13.txt", "[]");
    folder.write("data14.txt", "[]");

    RecordingConsole console;
    const InspectReport report = inspectContainer(folder.path(), console);
    EXPECT_EQ(console.lines(), std::vector<std::string>{"error decoding data"}) << "only data3.txt is not JSON";

    const std::string expected = R"({"container": ")" + folder.path().string() + R"(", "files": [
        {"name": "data1.txt", "format": "text", "outcome": "value", "reason": null, "value": "Road trip\n"},
        {"name": "data2.txt", "format": "string-list", "outcome": "value", "reason": null, "value": ["Peru", "Chile"]},
        {"name": "data3.txt", "format": "string-list", "outcome": "nothing", "reason": "parse-failure", "value": null},
        {"name": "data4.txt", "format": "pair-list", "outcome": "value", "reason": null, "value": [["France", "FR"]]},
        {"name": "data5.txt", "format": "unused", "outcome": "nothing", "reason": null, "value": null},
        {"name": "data6.txt", "format": "image-list", "outcome": "value", "reason": null,
         "value": [{"width": 2, "height": 3}, {"width": 0, "height": 0}, {"width": 1, "height": 1}]},
        {"name": "data7.txt", "format": "first-image", "outcome": "value", "reason": null,
         "value": {"width": 4, "height": 1}},
        {"name": "data8.txt", "format": "text", "outcome": "nothing", "reason": "missing", "value": null},
        {"name": "data9.txt", "format": "text", "outcome": "nothing", "reason": "unreadable", "value": null},
        {"name": "data10.txt", "format": "first-image", "outcome": "nothing", "reason": "not-an-image", "value": null},
        {"name": "data11.txt", "format": "first-image", "outcome": "nothing", "reason": "base64", "value": null},
        {"name": "data12.txt", "format": "first-image", "outcome": "wrong-shape", "reason": null, "value": null},
        {"name": "data13.txt", "format": "string-list", "outcome": "value", "reason": null, "value": []},
        {"name": "data14.txt", "format": "first-image", "outcome": "nothing", "reason": "not-an-image", "value": null}
    ]})";
    EXPECT_EQ(inspectJson(report), normalised(expected));
}

TEST(Inspect, AbsentContainer) {
    RecordingConsole console;
    const InspectReport report = inspectContainer(std::nullopt, console);
    EXPECT_TRUE(console.lines().empty());
    ASSERT_EQ(report.files.size(), 14u);
    for (const auto& file : report.files) {
        SCOPED_TRACE(file.name);
        EXPECT_EQ(file.outcome, ReadStatus::Nothing);
        EXPECT_EQ(reasonName(file.reason), file.name == "data5.txt" ? "" : "absent-container");
    }
    const auto json = platform::foundation::parseJson(inspectJson(report));
    ASSERT_TRUE(json);
    ASSERT_NE(json->member("container"), nullptr);
    EXPECT_TRUE(json->member("container")->isNull());
    ASSERT_NE(json->member("files"), nullptr);
    EXPECT_EQ(json->member("files")->array()->size(), 14u);
}

TEST(Inspect, AFileTooLargeToReadSaysSoInBothForms) {
    TempFolder folder;
    folder.write("data1.txt", "");
    std::filesystem::resize_file(folder.path() / "data1.txt", std::uintmax_t{100} << 30);  // sparse
    RecordingConsole console;
    const InspectReport report = inspectContainer(folder.path(), console);
    EXPECT_TRUE(console.lines().empty());
    ASSERT_EQ(report.files.front().reason, ReadReason::TooLarge);
    const auto json = platform::foundation::parseJson(inspectJson(report));
    ASSERT_TRUE(json);
    const auto& first = json->member("files")->array()->front();
    EXPECT_EQ(*first.member("outcome")->string(), "nothing");
    EXPECT_EQ(*first.member("reason")->string(), "too-large");
    EXPECT_NE(inspectTable(report).find("data1.txt   text         nothing  too large"), std::string::npos)
        << inspectTable(report);
}

TEST(Inspect, TableAlignsColumnsAndSummarisesValues) {
    const InspectReport report{
        std::filesystem::path("/shared/group"),
        {
            {"data1.txt", FileFormat::Text, ReadStatus::Value, ReadReason::None,
             std::string("A long title that goes on\tand on \"past\" forty characters")},
            {"data2.txt", FileFormat::StringList, ReadStatus::Value, ReadReason::None,
             std::vector<std::string>{"a", "b", "c"}},
            {"data3.txt", FileFormat::StringList, ReadStatus::Value, ReadReason::None,
             std::vector<std::string>{"Asia"}},
            {"data4.txt", FileFormat::PairList, ReadStatus::Value, ReadReason::None,
             std::vector<Pair>{{"a", "b"}, {"c", "d"}}},
            {"data6.txt", FileFormat::ImageList, ReadStatus::Value, ReadReason::None,
             std::vector<ImageSize>{{2, 3}, {0, 0}}},
            {"data7.txt", FileFormat::FirstImage, ReadStatus::Value, ReadReason::None, ImageSize{1200, 800}},
            {"data8.txt", FileFormat::Text, ReadStatus::Value, ReadReason::None,
             std::string("Caf\xC3\xA9 line\n")},
            {"data10.txt", FileFormat::FirstImage, ReadStatus::Nothing, ReadReason::AbsentContainer, {}},
            {"data12.txt", FileFormat::FirstImage, ReadStatus::WrongShape, ReadReason::WrongShape, {}},
        },
    };
    EXPECT_EQ(inspectTable(report),
              "container: /shared/group\n"
              "name        format       outcome      reason            value\n"
              "data1.txt   text         value        -                 "
              "\"A long title that goes on\\tand on \\\"past\\\" \xE2\x80\xA6\"\n"
              "data2.txt   string-list  value        -                 3 strings\n"
              "data3.txt   string-list  value        -                 1 string\n"
              "data4.txt   pair-list    value        -                 2 pairs\n"
              "data6.txt   image-list   value        -                 2 images, 1 empty\n"
              "data7.txt   first-image  value        -                 1200\xC3\x97" "800 image\n"
              "data8.txt   text         value        -                 \"Caf\xC3\xA9 line\\n\"\n"
              "data10.txt  first-image  nothing      absent container  -\n"
              "data12.txt  first-image  wrong-shape  -                 -\n");
}

}  // namespace
}  // namespace data
