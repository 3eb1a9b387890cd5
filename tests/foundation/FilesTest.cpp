#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <string>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/foundation/Base64.hpp"
#include "platform/foundation/Files.hpp"
#include "platform/foundation/SharedSpan.hpp"
#include "tests/support/Unprivileged.hpp"

using namespace platform::foundation;
namespace fs = std::filesystem;

namespace {

// A fresh temporary folder, with the environment variables of the lookup saved and cleared.
class FilesTest : public ::testing::Test {
protected:
    void SetUp() override {
        char pattern[] = "/tmp/roamlet-files-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        root_ = pattern;
        for (const char* name : variables_) {
            const char* value = std::getenv(name);
            saved_.emplace_back(value ? std::optional<std::string>(value) : std::nullopt);
            unsetenv(name);
        }
    }
    void TearDown() override {
        for (std::size_t i = 0; i < saved_.size(); ++i) {
            if (saved_[i]) setenv(variables_[i], saved_[i]->c_str(), 1);
            else unsetenv(variables_[i]);
        }
        std::error_code ignored;
        fs::permissions(root_, fs::perms::owner_all, ignored);
        fs::remove_all(root_, ignored);
    }
    void write(const fs::path& path, std::string_view bytes) {
        fs::create_directories(path.parent_path());
        std::ofstream(path, std::ios::binary) << bytes;
    }

