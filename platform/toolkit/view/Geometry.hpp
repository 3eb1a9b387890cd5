// Points, sizes, rectangles, insets and alignments, in points with y growing downwards.
#pragma once

#include <cmath>
#include <limits>

namespace platform::toolkit {

inline constexpr double infinity = std::numeric_limits<double>::infinity();

struct Point {
    double x = 0, y = 0;
    constexpr bool operator==(const Point&) const = default;
};

struct Size {
    double width = 0, height = 0;
    constexpr bool operator==(const Size&) const = default;
};

struct Rect {
    double x = 0, y = 0, width = 0, height = 0;
    constexpr Point origin() const { return {x, y}; }
    constexpr Size size() const { return {width, height}; }
    constexpr Point center() const { return {x + width / 2, y + height / 2}; }
    constexpr bool contains(Point p) const { return p.x >= x && p.y >= y && p.x < x + width && p.y < y + height; }
    constexpr bool operator==(const Rect&) const = default;
};

struct EdgeInsets {
    double top = 0, leading = 0, bottom = 0, trailing = 0;
    constexpr bool operator==(const EdgeInsets&) const = default;
};

/// A point in a rectangle's unit square: (0, 0) top leading, (1, 1) bottom trailing.
struct UnitPoint {
    double x = 0.5, y = 0.5;
    static constexpr UnitPoint top() { return {0.5, 0}; }
    static constexpr UnitPoint bottom() { return {0.5, 1}; }
    static constexpr UnitPoint leading() { return {0, 0.5}; }
    static constexpr UnitPoint trailing() { return {1, 0.5}; }
    static constexpr UnitPoint center() { return {0.5, 0.5}; }
    constexpr bool operator==(const UnitPoint&) const = default;
};

/// An angle, kept in degrees; positive turns clockwise on screen.
struct Angle {
    double degrees = 0;
    static constexpr Angle fromDegrees(double d) { return {d}; }
    static constexpr Angle fromRadians(double r) { return {r * 180.0 / 3.14159265358979323846}; }
    constexpr double radians() const { return degrees * 3.14159265358979323846 / 180.0; }
    constexpr bool operator==(const Angle&) const = default;
};

enum class HorizontalAlignment { Leading, Center, Trailing };
enum class VerticalAlignment { Top, Center, Bottom, FirstTextBaseline, LastTextBaseline };

struct Alignment {
    HorizontalAlignment horizontal = HorizontalAlignment::Center;
    VerticalAlignment vertical = VerticalAlignment::Center;
    static constexpr Alignment center() { return {}; }
    static constexpr Alignment leading() { return {HorizontalAlignment::Leading, VerticalAlignment::Center}; }
    static constexpr Alignment trailing() { return {HorizontalAlignment::Trailing, VerticalAlignment::Center}; }
    static constexpr Alignment top() { return {HorizontalAlignment::Center, VerticalAlignment::Top}; }
    static constexpr Alignment bottom() { return {HorizontalAlignment::Center, VerticalAlignment::Bottom}; }
    static constexpr Alignment topLeading() { return {HorizontalAlignment::Leading, VerticalAlignment::Top}; }
    static constexpr Alignment topTrailing() { return {HorizontalAlignment::Trailing, VerticalAlignment::Top}; }
    static constexpr Alignment bottomLeading() { return {HorizontalAlignment::Leading, VerticalAlignment::Bottom}; }
    static constexpr Alignment bottomTrailing() { return {HorizontalAlignment::Trailing, VerticalAlignment::Bottom}; }
    constexpr bool operator==(const Alignment&) const = default;
};

}  // namespace platform::toolkit
