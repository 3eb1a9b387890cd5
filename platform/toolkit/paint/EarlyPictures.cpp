// Nothing here calls the text or drawing libraries: it runs while they are being loaded.
#include "platform/toolkit/paint/EarlyPictures.hpp"

#include <algorithm>
#include <cmath>

#include "platform/toolkit/paint/ImagesAhead.hpp"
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
    // The painter's matrix before the list: its scale.
    std::vector<imaging::PixelRequest> out;
    detail::forEachPictureDrawn(list, {scale, 0, 0, scale}, [&](const detail::PictureDrawn& p) {
        const imaging::Image& image = p.command.image;
        if (p.upright && detail::drawnFromRows(image, p.width, p.height)) return;
        const bool repeated = std::any_of(out.begin(), out.end(), [&](const imaging::PixelRequest& r) {
            return r.image.sharesPicture(image) && r.width == p.width && r.height == p.height;
        });
        if (!repeated) out.push_back({image, p.width, p.height});
    });
    return out;
}

}  // namespace platform::toolkit
