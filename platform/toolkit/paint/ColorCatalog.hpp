// The asset catalogue's named colours, and how every colour of a view resolves for an appearance.
#pragma once

#include <map>
#include <optional>
#include <string>
#include <string_view>

#include "platform/toolkit/view/Style.hpp"

namespace platform::toolkit {

enum class Appearance { Light, Dark };

enum class CatalogStatus {
    Loaded,      ///< every entry read
    NotJson,     ///< the text does not parse as JSON
    WrongShape,  ///< valid JSON, but not {"colors": {name: {"light": "#rrggbb", "dark": ...}}}
};

class ColorCatalog {
public:
    struct Entry {
        Rgba light;
        Rgba dark;
    };

    ColorCatalog() = default;
    explicit ColorCatalog(std::map<std::string, Entry, std::less<>> entries) : entries_(std::move(entries)) {}

    /// The program's own catalogue, read once from colors.json in the data folder. Throws
    /// std::runtime_error saying what is wrong when that file is missing or not a catalogue.
    static const ColorCatalog& builtIn();

    /// Reads a catalogue document; colours are "#rrggbb" or "#rrggbbaa".
    struct Parsed;
    static Parsed parse(std::string_view json);

    /// A named colour for the appearance; nothing when the catalogue has no such name.
    std::optional<Rgba> lookup(std::string_view name, Appearance appearance) const;

    /// Any colour a view can carry, opacity applied. A name the catalogue lacks resolves to clear,
    /// as a missing asset colour draws nothing.
    Rgba resolve(const Color& color, Appearance appearance) const;

    const std::map<std::string, Entry, std::less<>>& entries() const { return entries_; }

private:
    std::map<std::string, Entry, std::less<>> entries_;
};

struct ColorCatalog::Parsed {
    CatalogStatus status = CatalogStatus::NotJson;
    ColorCatalog catalog;
    std::string message;  ///< what was wrong, for a status other than Loaded
};

/// "#rrggbb" or "#rrggbbaa" (either case); nothing for anything else.
std::optional<Rgba> parseHexColor(std::string_view text);

/// Relative luminance (sRGB, as contrast guidelines define it) of an opaque colour.
double relativeLuminance(const Rgba& c);

/// Contrast ratio between two opaque colours, 1 to 21.
double contrastRatio(const Rgba& a, const Rgba& b);

}  // namespace platform::toolkit
