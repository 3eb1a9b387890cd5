#include "tests/render/RenderRun.hpp"

#include <gtest/gtest.h>

#include <sys/wait.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <sstream>

#include "platform/foundation/Json.hpp"

namespace render_tests {

namespace {

namespace fs = std::filesystem;
using platform::foundation::JsonValue;

const fs::path sampleContainer =
    fs::path(ROAMLET_SOURCE_DIR) / "examples/container/group.com.pemo.Roamlet.wormhole";

std::string quoted(const std::string& text) {
    std::string out = "'";
    for (char c : text) out += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return out + "'";
}

}  // namespace

std::string slurp(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

Outcome runIn(const fs::path& folder, const fs::path& program, const std::vector<std::string>& args) {
    std::string command = "cd " + quoted(folder.string()) + " && ROAMLET_APP_GROUPS=/nonexistent " + quoted(program.string());
    for (const auto& arg : args) command += " " + quoted(arg);
    command += " >stdout.txt 2>stderr.txt";
    const int raw = std::system(command.c_str());
    return {WIFEXITED(raw) ? WEXITSTATUS(raw) : -1, slurp(folder / "stdout.txt"), slurp(folder / "stderr.txt")};
}

fs::path makeFixtureContainer(const fs::path& folder) {
    const fs::path container = folder / "container";
    fs::create_directories(container);
    for (const auto& file : fs::directory_iterator(sampleContainer)) fs::copy_file(file.path(), container / file.path().filename());
    const auto pairs = platform::foundation::parseJson(slurp(sampleContainer / "data4.txt"));
    const auto flags = platform::foundation::parseJson(slurp(sampleContainer / "data6.txt"));
    if (!pairs || !pairs->array() || !flags || !flags->array()) {
        ADD_FAILURE() << "the sample data4.txt and data6.txt are not lists";
        return container;
    }
    std::size_t pick = 0;
    while (pick + 1 < std::min(pairs->array()->size(), flags->array()->size())) {
        const JsonValue* key = (*pairs->array())[pick].member("key");
        if (key && key->string() && *key->string() == "United Kingdom") break;
        ++pick;
    }
    using platform::foundation::JsonArray;
    using platform::foundation::writeJson;
    std::ofstream(container / "data4.txt", std::ios::binary | std::ios::trunc)
        << writeJson(JsonValue{JsonArray{(*pairs->array())[pick]}});
    std::ofstream(container / "data6.txt", std::ios::binary | std::ios::trunc)
        << writeJson(JsonValue{JsonArray{(*flags->array())[pick]}});
    return container;
}

const std::vector<std::string>& everyPictureAt1x() {
    static const std::vector<std::string> pictures = {
        "Roamlet_Widgets3-systemLarge@1x.png",          "Roamlet_Widgets5-systemLarge@1x.png",
        "Roamlet_Widgets4-systemSmall@1x.png",          "Roamlet_Widgets4-systemMedium@1x.png",
        "Roamlet_Widgets4-systemLarge@1x.png",          "Roamlet_Widgets2-systemSmall@1x.png",
        "Roamlet_Widgets-systemSmall@1x.png",           "Roamlet_Widgets-systemMedium@1x.png",
        "Roamlet_Widgets-systemLarge@1x.png",           "Roamlet_Widgets-accessoryRectangular@1x.png",
        "Roamlet_Widgets-accessoryInline@1x.png",       "Roamlet_Widgets-accessoryCircular@1x.png",
    };
    return pictures;
}

}  // namespace render_tests
