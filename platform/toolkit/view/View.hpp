// The view tree: plain values, primitives in a variant, children in vectors, modifiers in the order
// applied (innermost first), built with free functions and fluent modifier calls on rvalues.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "platform/imaging/Image.hpp"
#include "platform/toolkit/view/Font.hpp"
#include "platform/toolkit/view/Geometry.hpp"
#include "platform/toolkit/view/Shape.hpp"
#include "platform/toolkit/view/Style.hpp"
#include "platform/toolkit/view/Text.hpp"

namespace platform::toolkit {

struct View;

// ---------------------------------------------------------------------------------------------
// Primitives

enum class Axis { Horizontal, Vertical, Depth };

/// HStack, VStack and ZStack. A horizontal stack aligns by `alignment.vertical`, a vertical one
/// by `alignment.horizontal`, a depth stack by both. No spacing: the default gaps between kinds.
struct Stack {
    Axis axis = Axis::Vertical;
    Alignment alignment;
    std::optional<double> spacing;
    std::vector<View> children;
};

/// Takes the room left along its stack's axis. No minimum length: the default spacing.
struct Spacer {
    std::optional<double> minLength;
};

struct Text {
    std::variant<LocalizedStringKey, Verbatim> content;
    /// The string shown: a key with its arguments put in, or the verbatim string.
    std::string shown() const;
};

/// A title with a system symbol in front of it.
struct Label {
    LocalizedStringKey title;
    std::string systemImage;
};

struct SymbolName {
    std::string name;
};

/// A system symbol (sized by the font) or a decoded picture (sized by its pixels until resizable).
struct Image {
    std::variant<SymbolName, imaging::Image> source;
    bool resizable = false;
};

/// A tappable area that opens `destination`; laid out exactly as its one label.
struct Link {
    std::string destination;
    std::vector<View> label;  ///< exactly one view
};

/// A value within bounds, drawn by the gauge style of the environment. The label lists hold no
/// view or one.
struct Gauge {
    double value = 0;
    double lowerBound = 0;
    double upperBound = 1;
    std::vector<View> label;
    std::vector<View> currentValueLabel;
    std::vector<View> minimumValueLabel;
    std::vector<View> maximumValueLabel;
};

/// A shape filling whatever it is proposed, painted with `fill` or else the foreground style.
struct Shape {
    ShapeGeometry geometry;
    std::optional<Paint> fill;
};

/// A colour or a gradient used as a view: fills whatever it is proposed.
struct Fill {
    Paint paint;
};

using Primitive = std::variant<Stack, Spacer, Text, Label, Image, Link, Gauge, Shape, Fill>;

// ---------------------------------------------------------------------------------------------
// Modifiers

/// Insets on every edge; any of them may be negative.
struct Padding {
    EdgeInsets insets;
};

/// `frame(width:height:alignment:)`: the set dimensions are the box's whatever the child takes.
struct FixedFrame {
    std::optional<double> width{};
    std::optional<double> height{};
    Alignment alignment{};
};

/// `frame(minWidth:idealWidth:maxWidth:minHeight:idealHeight:maxHeight:alignment:)`.
struct FlexibleFrame {
    std::optional<double> minWidth{}, idealWidth{}, maxWidth{};
    std::optional<double> minHeight{}, idealHeight{}, maxHeight{};
    Alignment alignment{};

    /// The common `frame(maxWidth: .infinity, alignment:)`.
    static FlexibleFrame infiniteWidth(Alignment a) { return {{}, {}, infinity, {}, {}, {}, a}; }
};

enum class ContentMode { Fit, Fill };

/// No ratio: the child's own ideal width over height.
struct AspectRatio {
    std::optional<double> ratio;
    ContentMode mode = ContentMode::Fit;
};

/// Clips the view's drawing (its backgrounds included) to the shape made in its bounds.
struct ClipShape {
    ShapeGeometry shape;
};

/// Turns the drawing about `anchor` of the view's bounds; no effect on layout.
struct RotationEffect {
    Angle angle;
    UnitPoint anchor = UnitPoint::center();
};

struct ShadowEffect {
    Color color = Color::rgb(0, 0, 0, 0.33);
    double radius = 0;
    double x = 0, y = 0;
};

/// Drawn behind the view and sized to it: a paint, or a view proposed the view's size.
struct Background {
    std::variant<Paint, std::vector<View>> content;  ///< a view is held as a list of one
    Alignment alignment;
    bool ignoresSafeAreaEdges = true;
};

enum class ContainerPlacement { Widget };

/// Fills the whole container behind everything; takes no part in layout.
struct ContainerBackground {
    Paint paint;
    ContainerPlacement placement = ContainerPlacement::Widget;
};

/// Fades the view; at 0 it keeps its room and draws nothing.
struct Opacity {
    double value = 1;
};

struct LayoutPriority {
    double value = 0;
};

/// The URL opened by a tap anywhere on the container.
struct WidgetUrl {
    std::string url;
};

/// A name that finds the view among the laid-out frames; no effect on layout or drawing.
struct AccessibilityIdentifier {
    std::string identifier;
};

enum class GaugeStyle { Automatic, AccessoryCircular };

// Environment values: they pass down to every view inside, and the nearest one wins.
struct SetFont { Font font; };
struct SetFontWeight { FontWeight weight = FontWeight::Regular; };
struct SetFontDesign { FontDesign design = FontDesign::Default; };
struct SetFontWidth { FontWidth width = FontWidth::Standard; };
struct SetForeground { Paint paint; };
struct SetLineLimit { std::optional<int> limit; };
struct SetTextAlignment { TextAlignment alignment = TextAlignment::Leading; };
struct SetTint { Paint paint; };
struct SetGaugeStyle { GaugeStyle style = GaugeStyle::Automatic; };

using Modifier = std::variant<Padding, FixedFrame, FlexibleFrame, AspectRatio, ClipShape, RotationEffect,
                              ShadowEffect, Background, ContainerBackground, Opacity, LayoutPriority, WidgetUrl,
                              AccessibilityIdentifier, SetFont, SetFontWeight, SetFontDesign, SetFontWidth, SetForeground, SetLineLimit,
                              SetTextAlignment, SetTint, SetGaugeStyle>;

/// Edges for `padding(edges, length)`; combine with `|`.
enum class Edges : unsigned {
    Top = 1,
    Leading = 2,
    Bottom = 4,
    Trailing = 8,
    Horizontal = Leading | Trailing,
    Vertical = Top | Bottom,
    All = Top | Leading | Bottom | Trailing,
};
constexpr Edges operator|(Edges a, Edges b) { return Edges(unsigned(a) | unsigned(b)); }
constexpr bool contains(Edges set, Edges edge) { return (unsigned(set) & unsigned(edge)) == unsigned(edge); }

/// The platform's default padding, in points.
inline constexpr double defaultPadding = 16;

// ---------------------------------------------------------------------------------------------
// The view

struct View {
    Primitive primitive;
    std::vector<Modifier> modifiers;  ///< innermost first