    static constexpr const char* variables_[] = {"ROAMLET_APP_GROUPS", "XDG_DATA_HOME", "HOME"};
    std::vector<std::optional<std::string>> saved_;
    fs::path root_;
};

TEST_F(FilesTest, ReadsWholeFilesAndNothingOnAnyFailure) {
    const std::string binary("line\n\0\xFF end\r\n", 12);
    write(root_ / "data.txt", binary);
    write(root_ / "empty.txt", "");
    std::string big(3 * 1024 * 1024 + 7, 'x');
    write(root_ / "big.txt", big);
    fs::create_symlink(root_ / "data.txt", root_ / "link.txt");
    fs::create_symlink(root_ / "nowhere.txt", root_ / "dangling.txt");
    fs::create_symlink("loop.txt", root_ / "loop.txt");
    fs::create_symlink("/dev/zero", root_ / "zero.txt");
    ASSERT_EQ(mkfifo((root_ / "fifo").c_str(), 0600), 0);
    constexpr std::size_t ceiling = 4 << 20;

    struct Case { const char* name; fs::path path; std::optional<std::string> bytes; FileError error; };
    const Case cases[] = {
        {"a file", root_ / "data.txt", binary, FileError::None},
        {"through a link", root_ / "link.txt", binary, FileError::None},
        {"empty", root_ / "empty.txt", std::string(), FileError::None},
        {"megabytes", root_ / "big.txt", big, FileError::None},
        {"no such file", root_ / "missing.txt", std::nullopt, FileError::Missing},
        {"a link to nothing", root_ / "dangling.txt", std::nullopt, FileError::Missing},
        {"no folder on the way", root_ / "gone" / "data.txt", std::nullopt, FileError::Missing},
        {"no name", "", std::nullopt, FileError::Missing},
        {"a directory", root_, std::nullopt, FileError::Unreadable},
        {"a file where a folder should be", root_ / "data.txt" / "below-a-file", std::nullopt, FileError::Unreadable},
        {"a link loop", root_ / "loop.txt", std::nullopt, FileError::Unreadable},
        {"a pipe (it could block)", root_ / "fifo", std::nullopt, FileError::Unreadable},
        {"a device that never ends", root_ / "zero.txt", std::nullopt, FileError::Unreadable},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const FileRead read = readWholeFile(c.path, ceiling);
        EXPECT_EQ(read.bytes, c.bytes);
        EXPECT_EQ(read.error, c.error);
        // Mapped or read, the same outcome.
        const FileMap map = mapWholeFile(c.path, ceiling);
        EXPECT_EQ(map.bytes ? std::optional<std::string>(map.bytes->view()) : std::nullopt, c.bytes);
        EXPECT_EQ(map.error, c.error);
        if (map.bytes) {
            EXPECT_FALSE(map.bytes->damaged());
        }
    }
}

TEST_F(FilesTest, NothingPastTheCeilingIsRead) {
    write(root_ / "ten.txt", "0123456789");
    EXPECT_EQ(readWholeFile(root_ / "ten.txt", 10).bytes, "0123456789") << "exactly the ceiling";
    EXPECT_EQ(readWholeFile(root_ / "ten.txt", 9).error, FileError::TooLarge);
    EXPECT_EQ(readWholeFile(root_ / "ten.txt", 0).error, FileError::TooLarge);
    write(root_ / "large.txt", std::string(1 << 20, 'y'));
    EXPECT_EQ(mapWholeFile(root_ / "large.txt", 1 << 20).bytes->size(), std::size_t{1} << 20) << "exactly the ceiling";
    EXPECT_EQ(mapWholeFile(root_ / "large.txt", (1 << 20) - 1).error, FileError::TooLarge);

    // A sparse file says its size at once: refused before a byte is read or allocated.
    {
        std::ofstream(root_ / "sparse.txt");
    }
    fs::resize_file(root_ / "sparse.txt", std::uintmax_t{100} << 30);
    const FileRead sparse = readWholeFile(root_ / "sparse.txt", 1 << 20);
    EXPECT_FALSE(sparse.bytes);
    EXPECT_EQ(sparse.error, FileError::TooLarge);
    EXPECT_EQ(mapWholeFile(root_ / "sparse.txt", 1 << 20).error, FileError::TooLarge);

    // The kernel's own files say they are empty and then give their bytes, as a file that
    // grows while it is read does: what comes past the ceiling makes them too large too.
    const FileRead status = readWholeFile("/proc/self/status", 1 << 20);
    ASSERT_TRUE(status.bytes);
    EXPECT_NE(status.bytes->find("Name:"), std::string::npos);
    EXPECT_EQ(readWholeFile("/proc/self/status", 16).error, FileError::TooLarge);
    const FileMap mappedStatus = mapWholeFile("/proc/self/status", 1 << 20);
    ASSERT_TRUE(mappedStatus.bytes);
    EXPECT_NE(mappedStatus.bytes->view().find("Name:"), std::string::npos);
    EXPECT_EQ(mapWholeFile("/proc/self/status", 16).error, FileError::TooLarge);
}

TEST_F(FilesTest, AMappedFileCutShortWhileReadGivesZerosAndSaysSoRatherThanStopping) {
    const std::size_t size = 1 << 20;
    write(root_ / "shrinking.txt", std::string(size, 'z'));
    FileMap map = mapWholeFile(root_ / "shrinking.txt", size);
    ASSERT_TRUE(map.bytes);
    EXPECT_FALSE(map.bytes->damaged());
    fs::resize_file(root_ / "shrinking.txt", 4096);  // another process cuts it short
    std::size_t zs = 0;
    for (const char c : map.bytes->view()) zs += c == 'z';
    EXPECT_EQ(zs, 4096u) << "the bytes still there, zeros past them";
    EXPECT_TRUE(map.bytes->damaged());

    // A later map of the same file is whole again.
    const FileMap again = mapWholeFile(root_ / "shrinking.txt", size);
    ASSERT_TRUE(again.bytes);
    EXPECT_EQ(again.bytes->size(), 4096u);
    EXPECT_FALSE(again.bytes->damaged());
}

/// Kilobytes of the mapping holding `address` that are resident in this process.
long residentKilobytesOfMapAt(const void* address) {
    std::ifstream smaps("/proc/self/smaps");
    const auto at = reinterpret_cast<std::uintptr_t>(address);
    bool inside = false;
    for (std::string line; std::getline(smaps, line);) {
        unsigned long begin = 0, end = 0;
        if (std::sscanf(line.c_str(), "%lx-%lx ", &begin, &end) == 2 && line.find('-') < line.find(' ')) {
            inside = at >= begin && at < end;
        } else if (inside && line.rfind("Rss:", 0) == 0) {
            return std::atol(line.c_str() + 4);
        }
    }
    return -1;
}

TEST_F(FilesTest, CopiesOutOfAMappedFileReadTheFileNotItsMap) {
    const std::size_t size = 4 << 20;
    std::string text(size, '\0');
    for (std::size_t i = 0; i < size; ++i) text[i] = static_cast<char>('A' + (i * 7 + i / 4096) % 26);
    write(root_ / "photo.txt", text);
    FileMap map = mapWholeFile(root_ / "photo.txt", size);
    ASSERT_TRUE(map.bytes);
    ASSERT_TRUE(map.bytes->mapsFile());
    const std::string_view view = map.bytes->view();
    map.bytes->evict(view);
    ASSERT_EQ(residentKilobytesOfMapAt(view.data()), 0);
    std::string copy(300000, '\0');
    ASSERT_TRUE(map.bytes->copyOut(view.substr(1000, copy.size()), copy.data()));
    EXPECT_EQ(copy, text.substr(1000, copy.size()));
    ASSERT_TRUE(map.bytes->copyOut(view.substr(size - 10), copy.data()));
    EXPECT_EQ(copy.substr(0, 10), text.substr(size - 10));
    // A read through a map may bring in a whole large block of a freshly written file's cache.
    EXPECT_EQ(residentKilobytesOfMapAt(view.data()), 0) << "no page of the map was touched";

    fs::resize_file(root_ / "photo.txt", 4096);  // another process cuts it short
    EXPECT_TRUE(map.bytes->copyOut(view.substr(0, 100), copy.data()));
    EXPECT_EQ(copy.substr(0, 100), text.substr(0, 100));
    EXPECT_FALSE(map.bytes->copyOut(view.substr(4000, 200), copy.data())) << "the file ends inside the run";
    EXPECT_FALSE(map.bytes->copyOut(view.substr(size - 10), copy.data()));
}

TEST_F(FilesTest, PiecesOfAMappedFileAreReadFromTheFileNotThroughItsMap) {
    // Base64 text ending in padding, three pieces long, the last one short.
    const std::string alphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    const std::size_t size = 2 * BytePieces::defaultPieceBytes + 40000;
    std::string text(size, '=');
    for (std::size_t i = 0; i + 2 < size; ++i) text[i] = alphabet[(i * 7 + i / 4096) % 64];
    write(root_ / "photo.txt", text);
    FileMap map = mapWholeFile(root_ / "photo.txt", size);
    ASSERT_TRUE(map.bytes);
    ASSERT_TRUE(map.bytes->mapsFile());
    const auto file = std::make_shared<const ByteBuffer>(std::move(*map.bytes));
    const std::string_view view = file->view();
    EXPECT_EQ(residentKilobytesOfMapAt(view.data()), 0) << "mapped, not read in";

    BytePieces pieces(file.get(), view);
    std::string joined;
    int count = 0;
    for (std::string_view piece = pieces.next(); !piece.empty(); piece = pieces.next(), ++count) {
        EXPECT_EQ(pieces.offset(), joined.size());
        joined += piece;
    }
    EXPECT_FALSE(pieces.failed());
    EXPECT_EQ(count, 3);
    EXPECT_TRUE(joined == text);
    EXPECT_EQ(residentKilobytesOfMapAt(view.data()), 0) << "no page of the map was touched";

    // Checking the text reads it from the file too.
    const SharedSpan span(file, view);
    EXPECT_EQ(checkBase64(span), checkBase64(text));
    EXPECT_EQ(checkBase64(span), (size / 4 - 1) * 3 + 1);
    EXPECT_EQ(residentKilobytesOfMapAt(view.data()), 0) << "no page of the map was touched";
    std::string foreign = text;
    foreign[size - 5000] = '*';  // in the last piece
    write(root_ / "foreign.txt", foreign);
    FileMap foreignMap = mapWholeFile(root_ / "foreign.txt", size);
    ASSERT_TRUE(foreignMap.bytes);
    const auto foreignFile = std::make_shared<const ByteBuffer>(std::move(*foreignMap.bytes));
    EXPECT_EQ(checkBase64(SharedSpan(foreignFile, foreignFile->view())), std::nullopt);

    fs::resize_file(root_ / "photo.txt", 4096);  // another process cuts it short
    BytePieces cut(file.get(), view);
    while (!cut.next().empty()) {
    }
    EXPECT_TRUE(cut.failed());
    EXPECT_EQ(checkBase64(span), std::nullopt);
}

TEST_F(FilesTest, FilesInAFolderThatCannotBeSearchedAreUnreadableNotMissing) {
    write(root_ / "shut" / "data.txt", "there");
    fs::permissions(root_, fs::perms::owner_all | fs::perms::others_exec);
    fs::permissions(root_ / "shut", fs::perms::owner_read | fs::perms::others_read);  // listed, not searched
    fs::permissions(root_ / "shut" / "data.txt", fs::perms::all);
    write(root_ / "private.txt", "secret");
    fs::permissions(root_ / "private.txt", fs::perms::none);

    const fs::path root = root_;
    const int status = test_support::runUnprivileged([root] {
        // One bit per check that fails.
        int failures = 0;
        if (readWholeFile(root / "shut" / "data.txt", 1024).error != FileError::Unreadable) failures |= 1;
        if (readWholeFile(root / "shut" / "missing.txt", 1024).error != FileError::Unreadable) failures |= 2;
        if (readWholeFile(root / "private.txt", 1024).error != FileError::Unreadable) failures |= 4;
        if (readWholeFile(root / "missing.txt", 1024).error != FileError::Missing) failures |= 8;
        return failures;
    });
    EXPECT_EQ(status, 0) << "an unsearchable folder hides whether a file is there: unreadable, never missing";
    fs::permissions(root_ / "shut", fs::perms::owner_all);
}

TEST_F(FilesTest, ReadsInsideAFolderWithoutFollowingALink) {
    write(root_ / "out" / "links.json", "{}");
    write(root_ / "elsewhere.json", "{\"a\": 1}");
    fs::create_symlink(root_ / "elsewhere.json", root_ / "out" / "link.json");
    const int folder = ::open((root_ / "out").c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    ASSERT_GE(folder, 0);
    EXPECT_EQ(readWholeFileAt(folder, "links.json", 100).bytes, "{}");
    EXPECT_EQ(readWholeFileAt(folder, "links.json", 1).error, FileError::TooLarge);
    EXPECT_EQ(readWholeFileAt(folder, "link.json", 100).error, FileError::Unreadable);
    EXPECT_EQ(readWholeFileAt(folder, "none.json", 100).error, FileError::Missing);
    ::close(folder);
}

TEST_F(FilesTest, ContainerLooksInTheBaseTheEnvironmentNames) {
    const std::string id = "group.com.pemo.Roamlet.wormhole";
    struct Case { const char* name; const char* appGroups; const char* dataHome; const char* home; fs::path expected; };
    const Case cases[] = {
        {"app groups variable first", "groups", "xdg", "home", "groups"},
        {"then the data home", nullptr, "xdg", "home", "xdg/app-groups"},
        {"an empty variable counts as unset", "", "xdg", "home", "xdg/app-groups"},
        {"a relative data home is ignored", nullptr, "relative", "home", "home/.local/share/app-groups"},
        {"then the home folder", nullptr, nullptr, "home", "home/.local/share/app-groups"},
        {"nothing set", nullptr, nullptr, nullptr, ""},
    };
    for (const char* base : {"groups", "xdg/app-groups", "home/.local/share/app-groups"})
        fs::create_directories(root_ / base / id);
    auto set = [&](const char* name, const char* value) {
        if (value == nullptr) unsetenv(name);
        else if (*value == '\0' || std::string_view(value) == "relative") setenv(name, value, 1);
        else setenv(name, (root_ / value).c_str(), 1);
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        set("ROAMLET_APP_GROUPS", c.appGroups);
        set("XDG_DATA_HOME", c.dataHome);
        set("HOME", c.home);
        auto found = lookUpAppGroupContainer(id);
        if (c.expected.empty()) {
            EXPECT_FALSE(found);
        } else {
            EXPECT_EQ(found, root_ / c.expected / id);
        }
    }
}

TEST_F(FilesTest, ContainerMustBeAnExistingDirectoryInsideTheBase) {
    setenv("ROAMLET_APP_GROUPS", (root_ / "groups").c_str(), 1);
    fs::create_directories(root_ / "groups" / "present");
    fs::create_directories(root_ / "outside");
    write(root_ / "groups" / "a-file", "not a folder");
    fs::create_directories(root_ / "groups" / "..hidden");

    EXPECT_EQ(lookUpAppGroupContainer("present"), root_ / "groups" / "present");
    for (const char* id : {"absent", "a-file", "", ".", "..", "../outside", "present/..", "/tmp", "..hidden",
                           "present/../present"}) {
        SCOPED_TRACE(id);
        EXPECT_FALSE(lookUpAppGroupContainer(id));
    }
    EXPECT_FALSE(lookUpAppGroupContainer(std::string_view("present\0x", 9)));
}

TEST_F(FilesTest, FileManagerAnswersItsOneGroupAsResolved) {
    fs::create_directories(root_ / "pinned");
    fs::create_directories(root_ / "group.a");
    write(root_ / "a-file", "not a folder");
    setenv("ROAMLET_APP_GROUPS", root_.c_str(), 1);

    // Pinned: the directory, whatever the system's lookup would say; nothing for other groups.
    const auto pinned = FileManager::resolving("group.a", root_ / "pinned");
    EXPECT_EQ(pinned.containerURLForSecurityApplicationGroupIdentifier("group.a"), root_ / "pinned");
    EXPECT_FALSE(pinned.containerURLForSecurityApplicationGroupIdentifier("pinned"));
    EXPECT_FALSE(pinned.containerURLForSecurityApplicationGroupIdentifier("../even/this"));

    // A pin that is not a directory stands for no container; it never falls back to the lookup.
    EXPECT_FALSE(FileManager::resolving("group.a", root_ / "not-there").container());
    EXPECT_FALSE(FileManager::resolving("group.a", root_ / "a-file").container());

    // Not pinned: the system's lookup, done once when the manager is made.
    const auto looked = FileManager::resolving("group.a", std::nullopt);
    fs::remove(root_ / "group.a");
    EXPECT_EQ(looked.containerURLForSecurityApplicationGroupIdentifier("group.a"), root_ / "group.a");
    EXPECT_FALSE(FileManager::resolving("group.a", std::nullopt).container());
    EXPECT_FALSE(FileManager{}.containerURLForSecurityApplicationGroupIdentifier("group.a"));
}

}  // namespace
