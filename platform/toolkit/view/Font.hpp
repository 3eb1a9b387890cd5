// Fonts as views ask for them: a text style or a system size, with optional weight, design and width.
#pragma once

#include <optional>
#include <variant>

#include "platform/toolkit/view/Style.hpp"

namespace platform::toolkit {

struct Font {
    std::variant<TextStyle, double> base = TextStyle::Body;  ///< a text style or a size in points
    std::optional<FontWeight> weight;
    std::optional<FontDesign> design;
    std::optional<FontWidth> width;

    static Font system(TextStyle style) { return {style, {}, {}, {}}; }
    static Font system(double size, std::optional<FontWeight> w = {}, std::optional<FontDesign> d = {}) {
        return {size, w, d, {}};
    }
    static Font body() { return system(TextStyle::Body); }
    static Font headline() { return system(TextStyle::Headline); }
    static Font caption() { return system(TextStyle::Caption); }

    Font withWeight(FontWeight w) const { Font f = *this; f.weight = w; return f; }
    Font withDesign(FontDesign d) const { Font f = *this; f.design = d; return f; }
    Font withWidth(FontWidth w) const { Font f = *this; f.width = w; return f; }

    bool operator==(const Font&) const = default;
};

}  // namespace platform::toolkit
