#include "platform/toolkit/paint/ColorCatalog.hpp"

#include <algorithm>
#include <cmath>
#include <stdexcept>

#include "platform/foundation/DataFolder.hpp"
#include "platform/foundation/Json.hpp"

namespace platform::toolkit {

namespace {

std::optional<int> hexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return std::nullopt;
}

double linear(double channel) {
    return channel <= 0.04045 ? channel / 12.92 : std::pow((channel + 0.055) / 1.055, 2.4);
}

}  // namespace

std::optional<Rgba> parseHexColor(std::string_view text) {
    if ((text.size() != 7 && text.size() != 9) || text[0] != '#') return std::nullopt;
    double channels[4] = {0, 0, 0, 1};
    for (std::size_t i = 0; i * 2 + 1 < text.size(); ++i) {
        auto hi = hexDigit(text[1 + i * 2]), lo = hexDigit(text[2 + i * 2]);
        if (!hi || !lo) return std::nullopt;
        channels[i] = (*hi * 16 + *lo) / 255.0;
    }
    return Rgba{channels[0], channels[1], channels[2], channels[3]};
}

double relativeLuminance(const Rgba& c) {
    return 0.2126 * linear(c.red) + 0.7152 * linear(c.green) + 0.0722 * linear(c.blue);
}

double contrastRatio(const Rgba& a, const Rgba& b) {
    const double la = relativeLuminance(a), lb = relativeLuminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

ColorCatalog::Parsed ColorCatalog::parse(std::string_view json) {
    using foundation::JsonValue;
    Parsed out;
    auto doc = foundation::parseJson(json);
    if (!doc) {
        out.message = "the colour catalogue is not valid JSON";
        return out;
    }
    out.status = CatalogStatus::WrongShape;
    const JsonValue* colors = doc->member("colors");
    if (!colors || !colors->object()) {
        out.message = "the colour catalogue has no \"colors\" object";
        return out;
    }
    std::map<std::string, Entry, std::less<>> entries;
    const auto read = [](const JsonValue& colour, std::string_view key) -> std::optional<Rgba> {
        const JsonValue* v = colour.member(key);
        return v && v->string() ? parseHexColor(*v->string()) : std::nullopt;
    };
    for (const auto& [name, value] : *colors->object()) {
        auto light = read(value, "light"), dark = read(value, "dark");
        if (!light || !dark) {
            out.message = "colour \"" + name + "\" needs \"light\" and \"dark\" values written #rrggbb or #rrggbbaa";
            return out;
        }
        entries[name] = {*light, *dark};
    }
    out.status = CatalogStatus::Loaded;
    out.catalog = ColorCatalog(std::move(entries));
    return out;
}

const ColorCatalog& ColorCatalog::builtIn() {
    static const ColorCatalog catalog = [] {
        auto parsed = parse(foundation::readDataFile("colors.json"));
        if (parsed.status != CatalogStatus::Loaded) {
            throw std::runtime_error((foundation::dataFolder() / "colors.json").string() + ": " + parsed.message);
        }
        return std::move(parsed.catalog);
    }();
    return catalog;
}

std::optional<Rgba> ColorCatalog::lookup(std::string_view name, Appearance appearance) const {
    auto it = entries_.find(name);
    if (it == entries_.end()) return std::nullopt;
    return appearance == Appearance::Light ? it->second.light : it->second.dark;
}

Rgba ColorCatalog::resolve(const Color& color, Appearance appearance) const {
    Rgba rgba;
    if (const auto* fixed = std::get_if<Rgba>(&color.value)) {
        rgba = *fixed;
    } else if (const auto* name = std::get_if<std::string>(&color.value)) {
        rgba = lookup(*name, appearance).value_or(Rgba{0, 0, 0, 0});
    } else {
        const bool light = appearance == Appearance::Light;
        switch (std::get<SystemColor>(color.value)) {
        case SystemColor::Primary:
            rgba = light ? Rgba{0, 0, 0, 1} : Rgba{1, 1, 1, 1};
            break;
        case SystemColor::Secondary:
            rgba = light ? Rgba{60 / 255.0, 60 / 255.0, 67 / 255.0, 0.6} : Rgba{235 / 255.0, 235 / 255.0, 245 / 255.0, 0.6};
            break;
        }
    }
    rgba.alpha = std::clamp(rgba.alpha * color.opacity, 0.0, 1.0);
    return rgba;
}

}  // namespace platform::toolkit
