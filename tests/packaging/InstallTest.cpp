// Installs the build into a temporary prefix with `cmake --install`, as a user would, and runs the
// installed program from a folder outside the source tree.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "platform/foundation/Json.hpp"
#include "platform/toolkit/paint/Canvas.hpp"
#include "platform/widgetkit/WidgetFamily.hpp"
#include "tests/render/RenderRun.hpp"
#include "tests/render/WidgetGolden.hpp"
#include "tests/support/TempFolder.hpp"

namespace {

namespace fs = std::filesystem;
using render_tests::Outcome;
using render_tests::slurp;

// Compares whole path components after resolving links, and the path need not exist in full. From
// /src, /src/a is "a" and inside, while /src-old is "../src-old" and outside, which a comparison
// of text prefixes would get wrong. The folder itself gives "." and counts as inside. No relative
// path at all means outside.
bool inside(const fs::path& path, const fs::path& folder) {
    const auto relative = fs::weakly_canonical(path).lexically_relative(fs::weakly_canonical(folder));
    return !relative.empty() && *relative.begin() != "..";
}

// A newline at the very end adds no empty last line, but empty lines in between are kept.
std::vector<std::string> lines(const std::string& text) {
    std::vector<std::string> out;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) out.push_back(line);
    return out;
}

std::set<std::string> asSet(const std::vector<std::string>& items) { return {items.begin(), items.end()}; }

// One installation per test process, into a prefix under the system's temporary folder.
class Installed : public ::testing::Test {
protected:
    // Runs once, before the first test. The outcome is stored instead of asserted, so that SetUp
    // can fail each test with the install log. The work folder must exist first, since the install
    // command is started in it.
    static void SetUpTestSuite() {
        root_ = std::make_unique<test_support::TempFolder>();
        root_->makeFolder("work");
        const Outcome install = render_tests::runIn(
            root_->path() / "work", ROAMLET_CMAKE, {"--install", ROAMLET_BUILD_DIR, "--prefix", prefix().string(), "--strip"});
        installed_ = install.status == 0;
        installLog_ = install.out + install.err;
    }
    static void TearDownTestSuite() { root_.reset(); }

    // A fatal failure here keeps the test body from running against an installation that is not
    // there. Working inside the source tree would defeat the purpose of the tests, which is to
    // show that the program manages without it.
    void SetUp() override {
        ASSERT_TRUE(installed_) << installLog_;
        ASSERT_FALSE(inside(work(), ROAMLET_SOURCE_DIR)) << "the temporary folder is inside the source tree";
    }

    // Valid only between SetUpTestSuite and TearDownTestSuite, while root_ holds the folder; the
    // paths below depend on it too.
    static fs::path prefix() { return root_->path() / "prefix"; }
    static fs::path work() { return root_->path() / "work"; }
    static fs::path program() { return prefix() / "bin/roamlet-widgets"; }
    static fs::path completion() { return prefix() / "share/bash-completion/completions/roamlet-widgets"; }
    static fs::path manPage() { return prefix() / "share/man/man1/roamlet-widgets.1"; }

    // The program starts in work(), so a relative output such as "out" ends up at work() / "out".
    static Outcome run(const std::vector<std::string>& args) { return render_tests::runIn(work(), program(), args); }

    /// What the installed completion offers when the words typed so far are `words` (the last
    /// one being completed).
    static std::set<std::string> completions(const std::vector<std::string>& words) {
        // After the script, bash takes "complete" as $0 and the completion file as $1. The shift
        // drops that file, leaving the program name and the typed words. For render, --family and
        // an empty word, COMP_WORDS has four entries and COMP_CWORD is 3, the empty word being
        // completed.
        std::vector<std::string> args = {
            "-c",
            R"(source "$1"; shift; COMP_WORDS=("$@"); COMP_CWORD=$(($# - 1)); _roamlet_widgets; printf '%s\n' "${COMPREPLY[@]}")",
            "complete", completion().string(), "roamlet-widgets"};
        args.insert(args.end(), words.begin(), words.end());
        const Outcome result = render_tests::runIn(work(), "/bin/bash", args);
        EXPECT_EQ(result.status, 0) << result.err;
        auto offered = asSet(lines(result.out));
        // With nothing to offer, printf still prints one empty line, which must not count as an
        // offer.
        offered.erase("");
        return offered;
    }

