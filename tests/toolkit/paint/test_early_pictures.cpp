// Pictures found before a drawing is painted: the sizes found are those the painting decodes
// at, so that pictures decoded early are found ready.
#include <gtest/gtest.h>

#include <tuple>

#include "platform/toolkit/paint/CairoCanvas.hpp"
#include "platform/toolkit/paint/EarlyPictures.hpp"
#include "tests/toolkit/paint/JpegFixture.hpp"

using namespace platform::toolkit;
using platform::imaging::Image;

namespace {

TEST(EarlyPictures, FoundAtTheSizesThePaintingDecodes) {
    for (const double scale : {1.0, 2.0, 3.0}) {
        SCOPED_TRACE(scale);
        // Each card its own picture: a picture keeps the pixels of the size last made.
        const auto upright = Image::fromData(paint_fixtures::photoJpeg(800, 600));
        const auto turned = Image::fromData(paint_fixtures::photoJpeg(640, 480));
        const auto nested = Image::fromData(paint_fixtures::photoJpeg(500, 520));
        ASSERT_TRUE(upright && turned && nested);
        DisplayList list;
        list.size = {300, 260};
        list.commands.push_back(DrawImage{{10.25, 12.5, 101.3, 75.9}, *upright});
        list.commands.push_back(BeginGroup{std::nullopt, Rotation{-7, {150, 60}}, 1, std::nullopt});
        list.commands.push_back(DrawImage{{110, 20, 120.5, 90.25}, *turned});
        list.commands.push_back(BeginGroup{std::nullopt, Rotation{12.5, {80, 180}}, 0.8, std::nullopt});
        list.commands.push_back(DrawImage{{30, 140, 97.7, 101.1}, *nested});
        list.commands.push_back(EndGroup{});
        list.commands.push_back(EndGroup{});
        list.commands.push_back(DrawImage{{0, 0, 0, 10}, *upright});  // draws nothing

        const auto found = picturesDrawn(list, scale);
        ASSERT_EQ(found.size(), 3u);
        for (const auto& request : found) EXPECT_FALSE(request.image.hasPixels(request.width, request.height));

        CanvasOptions options;
        options.scale = static_cast<int>(scale);
        const auto painted = defaultCanvas().renderPixels(list, options);
        ASSERT_EQ(painted.status, RenderStatus::Rendered) << painted.message;
        for (const auto& request : found) {
            EXPECT_TRUE(request.image.hasPixels(request.width, request.height))
                << request.width << "x" << request.height;
        }
    }
}

TEST(EarlyPictures, EstimatedTextWrapsAndStopsLikeText) {
    const EstimatedTextMeasurer measurer;
    TextRun run;
    run.text = "twenty characters ok";  // 20 characters, 5 points each at size 10
    run.font.size = 10;
    const double line = SystemFontMetrics::lineHeight * 10;
    const struct {
        std::optional<double> width, height;
        std::optional<int> limit;
        int lines;
        double wide;
    } cases[] = {
        {std::nullopt, std::nullopt, std::nullopt, 1, 100},
        {40, std::nullopt, std::nullopt, 3, 40},
        {40, std::nullopt, 2, 2, 40},
        {40, line * 1.5, std::nullopt, 1, 40},
        {0, std::nullopt, std::nullopt, 1, 100},  // narrower than a character: as if unwrapped
    };
    for (const auto& c : cases) {
        run.lineLimit = c.limit;
        const auto m = measurer.measure(run, c.width, c.height);
        EXPECT_EQ(m.lines, c.lines);
        EXPECT_DOUBLE_EQ(m.size.width, c.wide);
        EXPECT_DOUBLE_EQ(m.size.height, c.lines * line);
    }
    run.lineLimit.reset();
    run.text = "two\nlines, é";
    EXPECT_EQ(measurer.measure(run, std::nullopt, std::nullopt).lines, 2);
    EXPECT_DOUBLE_EQ(measurer.measure(run, std::nullopt, std::nullopt).size.width, 8 * 5);
}

}  // namespace
