// What layout hands to a painter: drawing commands in painting order, in points, plus the links.
#pragma once

#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "platform/imaging/Image.hpp"
#include "platform/toolkit/layout/TextMeasurer.hpp"
#include "platform/toolkit/view/Shape.hpp"
#include "platform/toolkit/view/Style.hpp"

namespace platform::toolkit {

struct FillShape {
    Rect rect;
    ShapeGeometry shape;
    Paint paint;
};

/// A stroked circular arc (gauges): angles in degrees, 0 at 12 o'clock, clockwise.
struct StrokeArc {
    Point center;
    double radius = 0;
    double lineWidth = 1;
    double startDegrees = 0;
    double endDegrees = 360;
    bool roundCaps = true;
    Paint paint;
};

struct DrawText {
    Rect rect;  ///< the text's own box; lines are aligned inside it by the run's alignment
    TextRun run;
    Paint paint;
};

struct DrawImage {
    Rect rect;  ///< the image is scaled to fill exactly this rectangle
    imaging::Image image;
};

struct DrawSymbol {
    Rect rect;
    std::string name;
    ResolvedFont font;
    Paint paint;
};

struct Shadow {
    Color color = Color::rgb(0, 0, 0, 0.33);
    double radius = 0;
    double x = 0, y = 0;
};

struct Rotation {
    double degrees = 0;  ///< positive turns clockwise on screen
    Point anchor;        ///< absolute, in points
};

/// Opens a group: its content is clipped, turned, faded and shadowed as one.
/// Effects apply in this order to the content: clip, rotation, opacity, shadow.
struct BeginGroup {
    std::optional<std::pair<Rect, ShapeGeometry>> clip;
    std::optional<Rotation> rotation;
    double opacity = 1;
    std::optional<Shadow> shadow;
};
struct EndGroup {};

using DisplayCommand = std::variant<FillShape, StrokeArc, DrawText, DrawImage, DrawSymbol, BeginGroup, EndGroup>;

struct LinkArea {
    std::string url;
    Rect rect;  ///< in points from the canvas's top left
};

struct DisplayList {
    Size size;
    std::vector<DisplayCommand> commands;
    std::vector<LinkArea> links;
};

}  // namespace platform::toolkit