    /// The commands `--help` lists.
    static std::vector<std::string> commands() {
        const Outcome help = run({"--help"});
        EXPECT_EQ(help.status, 0) << help.err;
        std::vector<std::string> out;
        bool listing = false;
        // Takes the lines indented by two spaces after the heading and cuts the name at the next
        // space. In "  render  text" that space is at 8, so 8 - 2 = 6 characters are kept. A line
        // with a name alone has no such space, and the huge count then takes the rest of it.
        for (const auto& line : lines(help.out)) {
            if (line == "Subcommands:") listing = true;
            else if (listing && line.starts_with("  ")) out.push_back(line.substr(2, line.find(' ', 2) - 2));
        }
        return out;
    }

    /// The long options one command's `--help` lists.
    static std::set<std::string> optionsOf(const std::string& command) {
        const Outcome help = run({command, "--help"});
        EXPECT_EQ(help.status, 0) << help.err;
        std::set<std::string> out;
        // Matches anywhere in the help, descriptions included, and the set drops repeats. Two
        // dashes are required, so short options are left out.
        const std::regex option("--[a-z][a-z-]*");
        for (std::sregex_iterator it(help.out.begin(), help.out.end(), option), end; it != end; ++it) out.insert(it->str());
        return out;
    }

    static inline std::unique_ptr<test_support::TempFolder> root_;
    // Stays false unless the install command exits with 0.
    static inline bool installed_ = false;
    static inline std::string installLog_;
};

TEST_F(Installed, DrawsTheGoldenPicturesFromAFolderOutsideTheTree) {
    const fs::path container = render_tests::makeFixtureContainer(root_->path());
    // Scale 1, because the pictures compared below are the golden ones at 1x.
    const Outcome result = run({"render", "--container", container.string(), "--out", "out", "--scale", "1"});
    ASSERT_EQ(result.status, 0) << result.err;
    EXPECT_EQ(result.err.find("fonts:"), std::string::npos) << result.err;  // the pinned fonts, not the system's
    for (const auto& name : render_tests::everyPictureAt1x()) {
        SCOPED_TRACE(name);
        const auto compared = render_tests::compareWithWidgetGolden(name, slurp(work() / "out" / name));
        EXPECT_TRUE(compared.matches) << compared.message;
    }
}

TEST_F(Installed, PrintsItsVersion) {
    const Outcome result = run({"--version"});
    EXPECT_EQ(result.status, 0) << result.err;
    // The version macro is a string literal joined to its neighbours at compile time. The whole
    // output is compared, so an extra line would fail.
    EXPECT_EQ(result.out, "roamlet-widgets " ROAMLET_VERSION "\n");
    EXPECT_EQ(result.err, "");
}

TEST_F(Installed, WithoutItsDataFolderRenderStopsWithAMessage) {
    // The same program installed elsewhere without its data.
    const fs::path lone = root_->path() / "elsewhere/bin/roamlet-widgets";
    // Copying a file does not create its folders. The program goes into a bin folder of its own
    // because the message expected below names a share folder next to that bin.
    fs::create_directories(lone.parent_path());
    fs::copy_file(program(), lone);
    const Outcome result = render_tests::runIn(work(), lone, {"render", "--out", "out"});
    EXPECT_EQ(result.status, 1);
    EXPECT_EQ(result.err, "roamlet-widgets: the program's data folder " + (root_->path() / "elsewhere/share/roamlet-widgets").string() +
                              " is missing: its named colours, symbols and fonts are installed there with it\n");
    // The missing data must be noticed before the output folder is made.
    EXPECT_FALSE(fs::exists(work() / "out"));
}

