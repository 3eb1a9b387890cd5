// Text measured and drawn with Pango over the program's pinned fonts.
#pragma once

#include <filesystem>
#include <memory>
#include <string>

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
};

enum class FontStatus {
    Pinned,          ///< the program's fonts.conf was loaded
    SystemFallback,  ///< it could not be loaded: the machine's own fonts are used (see message)
};

class PangoTextMeasurer final : public TextMeasurer {
public:
    /// The fonts configuration named by $ROAMLET_FONTS_CONF, else fonts/fonts.conf in the data
    /// folder (which throws when there is no data folder).
    static std::filesystem::path defaultFontsConf();

    PangoTextMeasurer();
    explicit PangoTextMeasurer(const std::filesystem::path& fontsConf);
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

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

}  // namespace platform::toolkit
