// Nothing here calls the text or drawing libraries: it runs while they are being loaded.
#include "platform/toolkit/paint/EarlyPictures.hpp"

#include <algorithm>
#include <cmath>
#include <variant>

#include "platform/toolkit/paint/PangoTextMeasurer.hpp"
#include "platform/toolkit/paint/Replay.hpp"
#include "platform/toolkit/paint/SymbolSet.hpp"

namespace platform::toolkit {

namespace {

/// An estimated advance, in font sizes: about that of the system font's lower-case letters.
constexpr double advance = 0.5;

/// Characters (not bytes) in each of the text's paragraphs.
std::vector<std::size_t> paragraphLengths(const std::string& text) {
    std::vector<std::size_t> out{0};
    for (const char c : text) {
        if (c == '\n') out.push_back(0);
        else if ((static_cast<unsigned char>(c) & 0xC0) != 0x80) ++out.back();
    }
    return out;
}

}  // namespace

TextMeasurement EstimatedTextMeasurer::measure(const TextRun& run, std::optional<double> width,
                                               std::optional<double> height) const {
    const double size = SystemFontMetrics::usableSize(run.font.size);
    const double lineHeight = SystemFontMetrics::lineHeight * size;
    const double perCharacter = advance * size;
    const bool wraps = width && std::isfinite(*width) && *width >= perCharacter;
    double widest = 0;
    long lines = 0;
    for (const std::size_t length : paragraphLengths(run.text)) {
        const double natural = static_cast<double>(length) * perCharacter;
        if (wraps && natural > *width) {
            lines += static_cast<long>(std::ceil(natural / *width));
            widest = std::max(widest, *width);
        } else {
            lines += 1;
            widest = std::max(widest, natural);
        }
    }
    if (run.lineLimit && *run.lineLimit > 0) lines = std::min<long>(lines, *run.lineLimit);
    if (height && std::isfinite(*height)) lines = std::min(lines, std::max(1L, static_cast<long>(*height / lineHeight)));
    lines = std::max(lines, 1L);
    TextMeasurement m;
    m.lines = static_cast<int>(std::min<long>(lines, 1 << 20));
    m.size = {widest, m.lines * lineHeight};
    m.firstBaseline = SystemFontMetrics::ascender * size;
    m.lastBaseline = (m.lines - 1) * lineHeight + m.firstBaseline;
    return m;
}

Size EstimatedTextMeasurer::measureSymbol(const std::string& name, const ResolvedFont& font) const {
    return SymbolSet::builtIn().measure(name, font);
}

std::vector<imaging::PixelRequest> picturesDrawn(const DisplayList& list, double scale) {
    // The painter's matrix: its scale, turned by each open group's rotation (clips, opacity and
    // shadows change no size), as decodeImagesAhead follows it.
    std::vector<detail::Linear> matrices{{scale, 0, 0, scale}};
    std::vector<imaging::PixelRequest> out;
    for (const DisplayCommand& command : list.commands) {
        if (const auto* group = std::get_if<BeginGroup>(&command)) {
            const detail::Linear& outer = matrices.back();
            matrices.push_back(detail::usableRotation(group->rotation)
                                   ? detail::Linear::product(detail::Linear::turn(*group->rotation), outer)
                                   : outer);
        } else if (std::holds_alternative<EndGroup>(command)) {
            if (matrices.size() > 1) matrices.pop_back();
        } else if (const auto* c = std::get_if<DrawImage>(&command)) {
            if (c->image.empty() || !detail::finite(c->rect) || c->rect.width <= 0 || c->rect.height <= 0) continue;
            const auto size = detail::drawnPixelSize(c->rect, matrices.back());
            if (!size) continue;
            const int pw = size->first, ph = size->second;
            const bool upright = matrices.back().xy == 0 && matrices.back().yx == 0;
            if (upright && detail::drawnFromRows(c->image, pw, ph)) continue;
            const bool repeated = std::any_of(out.begin(), out.end(), [&](const imaging::PixelRequest& r) {
                return r.image.sharesPicture(c->image) && r.width == pw && r.height == ph;
            });
            if (!repeated) out.push_back({c->image, pw, ph});
        }
    }
    return out;
}

}  // namespace platform::toolkit
