#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>

#include "platform/toolkit/paint/CairoCanvas.hpp"
#include "platform/toolkit/paint/SymbolSet.hpp"

using namespace platform::toolkit;
using platform::imaging::PixelBuffer;

namespace {

ResolvedFont font(double size, FontWeight weight = FontWeight::Regular) {
    return {size, weight, FontDesign::Default, FontWidth::Standard, 0};
}

int alphaAt(const PixelBuffer& p, int x, int y) {
    std::uint32_t v;
    std::memcpy(&v, &p.data[static_cast<std::size_t>(y) * p.stride + static_cast<std::size_t>(x) * 4], 4);
    return int(v >> 24);
}

struct Ink {
    int outside = 0;  ///< pixels with ink that the frame does not reach
    int inside = 0;   ///< pixels with ink in the frame
    double left = 1e9, top = 1e9, right = -1e9, bottom = -1e9;  ///< inked pixels' extent, in points
};

// Draws one symbol in `frame` on a clear canvas and looks where its ink went.
Ink inkOf(const CairoCanvas& canvas, const std::string& name, const ResolvedFont& f, const Rect& frame) {
    constexpr int scale = 3;
    DisplayList list;
    list.size = {frame.x + frame.width + 4, frame.y + frame.height + 4};
    list.commands.push_back(DrawSymbol{frame, name, f, Color::white()});
    CanvasOptions o;
    o.scale = scale;
    const auto r = canvas.renderPixels(list, o);
    EXPECT_EQ(r.status, RenderStatus::Rendered) << r.message;
    Ink ink;
    for (int y = 0; y < r.pixels.height; ++y) {
        for (int x = 0; x < r.pixels.width; ++x) {
            if (alphaAt(r.pixels, x, y) == 0) continue;
            // The pixel's square, in points: ink may only be where that square meets the frame.
            const double x0 = double(x) / scale, y0 = double(y) / scale, x1 = x0 + 1.0 / scale, y1 = y0 + 1.0 / scale;
            const bool meets = x1 > frame.x && x0 < frame.x + frame.width && y1 > frame.y && y0 < frame.y + frame.height;
            ++(meets ? ink.inside : ink.outside);
            ink.left = std::min(ink.left, x0), ink.top = std::min(ink.top, y0);
            ink.right = std::max(ink.right, x1), ink.bottom = std::max(ink.bottom, y1);
        }
    }
    return ink;
}

SymbolSet parsed(const char* json) {
    auto p = SymbolSet::parse(json);
    EXPECT_EQ(p.status, SymbolSetStatus::Loaded) << p.message;
    return std::move(p.set);
}

}  // namespace

// Every symbol of the set (those the widgets, the controls and the sheet use), at the sizes they
// use and at the extreme weights: in its natural frame and in frames squeezed either way, drawn
// whole and inside the frame.
TEST(SymbolDrawing, EverySymbolStaysInsideItsFrame) {
    const SymbolSet& set = SymbolSet::builtIn();
    for (const std::string& name : set.names()) {
        for (const double size : {10.0, 20.0, 28.0}) {
            for (const FontWeight weight : {FontWeight::UltraLight, FontWeight::Regular, FontWeight::Black}) {
                const ResolvedFont f = font(size, weight);
                const Size natural = set.measure(name, f);
                const struct {
                    const char* kind;
                    Rect frame;
                } frames[] = {
                    {"natural", {1.37, 2.21, natural.width, natural.height}},
                    {"narrow", {1.37, 2.21, natural.width * 0.6, natural.height}},
                    {"short", {1.37, 2.21, natural.width, natural.height * 0.6}},
                };
                for (const auto& [kind, frame] : frames) {
                    SCOPED_TRACE(name + " at " + std::to_string(int(size)) + " pt, weight " +
                                 std::to_string(int(weight)) + ", " + kind + " frame");
                    const Ink ink = inkOf(defaultCanvas(), name, f, frame);
                    EXPECT_EQ(ink.outside, 0);
                    EXPECT_GT(ink.inside, 0);
                }
            }
        }
        // In its natural frame the ink reaches the bearings: the frame is the image, not more.
        const ResolvedFont f = font(20);
        const Size natural = set.measure(name, f);
        const Ink ink = inkOf(defaultCanvas(), name, f, {2, 2, natural.width, natural.height});
        const double side = SymbolSet::sideBearingEm * 20, topBottom = SymbolSet::topBottomPaddingEm * 20;
        SCOPED_TRACE(name);
        EXPECT_NEAR(ink.left, 2 + side, 0.4);
        EXPECT_NEAR(ink.right, 2 + natural.width - side, 0.4);
        EXPECT_NEAR(ink.top, 2 + topBottom, 0.4);
        EXPECT_NEAR(ink.bottom, 2 + natural.height - topBottom, 0.4);
    }
}

