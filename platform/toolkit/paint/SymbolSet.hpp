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
    enum class Paint { Fill, Stroke, FillAndStroke };
    Path path;
    Paint paint = Paint::Fill;
};

struct Symbol {
    std::vector<SymbolLayer> layers;
    Rect bounds;  ///< ink bounds in grid units, strokes included
};

enum class SymbolSetStatus {
    Loaded,      ///< every symbol read
    NotJson,     ///< the text does not parse as JSON
    WrongShape,  ///< valid JSON of another shape, or path data that does not parse
};

class SymbolSet {
public:
    /// Grid units per em-relative unit: a glyph 20 units tall stands about 1.18 em, as a square
    /// symbol beside body text does.
    static constexpr double gridUnitsPerEm = 20.0 / 1.18;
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
