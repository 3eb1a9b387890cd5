// The widget gallery, as the add-widget sheet lists an app's widgets: under the app's name, one
// card per widget with its display name, description, a preview and the families it comes in.
#include "platform/host/Sheet.hpp"

#include <algorithm>

#include "platform/host/SheetPieces.hpp"

namespace platform::host {

namespace {

using namespace platform::toolkit;
using namespace platform::host::sheet;

constexpr double galleryMargin = 16;
constexpr double cardSpacing = 16;
constexpr double cardPadding = 16;
constexpr double cardCornerRadius = 12;
constexpr double cardLineSpacing = 8;
constexpr double previewScale = 0.5;  // of the widget's size on the home or lock screen
constexpr double previewVerticalPadding = 8;
constexpr double accessoryPlatterPadding = 10;  // around a lock-screen preview's dark platter
const Font headingFont = Font::system(TextStyle::LargeTitle).withWeight(FontWeight::Bold);
const Font nameFont = Font::system(TextStyle::Title2).withWeight(FontWeight::Bold);
const Font descriptionFont = Font::system(TextStyle::Subheadline);
const Font familiesFont = Font::system(TextStyle::Footnote);
const ShadowEffect previewShadow{Color::rgb(0, 0, 0, 0.18), 6, 0, 3};

struct GalleryColors {
    Color background, card, platter;
};

GalleryColors galleryColors(Appearance appearance) {
    if (appearance == Appearance::Dark) return {rgb(0x000000), rgb(0x1C1C1E), rgb(0x2C2C2E)};
    return {rgb(0xF2F2F7), rgb(0xFFFFFF), rgb(0x3A3A3C)};
}

/// What the gallery calls each size.
const char* familyLabel(WidgetFamily family) {
    switch (family) {
        case WidgetFamily::systemSmall: return "Small";
        case WidgetFamily::systemMedium: return "Medium";
        case WidgetFamily::systemLarge: return "Large";
        case WidgetFamily::accessoryRectangular: return "Rectangular";
        case WidgetFamily::accessoryInline: return "Inline";
        case WidgetFamily::accessoryCircular: return "Circular";
    }
    return "";
}

std::string familiesLine(const std::vector<WidgetFamily>& families) {
    std::string line;
    for (WidgetFamily family : families) line += (line.empty() ? "" : " · ") + std::string(familyLabel(family));
    return line;
}

/// The tile to preview a widget with: its first family, as the gallery opens on it, or else
/// whichever was drawn first.
const SheetTile* previewTile(const SheetInput& input, std::size_t widget) {
    const SheetTile* any = nullptr;
    const auto& families = input.widgets[widget].families;
    for (const SheetTile& tile : input.tiles) {
        if (tile.widget != widget) continue;
        if (!families.empty() && tile.family == families.front()) return &tile;
        if (!any) any = &tile;
    }
    return any;
}

View Preview(const SheetInput& input, const SheetTile& tile, const GalleryColors& colors) {
    const Size size = input.device->size(tile.family);
    View picture = image(tile.picture).resizable().frame(size.width * previewScale, size.height * previewScale);
    // Lock-screen widgets are drawn light on what lies behind them: show them on a dark platter.
    if (isAccessory(tile.family)) {
        return std::move(picture)
            .padding(accessoryPlatterPadding)
            .background(roundedRectangle(cardCornerRadius, CornerStyle::Continuous).foregroundColor(colors.platter));
    }
    return std::move(picture).modifier(previewShadow);
}

View GalleryCard(const SheetInput& input, std::size_t widget, const GalleryColors& colors) {
    const SheetWidget& w = input.widgets[widget];
    std::vector<View> lines;
    lines.push_back(text(verbatim(w.displayName)).font(nameFont));
    lines.push_back(text(verbatim(w.description)).font(descriptionFont).foregroundColor(Color::secondary()));
    if (const SheetTile* tile = previewTile(input, widget)) {
        lines.push_back(Preview(input, *tile, colors).padding(Edges::Vertical, previewVerticalPadding));
        const auto at = std::find(w.families.begin(), w.families.end(), tile->family);
        if (w.families.size() > 1)
            lines.push_back(PageDots(static_cast<int>(w.families.size()), static_cast<int>(at - w.families.begin()),
                                     Color::primary()));
    }
    lines.push_back(text(verbatim(familiesLine(w.families))).font(familiesFont).foregroundColor(Color::secondary()));
    return vstack(std::move(lines), HorizontalAlignment::Center, cardLineSpacing)
        .multilineTextAlignment(TextAlignment::Center)
        .padding(cardPadding)
        .frame(FlexibleFrame::infiniteWidth(Alignment::center()))
        .background(roundedRectangle(cardCornerRadius, CornerStyle::Continuous).foregroundColor(colors.card))
        .accessibilityIdentifier(pieceId(sheet_piece::galleryEntry, widget));
}

}  // namespace

View buildGallery(const SheetInput& input) {
    const GalleryColors colors = galleryColors(input.appearance);
    std::vector<View> content;
    content.push_back(text(verbatim(input.appName)).font(headingFont));
    for (std::size_t w = 0; w < input.widgets.size(); ++w) content.push_back(GalleryCard(input, w, colors));
    return vstack(std::move(content), HorizontalAlignment::Leading, cardSpacing)
        .padding(galleryMargin)
        .frame(input.device->screen.width, std::nullopt, Alignment::top())
        .background(colors.background);
}

}  // namespace platform::host
