// Runs the built roamlet-widgets on a fixture container and checks what it prints.
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "platform/foundation/Json.hpp"
#include "platform/foundation/Utf8.hpp"
#include "tests/widgets/Fixtures.hpp"

namespace {

using fixtures::at;
using platform::foundation::JsonValue;

struct Outcome {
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

/// Runs the program; `appGroups` becomes $ROAMLET_APP_GROUPS, where the container is looked up.
Outcome run(const std::vector<std::string>& args, const std::string& appGroups = "/nonexistent") {
    fixtures::TempFolder scratch;
    std::string command = "ROAMLET_APP_GROUPS=" + quoted(appGroups) + " " + quoted(ROAMLET_WIDGETS_EXE);
    for (const auto& arg : args) command += " " + quoted(arg);
    command += " >" + quoted((scratch.path() / "out").string()) + " 2>" + quoted((scratch.path() / "err").string());
    const int raw = std::system(command.c_str());
    return {WIFEXITED(raw) ? WEXITSTATUS(raw) : -1, slurp(scratch.path() / "out"), slurp(scratch.path() / "err")};
}

JsonValue parsed(const Outcome& result) {
    auto json = platform::foundation::parseJson(result.out);
    if (!json) ADD_FAILURE() << "not JSON: " << result.out;
    return json.value_or(JsonValue{});
}

std::vector<std::string> keys(const JsonValue& object) {
    std::vector<std::string> names;
    if (object.object()) for (const auto& member : *object.object()) names.push_back(member.first);
    return names;
}

std::string text(const JsonValue& value) { return platform::foundation::writeJson(value); }

std::size_t count(const JsonValue& value) { return value.array() ? value.array()->size() : 0; }

TEST(Executable, CatalogueJson) {
    const Outcome result = run({"catalogue", "--json"});
    ASSERT_EQ(result.status, 0) << result.err;
    const JsonValue doc = parsed(result);
    EXPECT_EQ(keys(doc), (std::vector<std::string>{"systemVersion", "widgets", "controls"}));
    EXPECT_EQ(text(at(doc, {"systemVersion"})), R"("18.0")");
    EXPECT_EQ(count(at(doc, {"widgets"})), 5u);
    EXPECT_EQ(keys(at(doc, {"widgets", 0})),
              (std::vector<std::string>{"kind", "displayName", "description", "families", "contentMarginsDisabled"}));
    EXPECT_EQ(count(at(doc, {"controls"})), 3u);
    EXPECT_EQ(keys(at(doc, {"controls", 0})),
              (std::vector<std::string>{"kind", "displayName", "description", "label", "symbol", "intent"}));

    const JsonValue before18 = parsed(run({"catalogue", "--json", "--system-version", "17.4"}));
    EXPECT_EQ(text(at(before18, {"systemVersion"})), R"("17.4")");
    EXPECT_EQ(text(at(before18, {"controls"})), "[]");
    EXPECT_EQ(count(at(before18, {"widgets"})), 5u);
}

// Two rounds in one process: the second has no container and keeps what the first stored.
TEST(Executable, TimelineJsonOverTwoRounds) {
    fixtures::TempFolder container;
    container.write({{"data1.txt", "Travels"}, {"data2.txt", fixtures::jsonList({"Peru", "Chile"})},
                     {"data13.txt", fixtures::jsonList({"Ohio"})}});
    const std::string absent = (container.path() / "absent").string();
    const Outcome result = run({"timeline", "--json", "--container", container.path().string(), "--container", absent});
    ASSERT_EQ(result.status, 0) << result.err;
    const JsonValue doc = parsed(result);
    ASSERT_EQ(count(at(doc, {"rounds"})), 2u);
    EXPECT_EQ(text(at(doc, {"rounds", 1, "container"})), text(platform::foundation::jsonString(absent)));
    for (std::size_t r = 0; r < 2; ++r) {
        SCOPED_TRACE(r);
        const JsonValue& round = at(doc, {"rounds", r});
        EXPECT_EQ(keys(round), (std::vector<std::string>{"container", "startedAt", "widgets"}));
        ASSERT_EQ(count(at(round, {"widgets"})), 5u);
        EXPECT_EQ(text(at(round, {"widgets", 0, "kind"})), R"("Roamlet_Widgets3")");
        for (std::size_t w = 0; w < 5; ++w) {
            const JsonValue& widget = at(round, {"widgets", w});
            EXPECT_EQ(keys(widget), (std::vector<std::string>{"kind", "entries", "reloadAfter", "state"}));
            EXPECT_EQ(count(at(widget, {"entries"})), 1u);
            EXPECT_EQ(keys(at(widget, {"entries", 0})).front(), "date");
            EXPECT_EQ(text(at(widget, {"entries", 0, "date"})), text(at(widget, {"reloadAfter"})));
        }
        EXPECT_EQ(text(at(round, {"widgets", 4, "state", "countriesListText"})), R"("Chile, and Peru")");
        EXPECT_EQ(text(at(round, {"widgets", 4, "entries", 0, "title"})), R"("Travels")");
        EXPECT_EQ(text(at(round, {"widgets", 1, "state", "usMapStatesText"})), R"("1 state")");
    }
}

TEST(Executable, PlaceholderHasNoReloadDate) {
    const Outcome result = run({"timeline", "--json", "--request", "placeholder", "--widget", "Roamlet_Widgets2"});
    ASSERT_EQ(result.status, 0) << result.err;
    const JsonValue doc = parsed(result);
    EXPECT_EQ(count(at(doc, {"rounds", 0, "widgets"})), 1u);
    EXPECT_EQ(text(at(doc, {"rounds", 0, "widgets", 0, "reloadAfter"})), "null");
    EXPECT_EQ(text(at(doc, {"rounds", 0, "widgets", 0, "entries", 0, "currentCountry"})), R"("spain")");
}

TEST(Executable, PressPostsTheIntentsNames) {
    const Outcome result = run({"press", "com.pemo.Roamlet.newMemory", "--json"});
    ASSERT_EQ(result.status, 0) << result.err;
    EXPECT_EQ(text(parsed(result)),
              R"({"control":"com.pemo.Roamlet.newMemory","intent":"NewMemoryIntent","title":"Create New Memory",)"
              R"("opensApp":true,"posted":["goTo1","createMemory","scrollAfterCreateMemory"]})");
}

TEST(Executable, InspectJsonListsEveryFile) {
    fixtures::TempFolder container;
    container.write("data1.txt", "Travels");
    const Outcome result = run({"inspect", "--json", "--container", container.path().string()});
    ASSERT_EQ(result.status, 0) << result.err;
    const JsonValue doc = parsed(result);
    EXPECT_EQ(count(at(doc, {"files"})), 14u);
    EXPECT_EQ(text(at(doc, {"files", 0, "value"})), R"("Travels")");
}

// A folder's name may be any bytes: whatever reaches a --json document is written as valid
// UTF-8, with U+FFFD for what is not.
TEST(Executable, JsonStaysValidForAContainerPathThatIsNotUtf8) {
    fixtures::TempFolder groups;
    const std::string name = "group.com.pemo.Roamlet.wormhole";
    const std::filesystem::path latin1 = groups.path() / "caf\xE9 \xFF";
    std::filesystem::create_directories(latin1 / name);
    std::ofstream(latin1 / name / "data1.txt") << "Tr\xE8s loin";  // not UTF-8: the empty title
    const std::string container = (latin1 / name).string();

    for (const auto& [args, base] : std::vector<std::pair<std::vector<std::string>, std::string>>{
             {{"inspect", "--json", "--container", container}, "/nonexistent"},
             {{"timeline", "--json", "--container", container}, "/nonexistent"},
             {{"timeline", "--json"}, latin1.string()},
         }) {
        SCOPED_TRACE(args.front() + (args.size() > 2 ? " with --container" : " with the looked-up container"));
        const Outcome result = run(args, base);
        ASSERT_EQ(result.status, 0) << result.err;
        EXPECT_TRUE(platform::foundation::isValidUtf8(result.out));
        EXPECT_TRUE(platform::foundation::parseJson(result.out).has_value()) << result.out;
    }
    const JsonValue inspected = parsed(run({"inspect", "--json", "--container", container}));
    EXPECT_EQ(text(at(inspected, {"container"})),
              "\"" + (groups.path() / "caf\uFFFD \uFFFD" / name).string() + "\"");
    EXPECT_EQ(text(at(inspected, {"files", 0, "value"})), R"("")");
}

// Nothing is read until a widget is asked for its timeline: listing the bundle stays silent
// even when the container holds a file that does not decode.
TEST(Executable, OnlyTimelineRequestsReadTheContainer) {
    fixtures::TempFolder groups;
    std::filesystem::create_directory(groups.path() / "group.com.pemo.Roamlet.wormhole");
    groups.write("group.com.pemo.Roamlet.wormhole/data2.txt", "{");
    const std::string base = groups.path().string();

    for (const std::vector<std::string>& args : {std::vector<std::string>{"catalogue", "--json"},
                                                 {"timeline", "--json", "--request", "snapshot"},
                                                 {"press", "com.pemo.Roamlet.latest", "--json"}}) {
        SCOPED_TRACE(args.front());
        const Outcome quiet = run(args, base);
        EXPECT_EQ(quiet.status, 0);
        EXPECT_EQ(quiet.err.find("error decoding data"), std::string::npos) << quiet.err;
    }
    // Three widgets read data2.txt, each on its own.
    const Outcome reading = run({"timeline", "--json"}, base);
    EXPECT_EQ(reading.status, 0);
    std::size_t lines = 0;
    for (auto pos = reading.err.find("error decoding data"); pos != std::string::npos;
         pos = reading.err.find("error decoding data", pos + 1)) {
        ++lines;
    }
    EXPECT_EQ(lines, 3u) << reading.err;
}

// Usage errors, whichever parser catches them: status 2, one line saying what was wrong, and
// nothing on standard output.
TEST(Executable, BadCommandLinesFailWithOneLineAndStatus2) {
    struct Case {
        std::vector<std::string> args;
        std::string names;  ///< what the line must mention
    };
    const std::vector<Case> cases = {
        {{}, "no command given"},
        {{"nonsense"}, "unknown command \"nonsense\""},
        {{"--nonsense"}, "--nonsense"},
        {{"press", "com.pemo.Roamlet.unknown"}, "com.pemo.Roamlet.unknown"},
        {{"press", "com.pemo.Roamlet.latest", "--system-version", "17.4"}, "17.4"},
        {{"press"}, "kind"},
        {{"catalogue", "--system-version", "eighteen"}, "eighteen"},
        {{"catalogue", "--jsn"}, "--jsn"},
        {{"timeline", "--request", "everything"}, "everything"},
        {{"timeline", "--widget", "Roamlet_Widgets9"}, "Roamlet_Widgets9"},
        {{"timeline", "--container"}, "--container"},
        {{"render", "--scale", "4"}, "--scale"},
        {{"render", "--family", "huge"}, "huge"},
        {{"inspect", "extra"}, "extra"},
    };
    for (const auto& c : cases) {
        std::string line;
        for (const auto& arg : c.args) line += arg + " ";
        SCOPED_TRACE(line);
        const Outcome result = run(c.args);
        EXPECT_EQ(result.status, 2);
        EXPECT_TRUE(result.out.empty());
        EXPECT_EQ(std::count(result.err.begin(), result.err.end(), '\n'), 1) << result.err;
        EXPECT_NE(result.err.find(c.names), std::string::npos) << result.err;
    }
}

}  // namespace
