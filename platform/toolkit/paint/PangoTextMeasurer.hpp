// Text measured and drawn with Pango over the program's pinned fonts.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "platform/toolkit/layout/TextMeasurer.hpp"

typedef struct _cairo cairo_t;

namespace platform::toolkit {

/// Vertical metrics of the system font, in em: every line box uses them whatever face draws the
/// glyphs, so heights and baselines do not depend on the stand-in fonts.
struct SystemFontMetrics {
    static constexpr double ascender = 0.9521;
    static constexpr double descender = 0.2412;
    static constexpr double capHeight = 0.7046;
    static constexpr double lineHeight = ascender + descender;
    /// A font size as text is set at: sizes Pango can hold in its integer units; nonsense
    /// sizes at the body size.
    static double usableSize(double size) { return std::isfinite(size) && size > 0 ? std::min(size, 4096.0) : 17.0; }
};

enum class FontStatus {
    Pinned,          ///< the program's fonts.conf was loaded
    SystemFallback,  ///< it could not be loaded: the machine's own fonts are used (see message)
};

/// What the shaper has been given: layouts, the lines Pango broke them into, and their bytes.
struct ShapingWork {
    std::uint64_t layouts = 0, lines = 0, bytes = 0;
};

/// Sets text as the phone does: every line end ends a line (a trailing one adds an empty last
/// line), control characters draw nothing, a word longer than its line breaks between characters
/// with nothing added, and an ellipsis ends the last line only when something that draws does
/// not fit. Only what can be shown is laid out: the lines that fit the height or the line limit,
/// and never more than `tallestText` points of lines or a line wider than `widestLine` points.
class PangoTextMeasurer final : public TextMeasurer {
public:
    /// With no width, or one at least this wide, lines do not wrap: a line wider than this is cut
    /// with an ellipsis and measures this wide. Far wider than any screen, and far from the
    /// widths that overflow Pango's 32-bit units.
    static constexpr double widestLine = 10000;
    /// With no height, or a taller one, a text shows the lines that fit this height.
    static constexpr double tallestText = 4096;

    /// The fonts configuration named by $ROAMLET_FONTS_CONF, else fonts/fonts.conf in the data
    /// folder (which throws when there is no data folder).
    static std::filesystem::path defaultFontsConf();

    /// How much of a text Pango is handed at a time. What is shown never depends on it: `Fitted`
    /// hands it what the lines shown can need, `Generous` far more (for checking that).
    enum class Pieces { Fitted, Generous };

    PangoTextMeasurer();
    explicit PangoTextMeasurer(const std::filesystem::path& fontsConf, Pieces pieces = Pieces::Fitted);
    ~PangoTextMeasurer() override;
    PangoTextMeasurer(const PangoTextMeasurer&) = delete;
    PangoTextMeasurer& operator=(const PangoTextMeasurer&) = delete;

    FontStatus fontStatus() const;
    const std::string& fontMessage() const;

    TextMeasurement measure(const TextRun& run, std::optional<double> width,
                            std::optional<double> height) const override;
    Size measureSymbol(const std::string& name, const ResolvedFont& font) const override;

    /// Draws `run` in its box with the current source of `cr`, broken and truncated exactly as
    /// `measure` does for the box's width and height.
    void draw(cairo_t* cr, const TextRun& run, const Rect& box) const;

    /// The face that draws `sample` in `font` ("Inter Semi-Bold"), for checking the fonts.
    std::string faceFor(const ResolvedFont& font, const std::string& sample = "A") const;

    /// The text as shown in a box: the lines after wrapping and truncation, for checks.
    std::vector<std::string> shownLines(const TextRun& run, std::optional<double> width,
                                        std::optional<double> height) const;

    /// Everything handed to the shaper since this measurer was made. Measurements are kept, so
    /// measuring a text again at the same width and height hands it nothing, nor at a height
    /// with room for more lines when the text showed whole.
    ShapingWork shapingWork() const;

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

}  // namespace platform::toolkit
