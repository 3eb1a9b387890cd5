// System symbols as outlines on a 24-unit grid, and the size a symbol takes beside text.
#pragma once

#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/toolkit/paint/Path.hpp"
#include "platform/toolkit/view/Style.hpp"

namespace platform::toolkit {

struct SymbolLayer {
    /// Cut: the path is stroked `width` units wide (at regular weight) and that line is taken
    /// out of the ink drawn by the layers before it.
    enum class Paint { Fill, Stroke, FillAndStroke, Cut };
    Path path;
    Paint paint = Paint::Fill;
    double width = 0;  ///< Cut only: the width of the line taken out, in grid units
};

struct Symbol {
    std::vector<SymbolLayer> layers;
    Rect bounds;  ///< ink bounds in grid units at regular weight, strokes included
};

enum class SymbolSetStatus {
    Loaded,      ///< every symbol read
    NotJson,     ///< the text does not parse as JSON
    WrongShape,  ///< valid JSON of another shape, or path data that does not parse
};

class SymbolSet {
public:
    /// A symbol is a glyph of a symbol font: its image is as wide as the glyph's advance, the ink
    /// with a side bearing of 100 units of a 1024-unit em on each side.
    static constexpr double sideBearingEm = 100.0 / 1024;
    /// And the image stands a little taller than the ink: this much room above and below it.
    static constexpr double topBottomPaddingEm = 0.08;
    /// Grid units per em: a square glyph with 20 units of ink is, with its side bearings, 1.18 em
    /// wide, as a square symbol beside body text is (about 20 points at 17).
    static constexpr double gridUnitsPerEm = 20.0 / (1.18 - 2 * sideBearingEm);
    static constexpr double regularStrokeWidth = 2.0;

    /// The program's own symbols, read once from symbols/symbols.json in the data folder. Throws
    /// std::runtime_error saying what is wrong when that file is missing or not a symbol set.
    static const SymbolSet& builtIn();

    struct Parsed;
    static Parsed parse(std::string_view json);

    /// Nothing for a name the set does not have.
    const Symbol* find(std::string_view name) const;

    /// The outline drawn for a name the set does not have: a plain rounded square.
    static const Symbol& placeholder();

    /// Points per grid unit for a symbol drawn in `font`.
    static double unitScale(const ResolvedFont& font);

    /// Stroke width in grid units for a font weight: heavier weights draw thicker strokes.
    static double strokeWidth(FontWeight weight);
    /// How much wider than its path a filled shape draws at `weight`: nothing up to regular, then
    /// as much as the strokes have grown.
    static double fillGrowth(FontWeight weight);
    /// The width of a cut-out line given as `regularWidth`, at `weight`: cuts narrow as the ink
    /// thickens and widen as it thins.
    static double cutWidth(double regularWidth, FontWeight weight);

    /// Where the symbol puts ink at `weight`, in grid units.
    static Rect inkBounds(const Symbol& symbol, FontWeight weight);
    /// The symbol's image at `weight`, in grid units: its ink with the side bearings and the room
    /// above and below. Drawing fits this box to the frame, so the ink always lies inside it.
    static Rect imageBounds(const Symbol& symbol, FontWeight weight);

    /// The natural size of the named symbol (the placeholder's for an unknown name) in `font`.
    Size measure(std::string_view name, const ResolvedFont& font) const;

    std::vector<std::string> names() const;

private:
    std::map<std::string, Symbol, std::less<>> symbols_;
};

struct SymbolSet::Parsed {
    SymbolSetStatus status = SymbolSetStatus::NotJson;
    SymbolSet set;
    std::string message;
};

}  // namespace platform::toolkit