// A symbol's image is its ink at the weight drawn plus the glyph's bearings, in the font's em.
TEST(SymbolDrawing, ImageIsTheInkAtItsWeightWithBearings) {
    const SymbolSet set = parsed(R"({"symbols": {
        "square": {"layers": [{"d": "M2 2h20v20h-20z", "paint": "fill"}]},
        "bar": {"layers": [{"d": "M2 12h20", "paint": "stroke"}]}}})");
    const double em = 17;
    // 20 units of filled ink with its side bearings make the 1.18 em of a square symbol.
    const Size square = set.measure("square", font(em));
    EXPECT_NEAR(square.width, 1.18 * em, 1e-9);
    EXPECT_NEAR(square.height, (1.18 - 2 * SymbolSet::sideBearingEm + 2 * SymbolSet::topBottomPaddingEm) * em, 1e-9);
    // A stroke counts with its width at that weight, so a heavier bar stands taller.
    const double unit = em / SymbolSet::gridUnitsPerEm;
    const struct {
        FontWeight weight;
        double strokeUnits;
    } cases[] = {{FontWeight::UltraLight, SymbolSet::strokeWidth(FontWeight::UltraLight)},
                 {FontWeight::Regular, 2},
                 {FontWeight::Black, SymbolSet::strokeWidth(FontWeight::Black)}};
    for (const auto& c : cases) {
        SCOPED_TRACE(int(c.weight));
        const Size bar = set.measure("bar", font(em, c.weight));
        EXPECT_NEAR(bar.height, c.strokeUnits * unit + 2 * SymbolSet::topBottomPaddingEm * em, 1e-9);
        EXPECT_NEAR(bar.width, (20 + c.strokeUnits) * unit + 2 * SymbolSet::sideBearingEm * em, 1e-9);
    }
}

// A cut takes its line out of the symbol's own ink and leaves what lies beneath the symbol.
TEST(SymbolDrawing, CutsShowWhatLiesBeneath) {
    const SymbolSet set = parsed(R"({"symbols": {"slotted": {"layers": [
        {"d": "M2 2h20v20h-20z", "paint": "fill"},
        {"d": "M0 12h24", "paint": "cut", "width": 4}]}}})");
    const CairoCanvas canvas(defaultTextMeasurer(), ColorCatalog::builtIn(), set);
    DisplayList list;
    list.size = {40, 40};
    list.commands.push_back(FillShape{{0, 0, 40, 40}, ShapeGeometry::rectangle(), Color::rgb(1, 0, 0, 1)});
    const Size s = set.measure("slotted", font(30));
    const Rect frame{(40 - s.width) / 2, (40 - s.height) / 2, s.width, s.height};
    list.commands.push_back(DrawSymbol{frame, "slotted", font(30), Color::rgb(0, 0, 1, 1)});
    CanvasOptions o;
    o.scale = 2;
    const auto r = canvas.renderPixels(list, o);
    ASSERT_EQ(r.status, RenderStatus::Rendered) << r.message;
    const auto rgb = [&](double px, double py) {
        std::uint32_t v;
        std::memcpy(&v, &r.pixels.data[static_cast<std::size_t>(py * 2) * r.pixels.stride + static_cast<std::size_t>(px * 2) * 4], 4);
        return v & 0xffffffu;
    };
    EXPECT_EQ(rgb(20, 20), 0xff0000u);                   // the cut, across the middle: the background
    EXPECT_EQ(rgb(20, frame.y + s.height * 0.25), 0x0000ffu);  // the square above it
    EXPECT_EQ(rgb(20, frame.y + s.height * 0.75), 0x0000ffu);  // and below it
    // Heavier weights narrow the cut, lighter ones widen it.
    EXPECT_LT(SymbolSet::cutWidth(4, FontWeight::Black), 4);
    EXPECT_GT(SymbolSet::cutWidth(4, FontWeight::Light), 4);
    EXPECT_DOUBLE_EQ(SymbolSet::cutWidth(4, FontWeight::Regular), 4);
}

// A layer's transform places its path: here mirrored top to bottom and moved.
TEST(SymbolDrawing, TransformsMoveTheirLayerOnly) {
    const SymbolSet set = parsed(R"({"symbols": {"pair": {"layers": [
        {"d": "M2 2h4v4h-4z", "paint": "fill"},
        {"d": "M2 2h4v4h-4z", "paint": "fill", "transform": [1, 0, 0, -1, 10, 24]}]}}})");
    const Symbol* pair = set.find("pair");
    ASSERT_NE(pair, nullptr);
    EXPECT_DOUBLE_EQ(pair->bounds.x, 2);
    EXPECT_DOUBLE_EQ(pair->bounds.y, 2);
    EXPECT_DOUBLE_EQ(pair->bounds.width, 14);   // the copy stands at x 12 to 16
    EXPECT_DOUBLE_EQ(pair->bounds.height, 20);  // and y 18 to 22
}
