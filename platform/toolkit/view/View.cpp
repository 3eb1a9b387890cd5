#include "platform/toolkit/view/View.hpp"

#include <cassert>

namespace platform::toolkit {

std::string Text::shown() const {
    if (const auto* key = std::get_if<LocalizedStringKey>(&content)) return key->resolved();
    return std::get<Verbatim>(content).text;
}

View View::modifier(Modifier m) && {
    modifiers.push_back(std::move(m));
    return std::move(*this);
}

View View::padding(double length) && { return std::move(*this).padding(EdgeInsets{length, length, length, length}); }

View View::padding(Edges edges, double length) && {
    EdgeInsets insets;
    if (contains(edges, Edges::Top)) insets.top = length;
    if (contains(edges, Edges::Leading)) insets.leading = length;
    if (contains(edges, Edges::Bottom)) insets.bottom = length;
    if (contains(edges, Edges::Trailing)) insets.trailing = length;
    return std::move(*this).padding(insets);
}

View View::padding(EdgeInsets insets) && { return std::move(*this).modifier(Padding{insets}); }

View View::frame(std::optional<double> width, std::optional<double> height, Alignment alignment) && {
    return std::move(*this).modifier(FixedFrame{width, height, alignment});
}
View View::frame(FixedFrame f) && { return std::move(*this).modifier(f); }
View View::frame(FlexibleFrame f) && { return std::move(*this).modifier(f); }

View View::aspectRatio(std::optional<double> ratio, ContentMode mode) && {
    return std::move(*this).modifier(AspectRatio{ratio, mode});
}

View View::clipShape(ShapeGeometry s, bool antialiased) && {
    s.antialiased = antialiased;
    return std::move(*this).modifier(ClipShape{s});
}

View View::clipped(bool antialiased) && { return std::move(*this).clipShape(ShapeGeometry::rectangle(), antialiased); }

View View::rotationEffect(Angle angle, UnitPoint anchor) && {
    return std::move(*this).modifier(RotationEffect{angle, anchor});
}

View View::shadow(Color c, double radius, double x, double y) && {
    return std::move(*this).modifier(ShadowEffect{std::move(c), radius, x, y});
}
View View::shadow(double radius, double x, double y) && {
    return std::move(*this).modifier(ShadowEffect{Color::rgb(0, 0, 0, 0.33), radius, x, y});
}

View View::background(Paint paint, bool ignoresSafeAreaEdges) && {
    return std::move(*this).modifier(Background{std::move(paint), Alignment{}, ignoresSafeAreaEdges});
}

View View::background(View content, Alignment alignment) && {
    std::vector<View> one;
    one.push_back(std::move(content));
    return std::move(*this).modifier(Background{std::move(one), alignment, true});
}

View View::containerBackground(Paint paint, ContainerPlacement placement) && {
    return std::move(*this).modifier(ContainerBackground{std::move(paint), placement});
}

View View::opacity(double value) && { return std::move(*this).modifier(Opacity{value}); }
View View::layoutPriority(double value) && { return std::move(*this).modifier(LayoutPriority{value}); }
View View::widgetURL(std::string url) && { return std::move(*this).modifier(WidgetUrl{std::move(url)}); }
View View::accessibilityIdentifier(std::string identifier) && {
    return std::move(*this).modifier(AccessibilityIdentifier{std::move(identifier)});
}

View View::font(Font f) && { return std::move(*this).modifier(SetFont{std::move(f)}); }
View View::fontWeight(FontWeight w) && { return std::move(*this).modifier(SetFontWeight{w}); }
View View::fontDesign(FontDesign d) && { return std::move(*this).modifier(SetFontDesign{d}); }
View View::fontWidth(FontWidth w) && { return std::move(*this).modifier(SetFontWidth{w}); }
View View::foregroundColor(Color c) && { return std::move(*this).modifier(SetForeground{std::move(c)}); }
View View::foregroundStyle(Paint p) && { return std::move(*this).modifier(SetForeground{std::move(p)}); }
View View::lineLimit(std::optional<int> limit) && { return std::move(*this).modifier(SetLineLimit{limit}); }
View View::multilineTextAlignment(TextAlignment a) && { return std::move(*this).modifier(SetTextAlignment{a}); }
View View::tint(Paint p) && { return std::move(*this).modifier(SetTint{std::move(p)}); }
View View::gaugeStyle(GaugeStyle s) && { return std::move(*this).modifier(SetGaugeStyle{s}); }

View View::resizable() && {
    auto* img = std::get_if<Image>(&primitive);
    assert(img && modifiers.empty() && "resizable() applies to an image before its modifiers");
    if (img) img->resizable = true;
    return std::move(*this);
}

namespace {

View make(Primitive p) { return View{std::move(p), {}}; }

std::vector<View> one(View v) {
    std::vector<View> list;
    list.push_back(std::move(v));
    return list;
}

}  // namespace

View vstack(std::vector<View> children, HorizontalAlignment alignment, std::optional<double> spacing) {
    return make(Stack{Axis::Vertical, Alignment{alignment, VerticalAlignment::Center}, spacing, std::move(children)});
}

View hstack(std::vector<View> children, VerticalAlignment alignment, std::optional<double> spacing) {
    return make(Stack{Axis::Horizontal, Alignment{HorizontalAlignment::Center, alignment}, spacing, std::move(children)});
}

View zstack(std::vector<View> children, Alignment alignment) {
    return make(Stack{Axis::Depth, alignment, std::nullopt, std::move(children)});
}

View spacer(std::optional<double> minLength) { return make(Spacer{minLength}); }

View text(LocalizedStringKey key) { return make(Text{std::move(key)}); }
View text(Verbatim string) { return make(Text{std::move(string)}); }
View label(LocalizedStringKey title, std::string systemImageName) {
    return make(Label{std::move(title), std::move(systemImageName)});
}

View image(imaging::Image picture) { return make(Image{std::move(picture), false}); }
View systemImage(std::string name) { return make(Image{SymbolName{std::move(name)}, false}); }

View link(std::string destination, View labelView) { return make(Link{std::move(destination), one(std::move(labelView))}); }

View gauge(double value, double lowerBound, double upperBound, View labelView, GaugeLabels labels) {
    return make(Gauge{value, lowerBound, upperBound, one(std::move(labelView)), std::move(labels.currentValue),
                      std::move(labels.minimumValue), std::move(labels.maximumValue)});
}

View shape(ShapeGeometry geometry) { return make(Shape{geometry, std::nullopt}); }
View rectangle() { return shape(ShapeGeometry::rectangle()); }
View roundedRectangle(double cornerRadius, CornerStyle style) {
    return shape(ShapeGeometry::roundedRectangle(cornerRadius, style));
}
View roundedRectangle(Size cornerSize, CornerStyle style) { return shape(ShapeGeometry::roundedRectangle(cornerSize, style)); }
View capsule(CornerStyle style) { return shape(ShapeGeometry::capsule(style)); }
View circle() { return shape(ShapeGeometry::circle()); }

View color(Color c) { return make(Fill{std::move(c)}); }
View gradient(LinearGradient g) { return make(Fill{std::move(g)}); }

}  // namespace platform::toolkit
