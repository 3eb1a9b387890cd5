// Containers that a buggy or hostile app could leave behind: every read ends at once with the
// outcome of a file that cannot be read, and the reason, never with a long read or allocation.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>

#include <sys/stat.h>

#include "data/Read.hpp"
#include "tests/data/Fixtures.hpp"
#include "tests/data/ReadOperations.hpp"
#include "tests/imaging/Encode.hpp"
#include "tests/support/Unprivileged.hpp"

namespace data {
namespace {

namespace fs = std::filesystem;
using testing::png2x3;
using testing::RecordingConsole;
using testing::TempFolder;
using testing::allOperations;
using testing::Operation;
using testing::Outcome;
using testing::run;

std::size_t ceilingOf(Operation operation) {
    switch (operation) {
    case Operation::Text: return maxTextFileBytes;
    case Operation::StringList:
    case Operation::PairList: return maxListFileBytes;
    case Operation::FirstImage:
    case Operation::ImageList: return maxImageFileBytes;
    }
    return 0;
}

/// A file of `size` zero bytes that takes no disk space.
void writeSparse(const fs::path& path, std::uintmax_t size) {
    std::ofstream{path};
    fs::resize_file(path, size);
}

/// A JSON list of `count` copies of `element`.
std::string repeatedList(std::string_view element, std::size_t count) {
    std::string out = "[";
    for (std::size_t i = 0; i < count; ++i) {
        if (i > 0) out += ',';
        out += element;
    }
    return out + "]";
}

const Outcome tooLarge{ReadStatus::Nothing, ReadReason::TooLarge};
const Outcome unreadable{ReadStatus::Nothing, ReadReason::Unreadable};

TEST(HostileRead, EveryOperationRefusesWhatItCannotAffordOrCannotRead) {
    struct Case {
        std::string name;
        std::function<void(const fs::path& file)> make;
        Outcome outcome;
    };
    const std::vector<Case> cases = {
        {"sparse 100 GiB", [](const fs::path& f) { writeSparse(f, std::uintmax_t{100} << 30); }, tooLarge},
        {"200 MB", [](const fs::path& f) { writeSparse(f, 200'000'000); }, tooLarge},
        {"a pipe", [](const fs::path& f) { ASSERT_EQ(mkfifo(f.c_str(), 0600), 0); }, unreadable},
        {"a link to a device that never ends", [](const fs::path& f) { fs::create_symlink("/dev/zero", f); },
         unreadable},
        {"a link loop", [](const fs::path& f) { fs::create_symlink(f.filename(), f); }, unreadable},
        {"a directory", [](const fs::path& f) { fs::create_directory(f); }, unreadable},
    };
    for (const auto& c : cases) {
        for (Operation operation : allOperations) {
            SCOPED_TRACE(c.name + ", operation " + std::to_string(static_cast<int>(operation)));
            TempFolder folder;
            c.make(folder.path() / "data2.txt");
            RecordingConsole console;
            EXPECT_EQ(run(operation, folder.path(), "data2.txt", console), c.outcome);
            EXPECT_TRUE(console.lines().empty()) << "a file that cannot be read prints nothing";
        }
    }
}

TEST(HostileRead, EachFormatReadsUpToItsCeilingAndNoByteMore) {
    EXPECT_LT(maxTextFileBytes, maxListFileBytes);
    EXPECT_LT(maxListFileBytes, maxImageFileBytes);
    for (Operation operation : allOperations) {
        SCOPED_TRACE("operation " + std::to_string(static_cast<int>(operation)));
        TempFolder folder;
        const std::size_t ceiling = ceilingOf(operation);
        RecordingConsole console;

        writeSparse(folder.path() / "data2.txt", ceiling + 1);
        EXPECT_EQ(run(operation, folder.path(), "data2.txt", console), tooLarge);
        EXPECT_TRUE(console.lines().empty());

        // At the ceiling the file is read: zero bytes are a text, and not JSON.
        writeSparse(folder.path() / "data2.txt", ceiling);
        const Outcome atCeiling = run(operation, folder.path(), "data2.txt", console);
        if (operation == Operation::Text) {
            EXPECT_EQ(atCeiling, (Outcome{ReadStatus::Value, ReadReason::None}));
        } else {
            EXPECT_EQ(atCeiling, (Outcome{ReadStatus::Nothing, ReadReason::ParseFailure}));
            EXPECT_EQ(console.lines(), std::vector<std::string>{"error decoding data"});
        }
    }
}

TEST(HostileRead, AListWithMoreValuesThanAWidgetKeepsIsTooLargeBeforeItIsParsed) {
    struct Case {
        std::string name;
        Operation operation;
        std::string content;
        Outcome outcome;
    };
    const Outcome value{ReadStatus::Value, ReadReason::None};
    const Outcome wrongShape{ReadStatus::WrongShape, ReadReason::WrongShape};
    const std::size_t most = maxJsonValues - 1;  // the list itself is a value too
    const std::string image = "\"" + std::string(png2x3) + "\"";
    const std::vector<Case> cases = {
        {"as many names as a list may hold", Operation::StringList, repeatedList("\"a\"", most), value},
        {"one name more", Operation::StringList, repeatedList("\"a\"", most + 1), tooLarge},
        {"empty strings", Operation::ImageList, repeatedList("\"\"", most + 1), tooLarge},
        {"images, as many as may be", Operation::ImageList, repeatedList(image, most), value},
        {"empty arrays, the wrong shape if parsed", Operation::FirstImage, repeatedList("[]", maxJsonValues),
         tooLarge},
        {"as many empty arrays as may be", Operation::FirstImage, repeatedList("[]", most / 2), wrongShape},
        {"empty objects", Operation::PairList, repeatedList("{}", maxJsonValues), tooLarge},
        {"pairs", Operation::PairList, repeatedList(R"({"key":"a","value":"b"})", most / 5), value},
        {"more pairs", Operation::PairList, repeatedList(R"({"key":"a","value":"b"})", most / 5 + 1), tooLarge},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TempFolder folder;
        folder.write("data2.txt", c.content);
        RecordingConsole console;
        EXPECT_EQ(run(c.operation, folder.path(), "data2.txt", console), c.outcome);
        EXPECT_TRUE(console.lines().empty());
    }
}

TEST(HostileRead, AContainerThatCannotBeSearchedIsUnreadableForEveryFile) {
    TempFolder base;
    const fs::path container = base.path() / "group";
    fs::create_directory(container);
    std::ofstream(container / "data1.txt") << "Road trip";
    std::ofstream(container / "data2.txt") << "[\"Peru\"]";
    fs::permissions(base.path(), fs::perms::owner_all | fs::perms::others_exec);
    // Its names may be listed, but no file in it can be reached.
    fs::permissions(container, fs::perms::owner_read | fs::perms::others_read);

    const int failures = test_support::runUnprivileged([&container] {
        int failed = 0;
        int bit = 1;
        for (const char* name : {"data1.txt", "data2.txt", "data8.txt"}) {
            for (Operation operation : allOperations) {
                RecordingConsole console;
                if (run(operation, container, name, console) != unreadable || !console.lines().empty()) failed |= bit;
            }
            bit <<= 1;
        }
        return failed;
    });
    EXPECT_EQ(failures, 0) << "one bit per file that was not unreadable";
    fs::permissions(container, fs::perms::owner_all);
}

// Images keep their text in the mapped file and decode it when drawn: a file replaced by
// another under its name leaves them drawing what they read, a file cut short leaves them
// drawing nothing, and neither stops the process.
TEST(HostileRead, ImagesKeptAsMappedTextOutliveTheirFile) {
    TempFolder folder;
    RecordingConsole console;
    // Large enough to be mapped; the long string is base64 of zeros, no picture. Photographs
    // keep their text.
    const std::string photo = imaging_test::toBase64(imaging_test::encodeJpeg(imaging_test::photo(2, 3)));
    const std::string list = testing::jsonList({photo, std::string(100'000, 'A'), photo});
    for (const bool replaced : {true, false}) {
        SCOPED_TRACE(replaced ? "replaced" : "cut short");
        folder.write("data10.txt", list);
        const auto images = readImageList(folder.path(), "data10.txt", console);
        ASSERT_EQ(images.status, ReadStatus::Value);
        ASSERT_EQ(images.value.size(), 3u);
        EXPECT_TRUE(images.value[1].empty());
        if (replaced) {
            folder.write("next.txt", std::string(list.size(), ' '));
            fs::rename(folder.path() / "next.txt", folder.path() / "data10.txt");
        } else {
            fs::resize_file(folder.path() / "data10.txt", 0);
        }
        for (const Image& image : {images.value[0], images.value[2]}) {
            EXPECT_EQ(image.width(), 2);
            const auto pixels = image.pixels(2, 3);
            EXPECT_EQ(pixels != nullptr, replaced);
        }
    }
}

}  // namespace
}  // namespace data
