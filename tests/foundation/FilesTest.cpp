#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>

#include <sys/stat.h>
#include <unistd.h>

#include "platform/foundation/Files.hpp"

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

    EXPECT_EQ(readWholeFile(root_ / "data.txt"), binary);
    EXPECT_EQ(readWholeFile(root_ / "link.txt"), binary);
    EXPECT_EQ(readWholeFile(root_ / "empty.txt"), std::string());
    EXPECT_EQ(readWholeFile(root_ / "big.txt"), big);
    EXPECT_FALSE(readWholeFile(root_ / "missing.txt"));
    EXPECT_FALSE(readWholeFile(root_));
    EXPECT_FALSE(readWholeFile(root_ / "data.txt" / "below-a-file"));
    EXPECT_FALSE(readWholeFile(""));

    ASSERT_EQ(mkfifo((root_ / "fifo").c_str(), 0600), 0);
    EXPECT_FALSE(readWholeFile(root_ / "fifo")) << "a pipe is not read (it could block)";

    fs::permissions(root_ / "data.txt", fs::perms::none);
    if (geteuid() != 0) {
        EXPECT_FALSE(readWholeFile(root_ / "data.txt")) << "no permission";
    }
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
