// Widget pictures against the goldens in tests/golden/widgets, as the painting tests compare theirs.
#pragma once

#include <string>

#include "tests/toolkit/paint/Golden.hpp"

namespace render_tests {

using paint_fixtures::GoldenResult;

/// Compares `png` with tests/golden/widgets/<name>. On a mismatch writes <name>.new.png and
/// <name>.diff.png under the build tree; with UPDATE_GOLDEN=1 writes the golden instead.
GoldenResult compareWithWidgetGolden(const std::string& name, const std::string& png);

}  // namespace render_tests
