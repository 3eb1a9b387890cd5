#include <gtest/gtest.h>

#include <cmath>

#include <cstdint>
#include <vector>

#include "platform/toolkit/paint/Blur.hpp"
#include "platform/toolkit/paint/Path.hpp"

using namespace platform::toolkit;
using Verb = PathCommand::Verb;

namespace {

struct ParseCase {
    const char* name;
    const char* data;
    bool valid;
    Point end;      ///< the last point reached (valid cases)
    Rect bounds;    ///< the path's bounds (valid cases)
};

const ParseCase parseCases[] = {
    {"absolute lines", "M1 2 L5 2 L5 6 Z", true, {1, 2}, {1, 2, 4, 4}},
    {"relative with implicit lines after a move", "m1 1 4 0 0 4z", true, {1, 1}, {1, 1, 4, 4}},
    {"horizontal and vertical", "M0 0H10V5h-4v-2", true, {6, 3}, {0, 0, 10, 5}},
    {"packed numbers and signs", "M.5-.5l.5.5-1+1", true, {0, 1}, {0, -0.5, 1, 1.5}},
    {"exponents", "M1e1 0L2E1 1e0", true, {20, 1}, {10, 0, 10, 1}},
    {"smooth cubic reflects its control", "M0 0C0 10 10 10 10 0S20 -10 20 0", true, {20, 0}, {0, -7.5, 20, 15}},
    {"relative smooth cubic", "m0 0c0 10 10 10 10 0s10 -10 10 0", true, {20, 0}, {0, -7.5, 20, 15}},
    {"smooth cubic after a line starts at the current point", "M0 0L10 0S20 10 20 0", true, {20, 0},
     {0, 0, 20, 40.0 / 9}},
    {"quadratic and smooth quadratic", "M0 0Q5 10 10 0T20 0", true, {20, 0}, {0, -5, 20, 10}},
    {"smooth quadratic after a cubic is a straight line", "M0 0C0 10 10 10 10 0T20 0", true, {20, 0},
     {0, 0, 20, 7.5}},
    {"half circle arc", "M0 0A5 5 0 0 1 10 0", true, {10, 0}, {0, -5, 10, 5}},
    {"packed arc flags", "M0 0a5 5 0 0110 0", true, {10, 0}, {0, -5, 10, 5}},
    {"arc radius too small is scaled up", "M0 0A1 1 0 0 0 10 0", true, {10, 0}, {0, 0, 10, 5}},
    {"arc with zero radius is a line", "M0 0A0 5 0 0 1 10 0", true, {10, 0}, {0, 0, 10, 0}},
    {"empty data", "", true, {0, 0}, {}},
    {"numbers before any command", "1 2 L3 4", false, {}, {}},
    {"drawing before a move", "L1 1", false, {}, {}},
    {"missing coordinate", "M1 2 L3", false, {}, {}},
    {"unknown command", "M0 0 X1 1", false, {}, {}},
    {"bad arc flag", "M0 0 A5 5 0 2 1 10 0", false, {}, {}},
    {"not a number", "M0 0 Lx 1", false, {}, {}},
    {"numbers after close", "M0 0 L1 1 Z 3 4", false, {}, {}},
};

Point lastPoint(const Path& path) {
    Point p, start;
    for (const PathCommand& c : path) {
        if (c.verb == Verb::Move) start = p = c.p[0];
        else if (c.verb == Verb::Line) p = c.p[0];
        else if (c.verb == Verb::Cubic) p = c.p[2];
        else p = start;
    }
    return p;
}

void expectRectNear(const Rect& a, const Rect& b, double tolerance) {
    EXPECT_NEAR(a.x, b.x, tolerance);
    EXPECT_NEAR(a.y, b.y, tolerance);
    EXPECT_NEAR(a.width, b.width, tolerance);
    EXPECT_NEAR(a.height, b.height, tolerance);
}

}  // namespace

TEST(SvgPathData, ParsesOrRejects) {
    for (const auto& c : parseCases) {
        SCOPED_TRACE(c.name);
        auto path = parseSvgPath(c.data);
        ASSERT_EQ(path.has_value(), c.valid);
        if (!c.valid) continue;
        EXPECT_NEAR(lastPoint(*path).x, c.end.x, 1e-9);
        EXPECT_NEAR(lastPoint(*path).y, c.end.y, 1e-9);
        // Arcs are cubic approximations: allow a hair's breadth.
        expectRectNear(pathBounds(*path), c.bounds, 0.01);
    }
}