TEST_F(Installed, OnlyServeNeedsTheWebServerModule) {
    // A copy of the installation without the module: every other command still works, and
    // serve says what is missing.
    const fs::path copy = root_->path() / "no-module";
    // A recursive copy without an overwrite option fails on files that already exist.
    fs::remove_all(copy);
    fs::copy(prefix(), copy, fs::copy_options::recursive);
    // Removing a file that is not there returns false. Without this check, a module installed
    // under another name would leave the copy complete and the test would no longer try what it is
    // meant to.
    ASSERT_TRUE(fs::remove(copy / ROAMLET_MODULES_INSTALL_DIR / "roamlet-http.so"));
    const fs::path lone = copy / "bin/roamlet-widgets";
    const std::string container = ROAMLET_SOURCE_DIR "/examples/container/group.com.pemo.Roamlet.wormhole";
    EXPECT_EQ(render_tests::runIn(work(), lone, {"render", "--container", container, "--out", "no-module-out"}).status, 0);
    EXPECT_EQ(render_tests::runIn(work(), lone, {"timeline", "--container", container, "--json"}).status, 0);
    const Outcome served = render_tests::runIn(work(), lone, {"serve", "--container", container, "--port", "0"});
    EXPECT_EQ(served.status, 1);
    // Only the start of the message is fixed; the reason after the colon is left open.
    EXPECT_NE(served.err.find("roamlet-widgets: cannot open the web server module: "), std::string::npos) << served.err;
}

