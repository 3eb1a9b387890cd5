// Runs the built roamlet-widgets on a fixture container and checks what it prints.
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "platform/foundation/Json.hpp"
#include "tests/widgets/Fixtures.hpp"

namespace {

using platform::foundation::JsonValue;

struct Run {
    int status = -1;
    std::string out, err;
};

std::string quoted(const std::string& text) {
    std::string out = "'";
    for (char c : text) out += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return out + "'";
}

std::string slurp(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream buffer;
    buffer << in.rdbuf();
    return buffer.str();
}

Run run(const std::vector<std::string>& args) {
    fixtures::TempFolder scratch;
    std::string command = quoted(ROAMLET_WIDGETS_EXE);
    for (const auto& arg : args) command += " " + quoted(arg);
    command += " >" + quoted((scratch.path() / "out").string()) + " 2>" + quoted((scratch.path() / "err").string());
    const int raw = std::system(command.c_str());
    return {WIFEXITED(raw) ? WEXITSTATUS(raw) : -1, slurp(scratch.path() / "out"), slurp(scratch.path() / "err")};
}

JsonValue parsed(const Run& result) {
    auto json = platform::foundation::parseJson(result.out);
    if (!json) ADD_FAILURE() << "not JSON: " << result.out;
    return json.value_or(JsonValue{});
}

std::vector<std::string> keys(const JsonValue& object) {
    std::vector<std::string> names;
    if (object.object()) for (const auto& member : *object.object()) names.push_back(member.first);
    return names;
}

TEST(Executable, CatalogueJson) {
    const Run result = run({"catalogue", "--json"});
    ASSERT_EQ(result.status, 0) << result.err;
    const JsonValue doc = parsed(result);
    EXPECT_EQ(keys(doc), (std::vector<std::string>{"systemVersion", "widgets", "controls"}));
    ASSERT_TRUE(doc.member("widgets") && doc.member("widgets")->array());
    ASSERT_EQ(doc.member("widgets")->array()->size(), 5u);
    EXPECT_EQ(keys(doc.member("widgets")->array()->front()),
              (std::vector<std::string>{"kind", "displayName", "description", "families", "contentMarginsDisabled"}));
    ASSERT_EQ(doc.member("controls")->array()->size(), 3u);
    EXPECT_EQ(keys(doc.member("controls")->array()->front()),
              (std::vector<std::string>{"kind", "displayName", "description", "label", "symbol", "intent"}));

    const JsonValue before18 = parsed(run({"catalogue", "--json", "--system-version", "17.4"}));
    EXPECT_EQ(*before18.member("systemVersion")->string(), "17.4");
    EXPECT_TRUE(before18.member("controls")->array()->empty());
    EXPECT_EQ(before18.member("widgets")->array()->size(), 5u);
}

// Two rounds in one process: the second has no container and keeps what the first stored.
TEST(Executable, TimelineJsonOverTwoRounds) {
    fixtures::TempFolder container;
    container.write({{"data1.txt", "Travels"}, {"data2.txt", fixtures::jsonList({"Peru", "Chile"})},
                     {"data13.txt", fixtures::jsonList({"Ohio"})}});
    const std::string absent = (container.path() / "absent").string();
    const Run result = run({"timeline", "--json", "--container", container.path().string(), "--container", absent});
    ASSERT_EQ(result.status, 0) << result.err;
    const JsonValue doc = parsed(result);
    ASSERT_TRUE(doc.member("rounds") && doc.member("rounds")->array());
    const auto& rounds = *doc.member("rounds")->array();
    ASSERT_EQ(rounds.size(), 2u);
    EXPECT_EQ(*rounds[1].member("container")->string(), absent);
    for (const JsonValue& round : rounds) {
        EXPECT_EQ(keys(round), (std::vector<std::string>{"container", "startedAt", "widgets"}));
        const auto& widgets = *round.member("widgets")->array();
        ASSERT_EQ(widgets.size(), 5u);
        EXPECT_EQ(*widgets[0].member("kind")->string(), "Roamlet_Widgets3");
        for (const JsonValue& widget : widgets) {
            EXPECT_EQ(keys(widget), (std::vector<std::string>{"kind", "entries", "reloadAfter", "state"}));
            const auto& entries = *widget.member("entries")->array();
            ASSERT_EQ(entries.size(), 1u);
            EXPECT_EQ(keys(entries[0]).front(), "date");
            EXPECT_EQ(*entries[0].member("date")->string(), *widget.member("reloadAfter")->string());
        }
        const JsonValue& highlights = widgets[4];
        EXPECT_EQ(*highlights.member("state")->member("countriesListText")->string(), "Chile, and Peru");
        EXPECT_EQ(*highlights.member("entries")->array()->front().member("title")->string(), "Travels");
        EXPECT_EQ(*widgets[1].member("state")->member("usMapStatesText")->string(), "1 state");
    }
}

TEST(Executable, PlaceholderHasNoReloadDate) {
    const Run result = run({"timeline", "--json", "--request", "placeholder", "--widget", "Roamlet_Widgets2"});
    ASSERT_EQ(result.status, 0) << result.err;
    const auto& widgets = *parsed(result).member("rounds")->array()->front().member("widgets")->array();
    ASSERT_EQ(widgets.size(), 1u);
    EXPECT_TRUE(widgets[0].member("reloadAfter")->isNull());
    EXPECT_EQ(*widgets[0].member("entries")->array()->front().member("currentCountry")->string(), "spain");
}

TEST(Executable, PressPostsTheIntentsNames) {
    const Run result = run({"press", "com.pemo.Roamlet.newMemory", "--json"});
    ASSERT_EQ(result.status, 0) << result.err;
    EXPECT_EQ(platform::foundation::writeJson(parsed(result)),
              R"({"control":"com.pemo.Roamlet.newMemory","intent":"NewMemoryIntent","title":"Create New Memory",)"
              R"("opensApp":true,"posted":["goTo1","createMemory","scrollAfterCreateMemory"]})");
}

TEST(Executable, InspectJsonListsEveryFile) {
    fixtures::TempFolder container;
    container.write("data1.txt", "Travels");
    const Run result = run({"inspect", "--json", "--container", container.path().string()});
    ASSERT_EQ(result.status, 0) << result.err;
    const JsonValue doc = parsed(result);
    ASSERT_TRUE(doc.member("files") && doc.member("files")->array());
    EXPECT_EQ(doc.member("files")->array()->size(), 14u);
}

TEST(Executable, BadArgumentsFailWithAMessage) {
    const std::vector<std::vector<std::string>> cases = {
        {},
        {"nonsense"},
        {"press", "com.pemo.Roamlet.unknown"},
        {"press", "com.pemo.Roamlet.latest", "--system-version", "17.4"},
        {"press"},
        {"catalogue", "--system-version", "eighteen"},
        {"timeline", "--request", "everything"},
        {"timeline", "--widget", "Roamlet_Widgets9"},
        {"timeline", "--container"},
    };
    for (const auto& args : cases) {
        std::string line;
        for (const auto& arg : args) line += arg + " ";
        SCOPED_TRACE(line);
        const Run result = run(args);
        EXPECT_NE(result.status, 0);
        EXPECT_FALSE(result.err.empty());
    }
}

}  // namespace