TEST(ShapePath, EveryShapeFillsItsRectangle) {
    const Rect r{10, 20, 100, 46};
    const struct {
        const char* name;
        ShapeGeometry shape;
        Rect bounds;
    } cases[] = {
        {"rectangle", ShapeGeometry::rectangle(), r},
        {"circular corners", ShapeGeometry::roundedRectangle(12), r},
        {"continuous corners", ShapeGeometry::roundedRectangle(12, CornerStyle::Continuous), r},
        {"continuous corners larger than the box can hold", ShapeGeometry::roundedRectangle(80, CornerStyle::Continuous), r},
        {"capsule", ShapeGeometry::capsule(), r},
        {"circle: the largest centred square's", ShapeGeometry::circle(), {37, 20, 46, 46}},
        {"ellipse", ShapeGeometry::ellipse(), r},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        expectRectNear(pathBounds(shapePath(r, c.shape)), c.bounds, 1e-9);
    }
}

TEST(ShapePath, ContinuousCornersStartFurtherOutAndCutDeeperThanCircularOnes) {
    const Rect r{0, 0, 100, 100};
    const Path continuous = shapePath(r, ShapeGeometry::roundedRectangle(12, CornerStyle::Continuous));
    const Path circular = shapePath(r, ShapeGeometry::roundedRectangle(12, CornerStyle::Circular));
    // The top edge ends where the top-right corner starts to bend.
    ASSERT_EQ(continuous[1].verb, Verb::Line);
    EXPECT_NEAR(continuous[1].p[0].x, 100 - 12 * continuousCornerExtent, 1e-9);
    EXPECT_NEAR(circular[1].p[0].x, 100 - 12, 1e-9);
    // The second joint of the curve, (0.07491, 0.63149) radii from the corner.
    ASSERT_EQ(continuous[3].verb, Verb::Cubic);
    const Point mid = continuous[3].p[2];
    EXPECT_NEAR(mid.x, 100 - 0.07491 * 12, 1e-9);
    EXPECT_NEAR(mid.y, 0.63149 * 12, 1e-9);
}

TEST(ShapePath, DegenerateRectanglesGiveFiniteOutlines) {
    for (const Rect r : {Rect{0, 0, 0, 0}, Rect{5, 5, -10, 20}, Rect{0, 0, 1, 200}}) {
        for (const auto shape : {ShapeGeometry::roundedRectangle(12, CornerStyle::Continuous), ShapeGeometry::capsule(),
                                 ShapeGeometry::circle()}) {
            for (const PathCommand& c : shapePath(r, shape))
                for (const Point& p : c.p) EXPECT_TRUE(std::isfinite(p.x) && std::isfinite(p.y));
        }
    }
}

TEST(GaussianBlur, SpreadsLikeAGaussianOfTheGivenSigma) {
    // A vertical line blurred: across it, the profile's standard deviation is sigma and its mass
    // is kept (read in the middle row, far from the top and bottom edges).
    for (const double sigma : {1.5, 6.0, 36.0}) {
        SCOPED_TRACE(sigma);
        const int width = 400, height = 400, mid = 200;
        // Five pixels wide, so rounding to bytes does not eat the tails.
        std::vector<std::uint8_t> wide(width * height, 0);
        for (int y = 0; y < height; ++y)
            for (int x = mid - 2; x <= mid + 2; ++x) wide[y * width + x] = 255;
        gaussianBlurAlpha(wide.data(), width, height, width, sigma);
        double mass = 0, mean = 0, var = 0;
        const std::uint8_t* row = wide.data() + mid * width;
        for (int x = 0; x < width; ++x) mass += row[x];
        for (int x = 0; x < width; ++x) mean += x * row[x] / mass;
        for (int x = 0; x < width; ++x) var += (x - mean) * (x - mean) * row[x] / mass;
        EXPECT_NEAR(mass, 5 * 255, 5 * 255 * 0.05);
        EXPECT_NEAR(mean, mid, 0.5);
        // A 5-pixel box adds (5^2 - 1) / 12 = 2 to the variance.
        EXPECT_NEAR(std::sqrt(var - 2), sigma, sigma * 0.1 + 0.3);
    }
}

TEST(GaussianBlur, TinyOrInvalidSigmaLeavesPixelsAlone) {
    for (const double sigma : {0.0, 0.3, -4.0, std::nan("")}) {
        std::vector<std::uint8_t> pixels = {0, 255, 0, 255};
        gaussianBlurAlpha(pixels.data(), 2, 2, 2, sigma);
        EXPECT_EQ(pixels, (std::vector<std::uint8_t>{0, 255, 0, 255}));
    }
}