    /// Appends one modifier; every named modifier below is this with its value.
    View modifier(Modifier m) &&;

    View padding(double length = defaultPadding) &&;
    View padding(Edges edges, double length = defaultPadding) &&;
    View padding(EdgeInsets insets) &&;
    View frame(std::optional<double> width, std::optional<double> height, Alignment alignment = {}) &&;
    View frame(FixedFrame frame) &&;
    View frame(FlexibleFrame frame) &&;
    View aspectRatio(std::optional<double> ratio, ContentMode mode) &&;
    View clipShape(ShapeGeometry shape, bool antialiased = true) &&;
    View clipped(bool antialiased = true) &&;
    View rotationEffect(Angle angle, UnitPoint anchor = UnitPoint::center()) &&;
    View shadow(Color color, double radius, double x = 0, double y = 0) &&;
    View shadow(double radius, double x = 0, double y = 0) &&;
    View background(Paint paint, bool ignoresSafeAreaEdges = true) &&;
    View background(View content, Alignment alignment = {}) &&;
    View containerBackground(Paint paint, ContainerPlacement placement = ContainerPlacement::Widget) &&;
    View opacity(double value) &&;
    View layoutPriority(double value) &&;
    View widgetURL(std::string url) &&;
    View accessibilityIdentifier(std::string identifier) &&;

    View font(Font font) &&;
    View fontWeight(FontWeight weight) &&;
    View fontDesign(FontDesign design) &&;
    View fontWidth(FontWidth width) &&;
    View foregroundColor(Color color) &&;
    View foregroundStyle(Paint paint) &&;
    View lineLimit(std::optional<int> limit) &&;
    View multilineTextAlignment(TextAlignment alignment) &&;
    View tint(Paint paint) &&;
    View gaugeStyle(GaugeStyle style) &&;

    /// Lets an image take any size it is proposed. Only for an image, before its modifiers.
    View resizable() &&;
};

// ---------------------------------------------------------------------------------------------
// Builders

View vstack(std::vector<View> children, HorizontalAlignment alignment = HorizontalAlignment::Center,
            std::optional<double> spacing = std::nullopt);
View hstack(std::vector<View> children, VerticalAlignment alignment = VerticalAlignment::Center,
            std::optional<double> spacing = std::nullopt);
View zstack(std::vector<View> children, Alignment alignment = {});
View spacer(std::optional<double> minLength = std::nullopt);

View text(LocalizedStringKey key);
View text(Verbatim string);
View label(LocalizedStringKey title, std::string systemImage);

View image(imaging::Image picture);
View systemImage(std::string name);

View link(std::string destination, View label);

/// `labels`: the current value, minimum and maximum labels, each optional.
struct GaugeLabels {
    std::vector<View> currentValue;
    std::vector<View> minimumValue;
    std::vector<View> maximumValue;
};
View gauge(double value, double lowerBound, double upperBound, View label, GaugeLabels labels = {});

View shape(ShapeGeometry geometry);
View rectangle();
View roundedRectangle(double cornerRadius, CornerStyle style = CornerStyle::Circular);
View roundedRectangle(Size cornerSize, CornerStyle style = CornerStyle::Circular);
View capsule(CornerStyle style = CornerStyle::Circular);
View circle();

View color(Color c);
View gradient(LinearGradient g);

/// The tree, one node per line, children indented by two spaces; each line shows the node, then its
/// modifiers in the order applied, with every text as it is shown.
std::string describe(const View& view);

}  // namespace platform::toolkit
