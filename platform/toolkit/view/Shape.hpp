// Shapes as a view draws, fills or clips with them: the outline is made in the rectangle it is given.
#pragma once

#include "platform/toolkit/view/Geometry.hpp"

namespace platform::toolkit {

enum class CornerStyle { Circular, Continuous };

struct ShapeGeometry {
    enum class Kind { Rectangle, RoundedRectangle, Capsule, Circle, Ellipse };
    Kind kind = Kind::Rectangle;
    Size cornerSize;  ///< RoundedRectangle only
    CornerStyle style = CornerStyle::Circular;
    bool antialiased = true;
    bool operator==(const ShapeGeometry&) const = default;

    static constexpr ShapeGeometry rectangle() { return {}; }
    static constexpr ShapeGeometry roundedRectangle(double cornerRadius, CornerStyle s = CornerStyle::Circular) {
        return {Kind::RoundedRectangle, {cornerRadius, cornerRadius}, s, true};
    }
    static constexpr ShapeGeometry roundedRectangle(Size corner, CornerStyle s = CornerStyle::Circular) {
        return {Kind::RoundedRectangle, corner, s, true};
    }
    static constexpr ShapeGeometry capsule(CornerStyle s = CornerStyle::Circular) { return {Kind::Capsule, {}, s, true}; }
    static constexpr ShapeGeometry circle() { return {Kind::Circle, {}, CornerStyle::Circular, true}; }
    static constexpr ShapeGeometry ellipse() { return {Kind::Ellipse, {}, CornerStyle::Circular, true}; }
};

}  // namespace platform::toolkit
