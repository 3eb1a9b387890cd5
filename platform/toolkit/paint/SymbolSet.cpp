#include "platform/toolkit/paint/SymbolSet.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <stdexcept>
#include <variant>

#include "platform/foundation/DataFolder.hpp"
#include "platform/foundation/Json.hpp"

namespace platform::toolkit {

namespace {

using foundation::JsonValue;

// The widest cut a layer may ask for: the whole grid.
constexpr double widestCut = 24;

// An SVG matrix (a b c d e f) applied to every point of the path.
void transformPath(Path& path, const std::array<double, 6>& m) {
    for (PathCommand& command : path) {
        for (Point& p : command.p) p = {m[0] * p.x + m[2] * p.y + m[4], m[1] * p.x + m[3] * p.y + m[5]};
    }
}

std::optional<std::array<double, 6>> readMatrix(const JsonValue& value) {
    const auto* items = value.array();
    if (!items || items->size() != 6) return std::nullopt;
    std::array<double, 6> m{};
    for (std::size_t i = 0; i < 6; ++i) {
        const auto* n = (*items)[i].number();
        if (!n || !std::isfinite(n->value)) return std::nullopt;
        m[i] = n->value;
    }
    return m;
}

std::optional<SymbolLayer::Paint> readPaint(const std::string& text) {
    if (text == "fill") return SymbolLayer::Paint::Fill;
    if (text == "stroke") return SymbolLayer::Paint::Stroke;
    if (text == "fill+stroke") return SymbolLayer::Paint::FillAndStroke;
    if (text == "cut") return SymbolLayer::Paint::Cut;
    return std::nullopt;
}

// One layer, or what is wrong with it.
std::variant<SymbolLayer, std::string> readLayer(const JsonValue& layer) {
    const JsonValue* d = layer.member("d");
    const JsonValue* paint = layer.member("paint");
    auto path = d && d->string() ? parseSvgPath(*d->string()) : std::nullopt;
    if (!path || !paint || !paint->string()) return std::string("a layer without valid path data and paint");
    const auto mode = readPaint(*paint->string());
    if (!mode) return "an unknown paint \"" + *paint->string() + "\"";
    SymbolLayer out{std::move(*path), *mode, 0};
    if (const JsonValue* transform = layer.member("transform")) {
        const auto m = readMatrix(*transform);
        if (!m) return std::string("a transform that is not six finite numbers");
        transformPath(out.path, *m);
    }
    const JsonValue* width = layer.member("width");
    if (width && out.paint != SymbolLayer::Paint::Cut) return std::string("a width on a layer that is not a cut");
    if (out.paint == SymbolLayer::Paint::Cut) {
        out.width = 1;
        if (width) {
            const auto* n = width->number();
            if (!n || !std::isfinite(n->value) || n->value <= 0 || n->value > widestCut)
                return std::string("a cut whose width is not a number above 0 and at most 24");
            out.width = n->value;
        }
    }
    return out;
}

}  // namespace

SymbolSet::Parsed SymbolSet::parse(std::string_view json) {
    Parsed out;
    auto doc = foundation::parseJson(json);
    if (!doc) {
        out.message = "the symbol set is not valid JSON";
        return out;
    }
    out.status = SymbolSetStatus::WrongShape;
    const JsonValue* symbols = doc->member("symbols");
    if (!symbols || !symbols->object()) {
        out.message = "the symbol set has no \"symbols\" object";
        return out;
    }
    for (const auto& [name, value] : *symbols->object()) {
        const JsonValue* layers = value.member("layers");
        if (!layers || !layers->array() || layers->array()->empty()) {
            out.message = "symbol \"" + name + "\" has no layers";
            return out;
        }
        Symbol symbol;
        for (const JsonValue& layer : *layers->array()) {
            auto read = readLayer(layer);
            if (auto* problem = std::get_if<std::string>(&read)) {
                out.message = "symbol \"" + name + "\" has " + *problem;
                return out;
            }
            symbol.layers.push_back(std::move(std::get<SymbolLayer>(read)));
        }
        symbol.bounds = inkBounds(symbol, FontWeight::Regular);
        if (symbol.bounds.width <= 0 || symbol.bounds.height <= 0) {
            out.message = "symbol \"" + name + "\" draws nothing: it has only cut layers or empty paths";
            return out;
        }
        out.set.symbols_[name] = std::move(symbol);
    }
    out.status = SymbolSetStatus::Loaded;
    return out;
}

const SymbolSet& SymbolSet::builtIn() {
    static const SymbolSet set = [] {
        auto parsed = parse(foundation::readDataFile("symbols/symbols.json"));
        if (parsed.status != SymbolSetStatus::Loaded) {
            throw std::runtime_error((foundation::dataFolder() / "symbols/symbols.json").string() + ": " + parsed.message);
        }
        return std::move(parsed.set);
    }();
    return set;
}

const Symbol* SymbolSet::find(std::string_view name) const {
    auto it = symbols_.find(name);
    return it == symbols_.end() ? nullptr : &it->second;
}

const Symbol& SymbolSet::placeholder() {
    static const Symbol symbol = [] {
        Symbol s;
        s.layers.push_back({shapePath({4, 4, 16, 16}, ShapeGeometry::roundedRectangle(3, CornerStyle::Continuous)),
                            SymbolLayer::Paint::Stroke, 0});
        s.bounds = inkBounds(s, FontWeight::Regular);
        return s;
    }();
    return symbol;
}

double SymbolSet::unitScale(const ResolvedFont& font) {
    // Nonsense sizes draw at the body size, as text does.
    const double size = std::isfinite(font.size) && font.size > 0 ? std::min(font.size, 4096.0) : 17.0;
    return size / gridUnitsPerEm;
}

double SymbolSet::strokeWidth(FontWeight weight) {
    // Regular draws the set's own 2-unit strokes; each step of 100 adds or takes about 12 %.
    const double steps = (static_cast<int>(weight) - 400) / 100.0;
    return std::clamp(regularStrokeWidth * (1 + 0.12 * steps), 0.8, 3.6);
}

double SymbolSet::fillGrowth(FontWeight weight) { return std::max(0.0, strokeWidth(weight) - regularStrokeWidth); }

double SymbolSet::cutWidth(double regularWidth, FontWeight weight) {
    return regularWidth * regularStrokeWidth / strokeWidth(weight);
}

Rect SymbolSet::inkBounds(const Symbol& symbol, FontWeight weight) {
    // Round caps and joins keep a stroke within half its width of the path; a filled shape grows
    // by half its outline, which is never wider than the strokes.
    const double stroke = strokeWidth(weight), growth = fillGrowth(weight);
    std::optional<Rect> all;
    for (const SymbolLayer& layer : symbol.layers) {
        if (layer.paint == SymbolLayer::Paint::Cut || layer.path.empty()) continue;
        const double reach = layer.paint == SymbolLayer::Paint::Fill ? growth / 2 : stroke / 2;
        const Rect b = grow(pathBounds(layer.path), reach);
        all = all ? unite(*all, b) : b;
    }
    return all.value_or(Rect{});
}

Rect SymbolSet::imageBounds(const Symbol& symbol, FontWeight weight) {
    const Rect ink = inkBounds(symbol, weight);
    const double side = sideBearingEm * gridUnitsPerEm, topBottom = topBottomPaddingEm * gridUnitsPerEm;
    return {ink.x - side, ink.y - topBottom, ink.width + 2 * side, ink.height + 2 * topBottom};
}

Size SymbolSet::measure(std::string_view name, const ResolvedFont& font) const {
    const Symbol* symbol = find(name);
    const Rect b = imageBounds(symbol ? *symbol : placeholder(), font.weight);
    const double unit = unitScale(font);
    return {b.width * unit, b.height * unit};
}

std::vector<std::string> SymbolSet::names() const {
    std::vector<std::string> out;
    for (const auto& [name, symbol] : symbols_) out.push_back(name);
    return out;
}

}  // namespace platform::toolkit
