// Runs `roamlet-widgets render` as a user would and checks the pictures, links.json and messages.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <poll.h>
#include <spawn.h>
#include <sys/inotify.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <memory>
#include <set>
#include <fstream>
#include <string>
#include <vector>

#include "platform/foundation/Json.hpp"
#include "platform/toolkit/paint/PngFile.hpp"
#include "platform/toolkit/view/Geometry.hpp"
#include "tests/render/RenderRun.hpp"
#include "tests/render/WidgetGolden.hpp"

namespace {

namespace fs = std::filesystem;
using platform::foundation::JsonValue;
using platform::toolkit::Rect;

class Scratch {
public:
    Scratch() {
        std::string pattern = (fs::temp_directory_path() / "roamlet-render-XXXXXX").string();
        if (mkdtemp(pattern.data())) path_ = pattern;
    }
    ~Scratch() {
        std::error_code ignored;
        if (!path_.empty()) fs::remove_all(path_, ignored);
    }
    Scratch(const Scratch&) = delete;
    Scratch& operator=(const Scratch&) = delete;
    const fs::path& path() const { return path_; }

private:
    fs::path path_;
};

using render_tests::Outcome;
using render_tests::slurp;

Outcome run(const fs::path& folder, const std::vector<std::string>& args) {
    return render_tests::runIn(folder, ROAMLET_WIDGETS_EXE, args);
}

std::set<std::string> filesIn(const fs::path& folder) {
    std::set<std::string> names;
    for (const auto& file : fs::directory_iterator(folder)) names.insert(file.path().filename().string());
    return names;
}

const std::vector<std::string>& everyPicture = render_tests::everyPictureAt1x();

// One run over the fixture container for the whole suite: every widget, every family, the sheet.
class RenderedFixture : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        scratch_ = std::make_unique<Scratch>();
        const fs::path container = render_tests::makeFixtureContainer(scratch_->path());
        firstCountry_ = firstCountryOf(container);
        outcome_ = run(scratch_->path(), {"render", "--container", container.string(), "--out", "out", "--scale", "1", "--sheet"});
    }
    static void TearDownTestSuite() { scratch_.reset(); }

    static std::string firstCountryOf(const fs::path& container) {
        const auto pairs = platform::foundation::parseJson(slurp(container / "data4.txt"));
        const JsonValue* key = pairs && pairs->array() ? pairs->array()->front().member("key") : nullptr;
        return key && key->string() ? *key->string() : std::string();
    }

    static fs::path out() { return scratch_->path() / "out"; }

    static inline std::unique_ptr<Scratch> scratch_;
    static inline Outcome outcome_;
    static inline std::string firstCountry_;
};

TEST_F(RenderedFixture, EveryWidgetInEveryFamilyMatchesItsGolden) {
    ASSERT_EQ(outcome_.status, 0) << outcome_.err;
    std::set<std::string> expected(everyPicture.begin(), everyPicture.end());
    expected.insert({"links.json", "sheet@1x.png", "gallery@1x.png"});
    EXPECT_EQ(filesIn(out()), expected);
    for (const auto& name : everyPicture) {
        SCOPED_TRACE(name);
        EXPECT_NE(outcome_.err.find("wrote out/" + name), std::string::npos) << outcome_.err;
        const auto result = render_tests::compareWithWidgetGolden(name, slurp(out() / name));
        EXPECT_TRUE(result.matches) << result.message;
    }
}

TEST_F(RenderedFixture, SheetShowsTheHomeScreensLockScreenAndControlCenterAndAGallery) {
    ASSERT_EQ(outcome_.status, 0) << outcome_.err;
    const auto sheet = platform::toolkit::decodePng(slurp(out() / "sheet@1x.png"));
    ASSERT_TRUE(sheet);
    // Six phones in two rows of three.
    EXPECT_GT(sheet->width, 3 * 393);
    EXPECT_LT(sheet->width, 4 * 393);
    EXPECT_GT(sheet->height, 2 * 852);
    EXPECT_LT(sheet->height, 3 * 852);
    EXPECT_NE(outcome_.err.find("4 home screens, a lock screen and Control Center"), std::string::npos) << outcome_.err;

    // The gallery is a page as wide as the phone's screen.
    const auto gallery = platform::toolkit::decodePng(slurp(out() / "gallery@1x.png"));
    ASSERT_TRUE(gallery);
    EXPECT_EQ(gallery->width, 393);
    EXPECT_NE(outcome_.err.find("gallery@1x.png (5 widgets)"), std::string::npos) << outcome_.err;
}

