// The lock-screen rectangular picture of Travel Highlights, laid out from the widget's own view:
// its globe symbol beside a line of 20-point text sits inside the widget, not above its top edge.
#include <gtest/gtest.h>

#include <cstring>

#include "platform/toolkit/layout/Layout.hpp"
#include "platform/toolkit/paint/CairoCanvas.hpp"
#include "widgets/highlights/Views.hpp"

using namespace platform::toolkit;

namespace {

widgets::HighlightsState sampleState() {
    widgets::HighlightsState state;
    state.visitedCountries = std::vector<std::string>(14, "Peru");
    state.continentsCountText = "4 continents";
    state.countriesCountText = "14 countries";
    return state;
}

int alphaAt(const platform::imaging::PixelBuffer& p, int x, int y) {
    std::uint32_t v;
    std::memcpy(&v, &p.data[static_cast<std::size_t>(y) * p.stride + static_cast<std::size_t>(x) * 4], 4);
    return int(v >> 24);
}

}  // namespace

TEST(LockScreenRectangular, GlobeSitsInsideTheTopEdge) {
    const struct {
        const char* name;
        widgets::HighlightsState state;
    } states[] = {{"sample", sampleState()}, {"before the first load", {}}};
    const Size size = defaultDevice().size(WidgetFamily::accessoryRectangular);
    for (const auto& s : states) {
        for (const int scale : {1, 2, 3}) {
            SCOPED_TRACE(std::string(s.name) + " at " + std::to_string(scale) + "x");
            const View view = widgets::highlightsRectangularLayout(s.state);
            LayoutOptions layout;
            layout.displayScale = scale;
            layout.showsContainerBackground = false;

            // The symbol is the first thing in the first row: its frame starts inside the widget.
            bool found = false;
            for (const NodeFrame& node : layoutFrames(view, size, defaultTextMeasurer(), layout)) {
                if (node.path != "/0/0/0/0") continue;
                found = true;
                EXPECT_GE(node.content.y, 0);
                EXPECT_GE(node.content.x, 0);
            }
            EXPECT_TRUE(found);

            CanvasOptions paint;
            paint.family = WidgetFamily::accessoryRectangular;
            paint.scale = scale;
            const auto r = defaultCanvas().renderPixels(layoutAndRender(view, size, defaultTextMeasurer(), layout), paint);
            ASSERT_EQ(r.status, RenderStatus::Rendered) << r.message;
            int inkedInTopRow = 0, inked = 0;
            for (int x = 0; x < r.pixels.width; ++x) inkedInTopRow += alphaAt(r.pixels, x, 0) > 0;
            for (int y = 0; y < r.pixels.height; ++y)
                for (int x = 0; x < r.pixels.width; ++x) inked += alphaAt(r.pixels, x, y) > 0;
            EXPECT_EQ(inkedInTopRow, 0);
            EXPECT_GT(inked, 0);
        }
    }
}
