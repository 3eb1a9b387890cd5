// The overview sheet: phones side by side, in rows when one row would be too wide, each with its
// caption, on a soft backdrop.
#include "platform/host/Sheet.hpp"

#include <algorithm>
#include <cmath>

#include "platform/host/SheetPieces.hpp"
#include "platform/toolkit/layout/Layout.hpp"

namespace platform::host {

namespace {

using namespace platform::toolkit;
using namespace platform::host::sheet;

// Margins and gaps small enough that two rows of the largest phones fit what the canvas paints.
constexpr double sheetMargin = 24;
constexpr double phoneGap = 24;
constexpr double captionGap = 10;
constexpr double maxSheetSide = 2048;  // what the canvas paints at most
const Font captionFont = Font::system(TextStyle::Subheadline).withWeight(FontWeight::Semibold);
constexpr double captionHeight = 18;  // one line of that font

struct Cell {
    View screen;
    std::string caption;
};

/// How many phones a row holds: the arrangement with the least area that the canvas can paint,
/// or the most compact one when none fits.
int columnsFor(int phones, Size cell) {
    const auto side = [](int count, double length) { return 2 * sheetMargin + count * length + (count - 1) * phoneGap; };
    int best = 1;
    double bestArea = infinity, bestSide = infinity;
    for (int columns = 1; columns <= phones; ++columns) {
        const int rows = (phones + columns - 1) / columns;
        const double width = side(columns, cell.width), height = side(rows, cell.height);
        const bool fits = width <= maxSheetSide && height <= maxSheetSide;
        const double area = fits ? width * height : infinity;
        const double longest = std::max(width, height);
        if (area < bestArea || (bestArea == infinity && area == infinity && longest < bestSide)) {
            best = columns;
            bestArea = area;
            bestSide = longest;
        }
    }
    return best;
}

}  // namespace

std::string pieceId(std::string_view piece, std::size_t index) {
    return std::string(piece) + "/" + std::to_string(index);
}

Sheet buildSheet(const SheetInput& input) {
    const DeviceProfile& device = *input.device;
    const Palette palette = paletteFor(input.appearance);
    const auto pages = homePages(input);

    Sheet out;
    out.homeScreens = static_cast<int>(pages.size());
    out.lockScreen = pages.empty() || hasLockScreenContent(input);
    out.controlCenter = !input.controls.empty();

    std::vector<Cell> cells;
    for (std::size_t p = 0; p < pages.size(); ++p) {
        const int number = static_cast<int>(p);
        cells.push_back({HomeScreen(input, palette, pages[p], number, out.homeScreens),
                         pages.size() > 1 ? "Home Screen " + std::to_string(p + 1) : "Home Screen"});
    }
    if (out.lockScreen) cells.push_back({LockScreen(input, palette), "Lock Screen"});
    if (out.controlCenter) cells.push_back({ControlCenter(input, palette), "Control Center"});

    const Size phone = phoneSize(device);
    const int columns = columnsFor(static_cast<int>(cells.size()), {phone.width, phone.height + captionGap + captionHeight});
    std::vector<View> rows, row;
    for (std::size_t i = 0; i < cells.size(); ++i) {
        row.push_back(vstack({Phone(device, palette, std::move(cells[i].screen)),
                              text(verbatim(cells[i].caption)).font(captionFont).foregroundColor(palette.caption)},
                             HorizontalAlignment::Center, captionGap));
        if (row.size() == std::size_t(columns) || i + 1 == cells.size()) {
            rows.push_back(hstack(std::move(row), VerticalAlignment::Top, phoneGap));
            row.clear();
        }
    }
    out.view = vstack(std::move(rows), HorizontalAlignment::Leading, phoneGap)
                   .padding(sheetMargin)
                   .background(palette.backdrop);
    return out;
}

DisplayList layoutPage(const View& page, const TextMeasurer& measurer, double scale) {
    LayoutOptions options;
    options.displayScale = scale;
    const Size ideal = sizeThatFits(page, ProposedSize{}, measurer, options);
    // Whole pixels, so that the page is not shifted by a fraction of one when centred.
    const auto whole = [&](double v) { return scale > 0 ? std::ceil(v * scale - 1e-6) / scale : std::ceil(v); };
    return layoutAndRender(page, {whole(ideal.width), whole(ideal.height)}, measurer, options);
}

}  // namespace platform::host
