// What the first text of a process costs: the fonts' set-up, then the first measurement in each
// design (which loads its faces and sorts the fallbacks), then the same again. Run it as a fresh
// process; it prints milliseconds.
#include <chrono>
#include <cstdio>

#include "platform/toolkit/paint/CairoCanvas.hpp"

using namespace platform::toolkit;

int main() {
    using clock = std::chrono::steady_clock;
    auto last = clock::now();
    const auto lap = [&last](const char* what) {
        const auto now = clock::now();
        std::printf("%-28s %7.2f ms\n", what, std::chrono::duration<double, std::milli>(now - last).count());
        last = now;
    };
    const PangoTextMeasurer& measurer = defaultTextMeasurer();
    lap("measurer made");
    const auto measure = [&measurer](FontDesign design, double size, const char* text) {
        measurer.measure({text, {size, FontWeight::Semibold, design, FontWidth::Standard, 0}, TextAlignment::Leading,
                          std::nullopt},
                         200, std::nullopt);
    };
    measure(FontDesign::Default, 15, "Trips");
    lap("first text (Text)");
    measure(FontDesign::Default, 28, "Memories");
    lap("first display text");
    measure(FontDesign::Rounded, 15, "Countries");
    lap("first rounded text");
    measure(FontDesign::Default, 15, "Tokyo \u6771\u4eac \u2708\ufe0f");
    lap("fallback scripts, emoji");
    measure(FontDesign::Default, 15, "Lisbon");
    lap("another text");
    return 0;
}
