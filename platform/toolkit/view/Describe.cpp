// describe(view): a readable dump of a view tree, for tests and debugging.
#include <cstdio>
#include <string>

#include "platform/toolkit/view/View.hpp"

namespace platform::toolkit {
namespace {

template <class... F>
struct Overloaded : F... {
    using F::operator()...;
};
template <class... F>
Overloaded(F...) -> Overloaded<F...>;

std::string num(double v) {
    if (v == infinity) return "infinity";
    if (v == -infinity) return "-infinity";
    char buffer[32];
    std::snprintf(buffer, sizeof buffer, "%.10g", v);
    return buffer;
}

std::string quoted(const std::string& s) { return "\"" + s + "\""; }

const char* name(HorizontalAlignment a) {
    switch (a) {
        case HorizontalAlignment::Leading: return "leading";
        case HorizontalAlignment::Center: return "center";
        case HorizontalAlignment::Trailing: return "trailing";
    }
    return "?";
}

const char* name(VerticalAlignment a) {
    switch (a) {
        case VerticalAlignment::Top: return "top";
        case VerticalAlignment::Center: return "center";
        case VerticalAlignment::Bottom: return "bottom";
        case VerticalAlignment::FirstTextBaseline: return "firstTextBaseline";
        case VerticalAlignment::LastTextBaseline: return "lastTextBaseline";
    }
    return "?";
}

std::string name(Alignment a) {
    if (a.horizontal == HorizontalAlignment::Center && a.vertical == VerticalAlignment::Center) return "center";
    if (a.horizontal == HorizontalAlignment::Center) return name(a.vertical);
    if (a.vertical == VerticalAlignment::Center) return name(a.horizontal);
    std::string v = name(a.vertical);
    std::string h = name(a.horizontal);
    h[0] = char(h[0] - 'a' + 'A');
    return v + h;
}

const char* name(TextStyle s) {
    switch (s) {
        case TextStyle::LargeTitle: return "largeTitle";
        case TextStyle::Title: return "title";
        case TextStyle::Title2: return "title2";
        case TextStyle::Title3: return "title3";
        case TextStyle::Headline: return "headline";
        case TextStyle::Body: return "body";
        case TextStyle::Callout: return "callout";
        case TextStyle::Subheadline: return "subheadline";
        case TextStyle::Footnote: return "footnote";
        case TextStyle::Caption: return "caption";
        case TextStyle::Caption2: return "caption2";
    }
    return "?";
}

const char* name(FontWeight w) {
    switch (w) {
        case FontWeight::UltraLight: return "ultraLight";
        case FontWeight::Thin: return "thin";
        case FontWeight::Light: return "light";
        case FontWeight::Regular: return "regular";
        case FontWeight::Medium: return "medium";
        case FontWeight::Semibold: return "semibold";
        case FontWeight::Bold: return "bold";
        case FontWeight::Heavy: return "heavy";
        case FontWeight::Black: return "black";
    }
    return "?";
}

const char* name(FontDesign d) {
    switch (d) {
        case FontDesign::Default: return "default";
        case FontDesign::Rounded: return "rounded";
        case FontDesign::Serif: return "serif";
        case FontDesign::Monospaced: return "monospaced";
    }
    return "?";
}

const char* name(FontWidth w) {
    switch (w) {
        case FontWidth::Standard: return "standard";
        case FontWidth::Condensed: return "condensed";
        case FontWidth::Compressed: return "compressed";
        case FontWidth::Expanded: return "expanded";
    }
    return "?";
}

const char* name(TextAlignment a) {
    switch (a) {
        case TextAlignment::Leading: return "leading";
        case TextAlignment::Center: return "center";
        case TextAlignment::Trailing: return "trailing";
    }
    return "?";
}

std::string describeColor(const Color& c) {
    std::string s = std::visit(Overloaded{
                                   [](const Rgba& v) {
                                       return "Color(rgba: " + num(v.red) + " " + num(v.green) + " " + num(v.blue) +
                                              " " + num(v.alpha) + ")";
                                   },
                                   [](const std::string& n) { return "Color(named: " + quoted(n) + ")"; },
                                   [](SystemColor sc) {
                                       return std::string(sc == SystemColor::Primary ? "Color.primary"
                                                                                     : "Color.secondary");
                                   },
                               },
                               c.value);
    if (c.opacity != 1) s += ".opacity(" + num(c.opacity) + ")";
    return s;
}

std::string describePoint(UnitPoint p) { return "(" + num(p.x) + ", " + num(p.y) + ")"; }

std::string describePaint(const Paint& p) {
    if (const auto* c = std::get_if<Color>(&p)) return describeColor(*c);
    const auto& g = std::get<LinearGradient>(p);
    std::string s = "LinearGradient([";
    for (std::size_t i = 0; i < g.stops.size(); ++i) {
        if (i) s += ", ";
        s += describeColor(g.stops[i].color) + " at " + num(g.stops[i].location);
    }
    return s + "], from: " + describePoint(g.startPoint) + ", to: " + describePoint(g.endPoint) + ")";
}

std::string describeShape(const ShapeGeometry& g) {
    std::string s;
    switch (g.kind) {
        case ShapeGeometry::Kind::Rectangle: s = "Rectangle"; break;
        case ShapeGeometry::Kind::RoundedRectangle:
            s = "RoundedRectangle(cornerSize: " + num(g.cornerSize.width) + "x" + num(g.cornerSize.height) +
                ", style: " + (g.style == CornerStyle::Continuous ? "continuous" : "circular") + ")";
            break;
        case ShapeGeometry::Kind::Capsule: s = "Capsule"; break;
        case ShapeGeometry::Kind::Circle: s = "Circle"; break;
        case ShapeGeometry::Kind::Ellipse: s = "Ellipse"; break;
    }
    return s;
}

std::string describeFont(const Font& f) {
    std::string s = std::holds_alternative<TextStyle>(f.base) ? name(std::get<TextStyle>(f.base))
                                                              : "system(size: " + num(std::get<double>(f.base)) + ")";
    if (f.weight) s += ".weight(" + std::string(name(*f.weight)) + ")";
    if (f.design) s += ".design(" + std::string(name(*f.design)) + ")";
    if (f.width) s += ".width(" + std::string(name(*f.width)) + ")";
    return s;
}

std::string optionalNum(const char* label, const std::optional<double>& v) {
    return v ? std::string(label) + ": " + num(*v) + ", " : std::string();
}

struct Nested {
    std::string role;
    const View* view;
};

std::string describePrimitive(const Primitive& p, std::vector<Nested>& nested) {
    return std::visit(
        Overloaded{
            [&](const Stack& s) {
                std::string out;
                switch (s.axis) {
                    case Axis::Horizontal: out = "HStack(alignment: " + std::string(name(s.alignment.vertical)); break;
                    case Axis::Vertical: out = "VStack(alignment: " + std::string(name(s.alignment.horizontal)); break;
                    case Axis::Depth: out = "ZStack(alignment: " + name(s.alignment); break;
                }
                if (s.spacing) out += ", spacing: " + num(*s.spacing);
                for (const auto& c : s.children) nested.push_back({"", &c});
                return out + ")";
            },
            [](const Spacer& s) { return s.minLength ? "Spacer(minLength: " + num(*s.minLength) + ")" : std::string("Spacer"); },
            [](const Text& t) {
                return std::string(std::holds_alternative<Verbatim>(t.content) ? "Text(verbatim: " : "Text(") +
                       quoted(t.shown()) + ")";
            },
            [](const Label& l) {
                return "Label(" + quoted(l.title.resolved()) + ", systemImage: " + quoted(l.systemImage) + ")";
            },
            [](const Image& i) {
                std::string out;
                if (const auto* sym = std::get_if<SymbolName>(&i.source))
                    out = "Image(systemName: " + quoted(sym->name) + ")";
                else {
                    const auto& pic = std::get<imaging::Image>(i.source);
                    out = pic.empty() ? "Image(empty)"
                                      : "Image(" + std::to_string(pic.width()) + "x" + std::to_string(pic.height()) + " px)";
                }
                return i.resizable ? out + ".resizable()" : out;
            },
            [&](const Link& l) {
                for (const auto& c : l.label) nested.push_back({"label: ", &c});
                return "Link(destination: " + quoted(l.destination) + ")";
            },
            [&](const Gauge& g) {
                for (const auto& c : g.label) nested.push_back({"label: ", &c});
                for (const auto& c : g.currentValueLabel) nested.push_back({"currentValueLabel: ", &c});
                for (const auto& c : g.minimumValueLabel) nested.push_back({"minimumValueLabel: ", &c});
                for (const auto& c : g.maximumValueLabel) nested.push_back({"maximumValueLabel: ", &c});
                return "Gauge(value: " + num(g.value) + ", in: " + num(g.lowerBound) + "..." + num(g.upperBound) + ")";
            },
            [](const Shape& s) {
                std::string out = describeShape(s.geometry);
                if (s.fill) out += ".fill(" + describePaint(*s.fill) + ")";
                return out;
            },
            [](const Fill& f) { return describePaint(f.paint); },
        },
        p);
}

std::string describeModifier(const Modifier& m, std::vector<Nested>& nested) {
    return std::visit(
        Overloaded{
            [](const Padding& p) {
                return ".padding(top: " + num(p.insets.top) + ", leading: " + num(p.insets.leading) +
                       ", bottom: " + num(p.insets.bottom) + ", trailing: " + num(p.insets.trailing) + ")";
            },
            [](const FixedFrame& f) {
                return ".frame(" + optionalNum("width", f.width) + optionalNum("height", f.height) +
                       "alignment: " + name(f.alignment) + ")";
            },
            [](const FlexibleFrame& f) {
                return ".frame(" + optionalNum("minWidth", f.minWidth) + optionalNum("idealWidth", f.idealWidth) +
                       optionalNum("maxWidth", f.maxWidth) + optionalNum("minHeight", f.minHeight) +
                       optionalNum("idealHeight", f.idealHeight) + optionalNum("maxHeight", f.maxHeight) +
                       "alignment: " + name(f.alignment) + ")";
            },
            [](const AspectRatio& a) {
                return ".aspectRatio(" + (a.ratio ? num(*a.ratio) : std::string("nil")) +
                       ", contentMode: " + (a.mode == ContentMode::Fit ? "fit" : "fill") + ")";
            },
            [](const ClipShape& c) {
                return ".clipShape(" + describeShape(c.shape) + (c.shape.antialiased ? "" : ", antialiased: false") + ")";
            },
            [](const RotationEffect& r) {
                std::string out = ".rotationEffect(" + num(r.angle.degrees) + " degrees";
                if (!(r.anchor == UnitPoint::center())) out += ", anchor: " + describePoint(r.anchor);
                return out + ")";
            },
            [](const ShadowEffect& s) {
                return ".shadow(color: " + describeColor(s.color) + ", radius: " + num(s.radius) + ", x: " + num(s.x) +
                       ", y: " + num(s.y) + ")";
            },
            [&](const Background& b) {
                if (const auto* p = std::get_if<Paint>(&b.content))
                    return ".background(" + describePaint(*p) + (b.ignoresSafeAreaEdges ? ", ignoresSafeAreaEdges: all" : "") + ")";
                for (const auto& v : std::get<std::vector<View>>(b.content)) nested.push_back({"background: ", &v});
                return ".background(alignment: " + name(b.alignment) + ")";
            },
            [](const ContainerBackground& c) { return ".containerBackground(" + describePaint(c.paint) + ", for: widget)"; },
            [](const Opacity& o) { return ".opacity(" + num(o.value) + ")"; },
            [](const LayoutPriority& l) { return ".layoutPriority(" + num(l.value) + ")"; },
            [](const WidgetUrl& w) { return ".widgetURL(" + quoted(w.url) + ")"; },
            [](const AccessibilityIdentifier& a) { return ".accessibilityIdentifier(" + quoted(a.identifier) + ")"; },
            [](const SetFont& f) { return ".font(" + describeFont(f.font) + ")"; },
            [](const SetFontWeight& w) { return ".fontWeight(" + std::string(name(w.weight)) + ")"; },
            [](const SetFontDesign& d) { return ".fontDesign(" + std::string(name(d.design)) + ")"; },
            [](const SetFontWidth& w) { return ".fontWidth(" + std::string(name(w.width)) + ")"; },
            [](const SetForeground& f) { return ".foregroundStyle(" + describePaint(f.paint) + ")"; },
            [](const SetLineLimit& l) { return ".lineLimit(" + (l.limit ? std::to_string(*l.limit) : std::string("nil")) + ")"; },
            [](const SetTextAlignment& a) { return ".multilineTextAlignment(" + std::string(name(a.alignment)) + ")"; },
            [](const SetTint& t) { return ".tint(" + describePaint(t.paint) + ")"; },
            [](const SetGaugeStyle& g) {
                return std::string(g.style == GaugeStyle::AccessoryCircular ? ".gaugeStyle(accessoryCircular)"
                                                                            : ".gaugeStyle(automatic)");
            },
        },
        m);
}

void describeInto(const View& v, const std::string& role, int depth, std::string& out) {
    std::vector<Nested> nested;
    out.append(std::size_t(depth) * 2, ' ');
    out += role;
    out += describePrimitive(v.primitive, nested);
    for (const auto& m : v.modifiers) {
        out += ' ';
        out += describeModifier(m, nested);
    }
    out += '\n';
    for (const auto& n : nested) describeInto(*n.view, n.role, depth + 1, out);
}

}  // namespace

std::string describe(const View& view) {
    std::string out;
    describeInto(view, "", 0, out);
    return out;
}

}  // namespace platform::toolkit
