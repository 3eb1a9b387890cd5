// Pictures decoded before their drawing is laid out for good: while the fonts are still being
// set up, a first layout with estimated text sizes finds the pictures a drawing shows and the
// device pixels each covers, and their decoding starts. A picture whose size the real layout
// keeps is then found decoded (or being decoded) when it is painted; one whose size changes
// is decoded again at its size, so what is drawn never depends on the estimate.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "platform/imaging/DecodeAhead.hpp"
#include "platform/toolkit/layout/DisplayList.hpp"
#include "platform/toolkit/layout/TextMeasurer.hpp"

namespace platform::toolkit {

/// Text sized from its count of characters (each about half its font size wide, lines as tall
/// as the system font's), wrapped and cut like the real measurer's; symbols at their real
/// sizes. Needs neither the fonts nor the text libraries.
class EstimatedTextMeasurer final : public TextMeasurer {
public:
    TextMeasurement measure(const TextRun& run, std::optional<double> width,
                            std::optional<double> height) const override;
    Size measureSymbol(const std::string& name, const ResolvedFont& font) const override;
};

/// The pictures `list` draws and the device pixels each covers on a canvas of `scale` pixels a
/// point: the sizes its painting decodes them at, found with the painting's own arithmetic but
/// without the drawing library, which may not be loaded yet. Pictures that PNG output reads row
/// by row instead are left out.
std::vector<imaging::PixelRequest> picturesDrawn(const DisplayList& list, double scale);

}  // namespace platform::toolkit
