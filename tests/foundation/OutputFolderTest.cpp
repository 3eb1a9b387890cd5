// Files replaced whole inside one open folder: links named like them are replaced, never
// written through, and nothing temporary or half-written stays after a failure.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "platform/foundation/OutputFolder.hpp"
#include "tests/support/TempFolder.hpp"

using namespace platform::foundation;
namespace fs = std::filesystem;

namespace {

std::string slurp(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

std::set<std::string> namesIn(const fs::path& folder) {
    std::set<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder)) names.insert(entry.path().filename().string());
    return names;
}

// Both ways of making the new file: unnamed where the file system allows it, named otherwise.
class OutputFolderTest : public ::testing::TestWithParam<bool> {
protected:
    OutputFolder open(const fs::path& path) {
        std::string reason;
        auto folder = OutputFolder::open(path, reason, GetParam());
        if (!folder) throw std::runtime_error(reason);
        return std::move(*folder);
    }

    test_support::TempFolder scratch_;
    fs::path out_ = scratch_.path() / "out";
    fs::path outside_ = scratch_.path() / "outside";
};

TEST_P(OutputFolderTest, WritesAndReplacesWholeFiles) {
    const OutputFolder folder = open(out_ / "deeper");  // made with its parents
    std::string error;
    ASSERT_TRUE(folder.replace("a.png", "first", error)) << error;
    ASSERT_TRUE(folder.replace("a.png", "second, longer", error)) << error;
    ASSERT_TRUE(folder.replace("empty.json", "", error)) << error;
    EXPECT_EQ(slurp(out_ / "deeper" / "a.png"), "second, longer");
    EXPECT_EQ(slurp(out_ / "deeper" / "empty.json"), "");
    EXPECT_EQ(namesIn(out_ / "deeper"), (std::set<std::string>{"a.png", "empty.json"}));

    // Made as any new file is: readable and writable as the umask allows, never executable.
    const mode_t mask = ::umask(0);
    ::umask(mask);
    struct stat info{};
    ASSERT_EQ(::stat((out_ / "deeper" / "a.png").c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0666 & ~mask);
}

TEST_P(OutputFolderTest, LinksNamedLikeItsFilesAreReplacedAndTheirTargetsUntouched) {
    fs::create_directories(out_);
    fs::create_directories(outside_);
    std::ofstream(outside_ / "picture.png") << "keep me";
    std::ofstream(outside_ / "links.json") << R"({"outside": []})";
    fs::create_symlink(outside_ / "picture.png", out_ / "picture.png");
    fs::create_symlink(outside_ / "links.json", out_ / "links.json");
    fs::create_symlink(outside_ / "new.png", out_ / "dangling.png");  // would make a file outside
    fs::create_symlink(outside_, out_ / "folder-link");

    const OutputFolder folder = open(out_);
    EXPECT_EQ(folder.read("links.json", 1 << 20).error, FileError::Unreadable) << "a link is not followed";
    std::string error;
    for (const char* name : {"picture.png", "links.json", "dangling.png", "folder-link"}) {
        SCOPED_TRACE(name);
        ASSERT_TRUE(folder.replace(name, std::string("new ") + name, error)) << error;
        EXPECT_FALSE(fs::is_symlink(out_ / name));
        EXPECT_EQ(slurp(out_ / name), std::string("new ") + name);
    }
    EXPECT_EQ(slurp(outside_ / "picture.png"), "keep me");
    EXPECT_EQ(slurp(outside_ / "links.json"), R"({"outside": []})");
    EXPECT_EQ(namesIn(outside_), (std::set<std::string>{"picture.png", "links.json"}));
    EXPECT_EQ(folder.read("links.json", 1 << 20).bytes, "new links.json");
}

TEST_P(OutputFolderTest, NamesResolveInTheFolderAsItWasOpened) {
    const OutputFolder folder = open(out_);
    // The folder's path is moved away and a link put in its place: files still go to the folder.
    fs::rename(out_, scratch_.path() / "moved");
    fs::create_directories(outside_);
    fs::create_symlink(outside_, out_);
    std::string error;
    ASSERT_TRUE(folder.replace("a.png", "bytes", error)) << error;
    EXPECT_EQ(slurp(scratch_.path() / "moved" / "a.png"), "bytes");
    EXPECT_TRUE(namesIn(outside_).empty());
}

TEST_P(OutputFolderTest, AFailureLeavesTheFolderAsItWas) {
    fs::create_directories(out_ / "a.png");  // a folder where the file should go
    std::ofstream(out_ / "kept.json") << "old";
    const OutputFolder folder = open(out_);
    std::string error;
    EXPECT_FALSE(folder.replace("a.png", "bytes", error));
    EXPECT_NE(error.find("cannot write " + (out_ / "a.png").string() + ": "), std::string::npos) << error;
    for (const char* name : {"", ".", "..", "sub/file.png"}) {
        SCOPED_TRACE(name);
        EXPECT_FALSE(folder.replace(name, "bytes", error));
    }
    EXPECT_EQ(namesIn(out_), (std::set<std::string>{"a.png", "kept.json"})) << "no temporary file stays";
    EXPECT_TRUE(fs::is_empty(out_ / "a.png"));
    EXPECT_EQ(slurp(out_ / "kept.json"), "old");
}

// A file made piece by piece is named only once whole: while it is written nothing new is seen
// under its name or any other, and a producer that gives up leaves the old file in place.
TEST_P(OutputFolderTest, AFileMadePieceByPieceIsNamedOnlyOnceWhole) {
    fs::create_directories(out_);
    std::ofstream(out_ / "sheet.png") << "old";
    const OutputFolder folder = open(out_);
    std::string error;
    const auto pieces = [&](bool finishes) {
        return [&, finishes](const OutputFolder::Writer& write) {
            for (const char* piece : {"one ", "two ", "three"}) {
                if (!write(piece)) return false;
                EXPECT_EQ(slurp(out_ / "sheet.png"), "old");
                // At most a hidden temporary name, where the file system has no unnamed files.
                auto names = namesIn(out_);
                std::erase_if(names, [](const std::string& name) { return name.starts_with('.') && name.ends_with(".tmp"); });
                EXPECT_EQ(names, std::set<std::string>{"sheet.png"});
            }
            return finishes;
        };
    };
    EXPECT_FALSE(folder.replace("sheet.png", pieces(false), error));
    EXPECT_EQ(error, "cannot write " + (out_ / "sheet.png").string() + ": the file could not be made");
    EXPECT_EQ(slurp(out_ / "sheet.png"), "old");
    EXPECT_EQ(namesIn(out_), std::set<std::string>{"sheet.png"}) << "no temporary file stays";

    ASSERT_TRUE(folder.replace("sheet.png", pieces(true), error)) << error;
    EXPECT_EQ(slurp(out_ / "sheet.png"), "one two three");
    EXPECT_EQ(namesIn(out_), std::set<std::string>{"sheet.png"});
}

TEST_P(OutputFolderTest, FilesWrittenUnnamedOnOtherThreadsAreNamedInTurn) {
    fs::create_directories(out_);
    std::ofstream(out_ / "b.png") << "old";
    const OutputFolder folder = open(out_);
    if (!GetParam()) {
        EXPECT_FALSE(folder.unnamedFile()) << "a folder without unnamed files has none to give";
        return;
    }
    std::optional<OutputFolder::Unnamed> files[3];
    std::vector<std::thread> writers;
    for (int i = 0; i < 3; ++i) {
        writers.emplace_back([&, i] {
            files[i] = folder.unnamedFile();
            if (files[i]) files[i]->write("picture " + std::to_string(i));
        });
    }
    for (auto& t : writers) t.join();
    for (const auto& f : files) ASSERT_TRUE(f);
    // Nothing shows until a file is named; one dropped unnamed leaves nothing.
    EXPECT_EQ(namesIn(out_), std::set<std::string>{"b.png"});
    std::string error;
    ASSERT_TRUE(folder.replace("a.png", std::move(*files[0]), error)) << error;
    ASSERT_TRUE(folder.replace("b.png", std::move(*files[1]), error)) << error;
    files[2].reset();
    EXPECT_EQ(slurp(out_ / "a.png"), "picture 0");
    EXPECT_EQ(slurp(out_ / "b.png"), "picture 1");
    EXPECT_EQ(namesIn(out_), (std::set<std::string>{"a.png", "b.png"}));
    // A name that would leave the folder is refused, and the file still leaves nothing.
    auto stray = folder.unnamedFile();
    ASSERT_TRUE(stray);
    EXPECT_FALSE(folder.replace("../c.png", std::move(*stray), error));
    EXPECT_EQ(namesIn(out_), (std::set<std::string>{"a.png", "b.png"}));
    EXPECT_FALSE(fs::exists(scratch_.path() / "c.png"));
}

TEST_P(OutputFolderTest, AFolderThatCannotBeMadeOrOpenedSaysWhy) {
    std::ofstream(scratch_.path() / "a-file") << "not a folder";
    std::string reason;
    EXPECT_FALSE(OutputFolder::open(scratch_.path() / "a-file", reason, GetParam()));
    EXPECT_FALSE(reason.empty());
    EXPECT_FALSE(OutputFolder::open(scratch_.path() / "a-file" / "below", reason, GetParam()));
    EXPECT_FALSE(reason.empty());
}

INSTANTIATE_TEST_SUITE_P(Ways, OutputFolderTest, ::testing::Values(true, false),
                         [](const auto& test) { return test.param ? "Unnamed" : "Named"; });

}  // namespace