// The tappable areas, in points from each widget's top left. The side insets of each layout give
// x and width; heights are one title2 line with 10 points above and below, placed by the stacks.
TEST_F(RenderedFixture, LinksCoverTheTappableParts) {
    ASSERT_EQ(outcome_.status, 0) << outcome_.err;
    ASSERT_EQ(firstCountry_, "United Kingdom");
    const auto links = platform::foundation::parseJson(slurp(out() / "links.json"));
    ASSERT_TRUE(links && links->object());

    struct Case {
        std::string file, url;
        Rect rect;
    };
    const std::vector<Case> cases = {
        {"Roamlet_Widgets-systemSmall@1x.png", "roamlet://highlights", {15, 97.65, 158 - 30, 47}},
        {"Roamlet_Widgets-systemLarge@1x.png", "roamlet://highlights", {16, 354 - 16 - 47, 338 - 32, 47}},
        {"Roamlet_Widgets2-systemSmall@1x.png", "roamlet://United-Kingdom", {15, 158 - 15 - 47, 158 - 30, 47}},
        // The aspect-filled photo is wider than the widget: the tappable part stops at its edges.
        {"Roamlet_Widgets4-systemSmall@1x.png", "roamlet://memories", {0, 0, 158, 158}},
        // The collages: the link is laid out as the frame of the cards' depth stack.
        {"Roamlet_Widgets4-systemMedium@1x.png", "roamlet://memories", {148, 23, 156, 112}},
        {"Roamlet_Widgets4-systemLarge@1x.png", "roamlet://memories", {32, 3, 274, 290}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        const JsonValue* list = links->member(c.file);
        ASSERT_TRUE(list && list->array() && list->array()->size() == 1) << platform::foundation::writeJson(*links);
        const JsonValue& link = list->array()->front();
        EXPECT_EQ(*link.member("url")->string(), c.url);
        const auto& rect = *link.member("rect")->array();
        ASSERT_EQ(rect.size(), 4u);
        EXPECT_NEAR(rect[0].number()->value, c.rect.x, 0.5);
        EXPECT_NEAR(rect[1].number()->value, c.rect.y, 0.5);
        EXPECT_NEAR(rect[2].number()->value, c.rect.width, 0.5);
        EXPECT_NEAR(rect[3].number()->value, c.rect.height, 0.5);
    }

    // Only the badge, the button and the photos open anything.
    for (const auto& file : {"Roamlet_Widgets-systemMedium@1x.png", "Roamlet_Widgets-accessoryRectangular@1x.png",
                             "Roamlet_Widgets-accessoryInline@1x.png", "Roamlet_Widgets-accessoryCircular@1x.png"}) {
        SCOPED_TRACE(file);
        const JsonValue* list = links->member(file);
        ASSERT_TRUE(list && list->array());
        EXPECT_TRUE(list->array()->empty());
    }
}

TEST(RenderCommand, FreshProcessWithoutContainerShowsTheInitialValues) {
    Scratch scratch;
    const Outcome result = run(scratch.path(), {"render", "--container", "missing", "--out", "out", "--scale", "1", "--describe"});
    ASSERT_EQ(result.status, 0) << result.err;
    EXPECT_NE(result.err.find("container missing does not exist"), std::string::npos) << result.err;
    for (const std::string shown : {
             R"(Text("spain"))",                 // the picked country, and the countries count in the small layout
             R"(Text(", spain"))",               // world map summary: no continents yet, then the countries phrase
             R"(Text("0% of the world seen"))",  // world map and large highlights badges
             R"(Text("0% of the US seen"))",
             R"(Text("0% seen"))",               // small highlights badge and the rectangular lock-screen line
         }) {
        EXPECT_NE(result.out.find(shown), std::string::npos) << shown;
    }
    const auto links = platform::foundation::parseJson(slurp(scratch.path() / "out/links.json"));
    ASSERT_TRUE(links);
    EXPECT_EQ(platform::foundation::writeJson(*links->member("Roamlet_Widgets2-systemSmall@1x.png")->array()->front().member("url")),
              R"("roamlet://spain")");
    // The empty photo still opens the memories.
    EXPECT_EQ(platform::foundation::writeJson(*links->member("Roamlet_Widgets4-systemSmall@1x.png")->array()->front().member("url")),
              R"("roamlet://memories")");
}

TEST(RenderCommand, ChosenWidgetsAndFamiliesAsSvgKeepEarlierLinks) {
    Scratch scratch;
    const Outcome first = run(scratch.path(), {"render", "--out", "out", "--widget", "Roamlet_Widgets2", "--scale", "1"});
    ASSERT_EQ(first.status, 0) << first.err;
    // The normal lookup finds no container here either, and says so.
    EXPECT_NE(first.err.find("no shared container group.com.pemo.Roamlet.wormhole was found"), std::string::npos)
        << first.err;
    const Outcome second =
        run(scratch.path(), {"render", "--out", "out", "--widget", "Roamlet_Widgets3", "--widget", "Roamlet_Widgets",
                             "--family", "systemLarge", "--family", "accessoryInline", "--format", "svg", "--scale", "1"});
    ASSERT_EQ(second.status, 0) << second.err;
    EXPECT_EQ(filesIn(scratch.path() / "out"),
              (std::set<std::string>{"Roamlet_Widgets2-systemSmall@1x.png", "Roamlet_Widgets3-systemLarge@1x.svg",
                                     "Roamlet_Widgets-systemLarge@1x.svg", "Roamlet_Widgets-accessoryInline@1x.svg",
                                     "links.json"}));
    const std::string svg = slurp(scratch.path() / "out/Roamlet_Widgets3-systemLarge@1x.svg");
    EXPECT_NE(svg.find("<svg"), std::string::npos);
    EXPECT_EQ(svg.substr(svg.size() - 7), "</svg>\n") << "written whole";
    const auto links = platform::foundation::parseJson(slurp(scratch.path() / "out/links.json"));
    ASSERT_TRUE(links && links->object());
    std::vector<std::string> keys;
    for (const auto& member : *links->object()) keys.push_back(member.first);
    std::sort(keys.begin(), keys.end());
    EXPECT_EQ(keys, (std::vector<std::string>{"Roamlet_Widgets-accessoryInline@1x.svg", "Roamlet_Widgets-systemLarge@1x.svg",
                                              "Roamlet_Widgets2-systemSmall@1x.png", "Roamlet_Widgets3-systemLarge@1x.svg"}));

    // A widget not offered in any chosen family is said so, and nothing is drawn for it.
    const Outcome none = run(scratch.path(), {"render", "--out", "none", "--widget", "Roamlet_Widgets3", "--family", "systemSmall"});
    EXPECT_EQ(none.status, 0) << none.err;
    EXPECT_NE(none.err.find("Roamlet_Widgets3 is not offered in systemSmall"), std::string::npos) << none.err;
    EXPECT_EQ(filesIn(scratch.path() / "none"), (std::set<std::string>{"links.json"}));
}

TEST(RenderCommand, BadChoicesAreRefusedClearly) {
    struct Case {
        std::string name;
        std::vector<std::string> args;
        std::string message;
        int status = 2;  ///< a usage error; a run that fails gives 1
    };
    const std::vector<Case> cases = {
        {"unknown widget", {"--out", "out", "--widget", "Roamlet_Widgets9"},
         "unknown widget kind \"Roamlet_Widgets9\" (known kinds: Roamlet_Widgets3,"},
        {"family in the wrong case", {"--out", "out", "--family", "SystemSmall"},
         "unknown family \"SystemSmall\" (known families: systemSmall,"},
        {"unknown device", {"--out", "out", "--device", "400x900"}, "unknown device \"400x900\" (known devices: 393x852,"},
        {"scale out of range", {"--out", "out", "--scale", "4"}, "--scale"},
        {"unknown format", {"--out", "out", "--format", "gif"}, "--format"},
        {"unknown appearance", {"--out", "out", "--appearance", "sepia"}, "--appearance"},
        {"output folder that is a file", {"--out", "stdout.txt"}, "cannot make the output folder stdout.txt", 1},
    };
    Scratch scratch;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<std::string> args = {"render"};
        args.insert(args.end(), c.args.begin(), c.args.end());
        const Outcome result = run(scratch.path(), args);
        EXPECT_EQ(result.status, c.status);
        EXPECT_NE(result.err.find(c.message), std::string::npos) << result.err;
        EXPECT_FALSE(fs::exists(scratch.path() / "out" / "links.json"));
    }
}

TEST(RenderCommand, LinksNamedLikeItsOutputsAreReplacedNeverWrittenThrough) {
    Scratch scratch;
    const fs::path out = scratch.path() / "out", outside = scratch.path() / "outside";
    fs::create_directories(out);
    fs::create_directories(outside);
    std::ofstream(outside / "picture.png") << "keep me";
    std::ofstream(outside / "links.json") << R"({"outside.png": []})";
    fs::create_symlink(outside / "picture.png", out / "Roamlet_Widgets2-systemSmall@1x.png");
    fs::create_symlink(outside / "links.json", out / "links.json");
    fs::create_symlink(outside / "sheet.png", out / "sheet@1x.png");  // its target does not exist

    const Outcome result =
        run(scratch.path(), {"render", "--out", "out", "--widget", "Roamlet_Widgets2", "--scale", "1", "--sheet"});
    ASSERT_EQ(result.status, 0) << result.err;
    EXPECT_EQ(filesIn(out), (std::set<std::string>{"Roamlet_Widgets2-systemSmall@1x.png", "gallery@1x.png", "links.json", "sheet@1x.png"}));
    for (const auto& name : filesIn(out)) {
        SCOPED_TRACE(name);
        EXPECT_FALSE(fs::is_symlink(out / name));
    }
    EXPECT_TRUE(slurp(out / "sheet@1x.png").starts_with("\x89PNG"));
    // The targets are as they were, and links.json did not take the entries of a file outside.
    EXPECT_EQ(filesIn(outside), (std::set<std::string>{"picture.png", "links.json"}));
    EXPECT_EQ(slurp(outside / "picture.png"), "keep me");
    EXPECT_EQ(slurp(outside / "links.json"), R"({"outside.png": []})");
    const auto links = platform::foundation::parseJson(slurp(out / "links.json"));
    ASSERT_TRUE(links && links->object());
    EXPECT_EQ(links->object()->size(), 1u);
    EXPECT_NE(links->member("Roamlet_Widgets2-systemSmall@1x.png"), nullptr);
}

TEST(RenderCommand, AFileThatCannotBeReplacedIsReportedAndLeavesNothingBehind) {
    Scratch scratch;
    fs::create_directories(scratch.path() / "out" / "Roamlet_Widgets2-systemSmall@1x.png");
    const Outcome result = run(scratch.path(), {"render", "--out", "out", "--widget", "Roamlet_Widgets2", "--scale", "1"});
    EXPECT_EQ(result.status, 1);
    EXPECT_NE(result.err.find("cannot write out/Roamlet_Widgets2-systemSmall@1x.png: "), std::string::npos) << result.err;
    EXPECT_EQ(filesIn(scratch.path() / "out"), (std::set<std::string>{"Roamlet_Widgets2-systemSmall@1x.png", "links.json"}));
}

/// True when `bytes` are a whole PNG stream: its signature first and its end chunk last.
bool isWholePng(const std::string& bytes) {
    return bytes.starts_with("\x89PNG\r\n\x1a\n") && bytes.ends_with(std::string("IEND\xAE\x42\x60\x82", 8));
}

/// Whether `name` is `output` or a temporary file made for it.
bool isFor(const std::string& name, const std::string& output) {
    return name == output || (name.starts_with("." + output + ".") && name.ends_with(".tmp"));
}

// Stopped the moment a file it writes gets a name in the folder (as the file is made or
// renamed, seen through inotify), then ended by SIGINT or SIGTERM: every file it leaves is
// whole, and none is temporary. The sheet, megabytes at scale 3, takes longest to write.
TEST(RenderCommand, ASignalWhileWritingLeavesOnlyWholeFiles) {
    struct Moment { std::string output; int signal; };
    const Moment moments[] = {
        {"Roamlet_Widgets3-systemLarge@3x.png", SIGTERM},
        {"links.json", SIGINT},
        {"sheet@3x.png", SIGTERM},
    };
    for (const auto& moment : moments) {
        SCOPED_TRACE(moment.output + ", signal " + std::to_string(moment.signal));
        Scratch scratch;
        const fs::path out = scratch.path() / "out";
        fs::create_directories(out);
        const int watch = inotify_init1(IN_CLOEXEC | IN_NONBLOCK);
        ASSERT_GE(watch, 0);
        ASSERT_GE(inotify_add_watch(watch, out.c_str(), IN_CREATE | IN_MOVED_TO), 0);

        const std::string exe = ROAMLET_WIDGETS_EXE, outText = out.string(), container = render_tests::sampleContainer.string();
        std::vector<std::string> args = {exe, "render", "--container", container, "--out", outText, "--scale", "3", "--sheet"};
        std::vector<char*> argv;
        for (auto& arg : args) argv.push_back(arg.data());
        argv.push_back(nullptr);
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
        posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
        std::string groups = "ROAMLET_APP_GROUPS=/nonexistent";
        char* envp[] = {groups.data(), nullptr};
        // The signals act as they do by default, whatever this process ignores or holds.
        posix_spawnattr_t attributes;
        posix_spawnattr_init(&attributes);
        sigset_t signals;
        sigemptyset(&signals);
        posix_spawnattr_setsigmask(&attributes, &signals);
        sigaddset(&signals, SIGINT);
        sigaddset(&signals, SIGTERM);
        posix_spawnattr_setsigdefault(&attributes, &signals);
        posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);
        pid_t child = 0;
        ASSERT_EQ(posix_spawn(&child, exe.c_str(), &actions, &attributes, argv.data(), envp), 0);
        posix_spawn_file_actions_destroy(&actions);
        posix_spawnattr_destroy(&attributes);

        int status = 0;
        bool stopped = false, ended = false;
        while (!stopped && !ended) {
            pollfd ready{watch, POLLIN, 0};
            if (poll(&ready, 1, 50) > 0) {
                alignas(inotify_event) char events[4096];
                const ssize_t got = read(watch, events, sizeof events);
                for (ssize_t at = 0; at < got && !stopped;) {
                    const auto* event = reinterpret_cast<const inotify_event*>(events + at);
                    if (event->len > 0 && isFor(event->name, moment.output)) {
                        kill(child, SIGSTOP);
                        stopped = true;
                    }
                    at += static_cast<ssize_t>(sizeof(inotify_event) + event->len);
                }
            }
            if (!stopped) ended = waitpid(child, &status, WNOHANG) == child;
        }
        close(watch);
        EXPECT_TRUE(stopped) << "it ended before writing " << moment.output;
        if (stopped) {
            kill(child, moment.signal);
            kill(child, SIGCONT);
            ASSERT_EQ(waitpid(child, &status, 0), child);
        }
        // Ended by the signal, or done just before it came.
        EXPECT_TRUE((WIFSIGNALED(status) && WTERMSIG(status) == moment.signal) ||
                    (WIFEXITED(status) && WEXITSTATUS(status) == 0));

        for (const auto& name : filesIn(out)) {
            SCOPED_TRACE(name);
            EXPECT_FALSE(name.starts_with(".")) << "a temporary file stayed";
            const std::string bytes = slurp(out / name);
            if (name.ends_with(".png")) {
                EXPECT_TRUE(isWholePng(bytes)) << bytes.size() << " bytes";
            }
            if (name == "links.json") {
                EXPECT_TRUE(platform::foundation::parseJson(bytes).has_value());
            }
        }
    }
}

}  // namespace
