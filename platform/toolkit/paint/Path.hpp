// Outlines as plain values: absolute move, line and cubic commands, made from shapes or SVG path
// data and replayed by the canvas.
#pragma once

#include <optional>
#include <string_view>
#include <vector>

#include "platform/toolkit/view/Geometry.hpp"
#include "platform/toolkit/view/Shape.hpp"

namespace platform::toolkit {

struct PathCommand {
    enum class Verb { Move, Line, Cubic, Close };
    Verb verb = Verb::Move;
    Point p[3];  ///< Move/Line: p[0]; Cubic: controls p[0], p[1], end p[2]
    bool operator==(const PathCommand&) const = default;
};

using Path = std::vector<PathCommand>;

/// Distance from a corner at which a continuous ("squircle") corner of radius 1 starts to bend.
inline constexpr double continuousCornerExtent = 1.52866;

/// The outline of `shape` in `rect`. Rounded corners are clamped to what the rectangle can hold;
/// continuous corners ease in and out of the straight edges, circular ones are quarter circles.
Path shapePath(const Rect& rect, const ShapeGeometry& shape);

/// Parses SVG path data (M L H V C S Q T A Z, absolute and relative, implicit repeats) into
/// absolute commands; quadratic curves and arcs become cubics. Nothing when the data is malformed.
std::optional<Path> parseSvgPath(std::string_view data);

/// The smallest rectangle holding every point the path passes through (curve extrema included,
/// control points that the curve does not reach excluded). An empty path gives an empty rectangle.
Rect pathBounds(const Path& path);

/// The smallest rectangle holding both.
Rect unite(const Rect& a, const Rect& b);
/// `r` with `by` more on every side.
Rect grow(const Rect& r, double by);

}  // namespace platform::toolkit
