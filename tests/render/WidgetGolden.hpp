// Widget pictures against the goldens in tests/golden/widgets, with the painting tests' tolerances.
#pragma once

#include <string>

namespace render_tests {

struct GoldenResult {
    bool matches = false;
    std::string message;  ///< what differed, and where the new and diff pictures were written
};

/// Compares `png` with tests/golden/widgets/<name>. On a mismatch writes <name>.new.png and
/// <name>.diff.png under the build tree; with UPDATE_GOLDEN=1 writes the golden instead.
GoldenResult compareWithWidgetGolden(const std::string& name, const std::string& png);

}  // namespace render_tests
