// Texts and images: texts measured through the measurer, symbols sized by the font, pictures by
// their pixels unless resizable.
#include <algorithm>
#include <cmath>

#include "platform/toolkit/layout/Engine.hpp"

namespace platform::toolkit::detail {
namespace {

std::optional<double> finite(std::optional<double> v) {
    if (v && std::isfinite(*v)) return v;
    return std::nullopt;
}

double nonNegative(double v) { return std::isfinite(v) && v > 0 ? v : 0; }

}  // namespace

TextRun Engine::textRun(std::string text, const Environment& env) const {
    std::optional<int> limit = env.lineLimit;
    if (limit && *limit < 1) limit = 1;
    return TextRun{std::move(text), resolveFont(env), env.textAlignment, limit};
}

Size Engine::measureText(const Text& t, const Environment& env, ProposedSize p) {
    const TextMeasurement m = measurer_.measure(textRun(t.shown(), env), finite(p.width), finite(p.height));
    const double scale = options_.displayScale;
    return {ceilToPixel(nonNegative(m.size.width), scale), ceilToPixel(nonNegative(m.size.height), scale)};
}

Size Engine::measureImage(const Image& img, const Environment& env, ProposedSize p) {
    Size natural;
    if (const auto* symbol = std::get_if<SymbolName>(&img.source)) {
        const Size s = measurer_.measureSymbol(symbol->name, resolveFont(env));
        natural = {nonNegative(s.width), nonNegative(s.height)};
    } else {
        // A decoded picture is one point per pixel.
        const auto& picture = std::get<imaging::Image>(img.source);
        natural = {double(std::max(0, picture.width())), double(std::max(0, picture.height()))};
    }
    if (!img.resizable) return natural;
    return {p.width.value_or(natural.width), p.height.value_or(natural.height)};
}

void Engine::renderImage(const Image& img, const Environment& env, Rect rect) {
    if (const auto* symbol = std::get_if<SymbolName>(&img.source)) {
        list.commands.emplace_back(DrawSymbol{rect, symbol->name, resolveFont(env), env.foreground});
        return;
    }
    const auto& picture = std::get<imaging::Image>(img.source);
    if (!picture.empty() && rect.width > 0 && rect.height > 0 && std::isfinite(rect.width) && std::isfinite(rect.height))
        list.commands.emplace_back(DrawImage{rect, picture});
}

}  // namespace platform::toolkit::detail
