// Runs `roamlet-widgets render` as a user would and checks the pictures, links.json and messages.
#include <gtest/gtest.h>

#include <stdlib.h>

#include <algorithm>
#include <filesystem>
#include <memory>
#include <set>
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
    EXPECT_NE(slurp(scratch.path() / "out/Roamlet_Widgets3-systemLarge@1x.svg").find("<svg"), std::string::npos);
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

}  // namespace
