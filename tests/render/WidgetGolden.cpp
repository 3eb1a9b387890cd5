#include "tests/render/WidgetGolden.hpp"

#include <filesystem>

namespace render_tests {

GoldenResult compareWithWidgetGolden(const std::string& name, const std::string& png) {
    return paint_fixtures::compareWithGoldenFile(
        std::filesystem::path(ROAMLET_WIDGET_GOLDEN_DIR) / name,
        std::filesystem::path(ROAMLET_WIDGET_GOLDEN_OUTPUT_DIR) / std::filesystem::path(name).stem(), png);
}

}  // namespace render_tests