TEST_F(Installed, ABrokenDataFileStopsRenderNamingTheFile) {
    struct Case {
        std::string name;
        std::string file;                  ///< in the data folder
        std::optional<std::string> bytes;  ///< nothing: the file is removed
        std::string message;
    };
    // The first case leaves JSON that breaks off after a key, so the file can be read but not
    // parsed; the second takes the file away, so reading itself fails.
    const std::vector<Case> cases = {
        {"colours not JSON", "colors.json", "{\"colors\": ", "colors.json: the colour catalogue is not valid JSON"},
        {"symbols missing", "symbols/symbols.json", std::nullopt, "cannot read the program's data file"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A copy of the installation with one file spoilt.
        const fs::path copy = root_->path() / "broken";
        // Both cases use the same folder. Clearing it removes the file spoilt by the case before
        // and lets the copy below succeed.
        fs::remove_all(copy);
        fs::copy(prefix(), copy, fs::copy_options::recursive);
        const fs::path file = copy / "share/roamlet-widgets" / c.file;
        // The temporary stream is closed at the end of the statement, so the bytes are on disk
        // before the program starts.
        if (c.bytes) std::ofstream(file, std::ios::binary | std::ios::trunc) << *c.bytes;
        else fs::remove(file);
        const Outcome result = render_tests::runIn(work(), copy / "bin/roamlet-widgets", {"render", "--out", "out"});
        EXPECT_EQ(result.status, 1);
        EXPECT_NE(result.err.find(c.message), std::string::npos) << result.err;
        // The full path lies inside the copy, which shows that the program read the data beside
        // itself and not that of the original installation.
        EXPECT_NE(result.err.find(file.string()), std::string::npos) << result.err;
        EXPECT_FALSE(fs::exists(work() / "out"));
    }
}

TEST_F(Installed, CarriesNoSourcePathAndNothingThatServesTheTests) {
    // The program is searched as raw bytes; the string keeps its length, so zero bytes do not end
    // the search.
    const std::string bytes = slurp(program());
    ASSERT_FALSE(bytes.empty());
    // The suppressions the tests pass to the leak checker (a sanitizer's own runtime, linked into
    // a sanitizer build, holds the word "leak:" for reasons of its own).
    for (const char* suppression : {"leak:libfontconfig", "leak:libpangoft2"}) {
        EXPECT_EQ(bytes.find(suppression), std::string::npos) << "leak-checker suppressions are linked in";
    }
#if defined(NDEBUG) && !ROAMLET_SANITIZED
    // Checked only with NDEBUG set and no sanitizer, because an active assert puts the path of its
    // source file into the program.
    EXPECT_EQ(bytes.find(ROAMLET_SOURCE_DIR), std::string::npos) << "the source tree's path is compiled in";
#endif
}

TEST_F(Installed, ManualPageAndCompletionNameEveryCommandAndOption) {
    const std::string manual = slurp(manPage());
    const std::string completionText = slurp(completion());
    ASSERT_FALSE(manual.empty());
    ASSERT_FALSE(completionText.empty());
    // Long options as the manual page writes them (\-\-system\-version), and as whole words.
    const auto roff = [](const std::string& option) {
        std::string out;
        for (char c : option) out += c == '-' ? std::string("\\-") : std::string(1, c);
        return out;
    };
    // A hyphen counts as part of a word, so --system is not found within --system-version. The
    // word goes into the pattern unescaped, which works because option names here consist of
    // lower-case letters and hyphens.
    const auto hasWord = [](const std::string& text, const std::string& word) {
        return std::regex_search(text, std::regex("(^|[^a-z-])" + word + "([^a-z-]|$)"));
    };
    // Starts with the options of the program itself; those of each command are added in the loop.
    std::set<std::string> everywhere = {"--help", "--version"};
    const auto names = commands();
    // With no commands found, the loop below would check nothing and still pass.
    ASSERT_FALSE(names.empty());
    for (const auto& command : names) {
        EXPECT_NE(manual.find("\n.B " + command + "\n"), std::string::npos) << command;
        const auto options = optionsOf(command);
        everywhere.insert(options.begin(), options.end());
    }
    for (const auto& option : everywhere) {
        EXPECT_NE(manual.find(roff(option)), std::string::npos) << option << " is not in the manual page";
        EXPECT_TRUE(hasWord(completionText, option)) << option << " is not in the completion";
    }
}

TEST_F(Installed, CompletionOffersTheProgramsOwnChoices) {
    // The expected widget and control kinds come from the installed program's own output, so new
    // ones need no change here.
    const Outcome catalogue = run({"catalogue", "--json"});
    ASSERT_EQ(catalogue.status, 0) << catalogue.err;
    const auto document = platform::foundation::parseJson(catalogue.out);
    ASSERT_TRUE(document);
    // Relies on the named list being an array whose items each have a string "kind".
    const auto kindsOf = [&](const char* list) {
        std::set<std::string> out;
        for (const auto& item : *document->member(list)->array()) out.insert(*item.member("kind")->string());
        return out;
    };
    std::set<std::string> families, devices;
    for (auto family : platform::widgetkit::allWidgetFamilies) families.emplace(platform::widgetkit::familyName(family));
    for (const auto& device : platform::toolkit::deviceProfiles()) devices.emplace(device.name);

    struct Case {
        std::vector<std::string> words;
        std::set<std::string> offered;
    };
    // The last word is the one being completed: empty asks for everything that fits there, and a
    // beginning such as "--s" narrows the offer. The sets are compared whole, so one choice too
    // many fails just like one missing. The timeline case gives --widget twice, and the second
    // must still be offered every kind.
    const std::vector<Case> cases = {
        {{""}, asSet(commands())},
        {{"--v"}, {"--version"}},
        {{"render", "--widget", ""}, kindsOf("widgets")},
        {{"timeline", "--widget", "Roamlet_Widgets4", "--widget", ""}, kindsOf("widgets")},
        {{"render", "--family", ""}, families},
        {{"render", "--device", ""}, devices},
        {{"render", "--format", ""}, {"png", "svg"}},
        {{"render", "--scale", ""}, {"1", "2", "3"}},
        {{"render", "--appearance", "d"}, {"dark"}},
        {{"timeline", "--request", "s"}, {"snapshot"}},
        {{"press", ""}, kindsOf("controls")},
        {{"render", "--s"}, {"--scale", "--system-version", "--sheet"}},
        {{"inspect", "--"}, optionsOf("inspect")},
    };
    for (const auto& c : cases) {
        std::string typed;
        for (const auto& word : c.words) typed += " " + word;
        SCOPED_TRACE("roamlet-widgets" + typed);
        EXPECT_EQ(completions(c.words), c.offered);
    }
}

}  // namespace
