#include "tests/render/WidgetGolden.hpp"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "platform/toolkit/paint/PngFile.hpp"
#include "tests/toolkit/paint/Golden.hpp"

namespace render_tests {

namespace {

namespace fs = std::filesystem;

std::string readFile(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

void writeFile(const fs::path& path, const std::string& bytes) {
    fs::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary) << bytes;
}

}  // namespace

GoldenResult compareWithWidgetGolden(const std::string& name, const std::string& png) {
    const fs::path golden = fs::path(ROAMLET_WIDGET_GOLDEN_DIR) / name;
    const fs::path stem = fs::path(ROAMLET_WIDGET_GOLDEN_OUTPUT_DIR) / fs::path(name).stem();
    GoldenResult result;
    if (const char* update = std::getenv("UPDATE_GOLDEN"); update && std::string(update) == "1") {
        writeFile(golden, png);
        result.matches = true;
        return result;
    }
    const auto actual = platform::toolkit::decodePng(png);
    if (!actual) {
        result.message = name + ": the command wrote no PNG";
        return result;
    }
    const auto expected = platform::toolkit::decodePng(readFile(golden));
    platform::imaging::PixelBuffer diff;
    if (!expected) {
        result.message = name + ": no golden at " + golden.string() + " (run with UPDATE_GOLDEN=1 to make it)";
    } else {
        const double share = paint_fixtures::differingShare(*actual, *expected, paint_fixtures::goldenChannelTolerance, &diff);
        if (share <= paint_fixtures::goldenDifferingShare) {
            result.matches = true;
            return result;
        }
        std::ostringstream m;
        m << name << ": " << share * 100 << " % of pixels differ by more than " << paint_fixtures::goldenChannelTolerance
          << "/255 (sizes " << actual->width << "x" << actual->height << " and " << expected->width << "x"
          << expected->height << ")";
        result.message = m.str();
        if (share < 1.0) writeFile(stem.string() + ".diff.png", platform::toolkit::encodePng(diff));
    }
    writeFile(stem.string() + ".new.png", png);
    result.message += "; wrote " + stem.string() + ".new.png";
    return result;
}

}  // namespace render_tests
