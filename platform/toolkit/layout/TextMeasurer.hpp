// Measuring text and symbols: the one dependency that layout cannot avoid, handed in by the caller.
#pragma once

#include <optional>
#include <string>

#include "platform/toolkit/view/Style.hpp"

namespace platform::toolkit {

/// A run of text as laid out and drawn: the same value goes to the measurer and to the painter,
/// so what is drawn is what was measured.
struct TextRun {
    std::string text;          ///< as shown (UTF-8)
    ResolvedFont font;
    TextAlignment alignment = TextAlignment::Leading;
    std::optional<int> lineLimit;  ///< nothing: unlimited
    bool operator==(const TextRun&) const = default;
};

struct TextMeasurement {
    Size size;                 ///< widest line x (lines x line height), not rounded
    int lines = 1;
    double firstBaseline = 0;  ///< from the top of the text's box
    double lastBaseline = 0;
};

class TextMeasurer {
public:
    virtual ~TextMeasurer() = default;
    /// `width`: the proposed width, nothing for the ideal (unwrapped) size. `height`: the proposed
    /// height, nothing for unlimited; a text shows as many whole lines as fit (at least one).
    /// Every line end ends a line, and a trailing one adds an empty last line. A measurer may
    /// stop at a width or height no screen shows; the painter then draws what it measured.
    virtual TextMeasurement measure(const TextRun& run, std::optional<double> width,
                                    std::optional<double> height) const = 0;
    /// The natural size of a system symbol drawn in `font`.
    virtual Size measureSymbol(const std::string& name, const ResolvedFont& font) const = 0;
};

}  // namespace platform::toolkit
