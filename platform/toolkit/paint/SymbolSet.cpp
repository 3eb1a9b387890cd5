#include "platform/toolkit/paint/SymbolSet.hpp"

#include <algorithm>
#include <cmath>
#include <stdexcept>

#include "platform/foundation/DataFolder.hpp"
#include "platform/foundation/Json.hpp"

namespace platform::toolkit {

namespace {

Rect inkBounds(const std::vector<SymbolLayer>& layers) {
    std::optional<Rect> all;
    for (const SymbolLayer& layer : layers) {
        Rect b = pathBounds(layer.path);
        if (layer.paint != SymbolLayer::Paint::Fill) b = grow(b, SymbolSet::regularStrokeWidth / 2);
        all = all ? unite(*all, b) : b;
    }
    return all.value_or(Rect{});
}

}  // namespace

SymbolSet::Parsed SymbolSet::parse(std::string_view json) {
    using foundation::JsonValue;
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
            const JsonValue* d = layer.member("d");
            const JsonValue* paint = layer.member("paint");
            auto path = d && d->string() ? parseSvgPath(*d->string()) : std::nullopt;
            if (!path || !paint || !paint->string()) {
                out.message = "symbol \"" + name + "\" has a layer without valid path data and paint";
                return out;
            }
            SymbolLayer::Paint mode;
            if (*paint->string() == "fill") mode = SymbolLayer::Paint::Fill;
            else if (*paint->string() == "stroke") mode = SymbolLayer::Paint::Stroke;
            else if (*paint->string() == "fill+stroke") mode = SymbolLayer::Paint::FillAndStroke;
            else {
                out.message = "symbol \"" + name + "\" has an unknown paint \"" + *paint->string() + "\"";
                return out;
            }
            symbol.layers.push_back({std::move(*path), mode});
        }
        symbol.bounds = inkBounds(symbol.layers);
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
                            SymbolLayer::Paint::Stroke});
        s.bounds = inkBounds(s.layers);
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

Size SymbolSet::measure(std::string_view name, const ResolvedFont& font) const {
    const Symbol* symbol = find(name);
    const Rect b = (symbol ? *symbol : placeholder()).bounds;
    const double unit = unitScale(font);
    return {b.width * unit, b.height * unit};
}

std::vector<std::string> SymbolSet::names() const {
    std::vector<std::string> out;
    for (const auto& [name, symbol] : symbols_) out.push_back(name);
    return out;
}

}  // namespace platform::toolkit
