#include "platform/toolkit/paint/ImagesAhead.hpp"

#include <algorithm>
#include <variant>
#include <vector>

#include "platform/imaging/DecodeAhead.hpp"
#include "platform/toolkit/paint/Replay.hpp"

namespace platform::toolkit::detail {

void forEachPictureDrawn(const DisplayList& list, const Linear& toDevice,
                         const std::function<void(const PictureDrawn&)>& each) {
    std::vector<Linear> matrices{toDevice};
    for (std::size_t index = 0; index < list.commands.size(); ++index) {
        const DisplayCommand& command = list.commands[index];
        if (const auto* group = std::get_if<BeginGroup>(&command)) {
            // The matrix inside the group.
            const Linear& outer = matrices.back();
            matrices.push_back(usableRotation(group->rotation) ? Linear::product(Linear::turn(*group->rotation), outer)
                                                               : outer);
        } else if (std::holds_alternative<EndGroup>(command)) {
            if (matrices.size() > 1) matrices.pop_back();
        } else if (const auto* c = std::get_if<DrawImage>(&command)) {
            if (c->image.empty() || !finite(c->rect) || c->rect.width <= 0 || c->rect.height <= 0) continue;
            const auto size = drawnPixelSize(c->rect, matrices.back());
            if (!size) continue;
            const bool upright = matrices.back().xy == 0 && matrices.back().yx == 0;
            each({index, *c, size->first, size->second, upright});
        }
    }
}

namespace {

enum class Wanted { no, now, soon };

/// When the bands need the picture drawn by command `index`: now when it crosses the band being
/// painted, soon when it crosses the rows after it that the bands look ahead to; not when they
/// hold its pixels already.
Wanted wanted(const Bands& bands, std::size_t index) {
    if (index >= bands.rows.size()) return Wanted::no;
    const Bands::Rows& r = bands.rows[index];
    const int soon = bands.bottom + std::max(bands.bottom - bands.top, bands.aheadRows);
    if (!(r.top < r.bottom && r.top < soon && r.bottom > bands.top)) return Wanted::no;
    if (bands.keepsPixels(index)) return Wanted::no;
    return r.top < bands.bottom ? Wanted::now : Wanted::soon;
}

}  // namespace

std::vector<std::shared_ptr<const imaging::PixelBuffer>> decodeImagesAhead(const DisplayList& list, cairo_t* cr,
                                                                         Bands* bands) {
    std::vector<imaging::PixelRequest> requests, later;
    cairo_matrix_t toDevice;
    cairo_get_matrix(cr, &toDevice);
    forEachPictureDrawn(list, Linear::of(toDevice), [&](const PictureDrawn& p) {
        const Wanted when = bands ? wanted(*bands, p.index) : Wanted::now;
        if (when == Wanted::no) return;
        const imaging::Image& image = p.command.image;
        // Read row by row as the bands reach it: never decoded whole.
        if (bands && p.upright && drawnFromRows(image, p.width, p.height)) return;
        if (when == Wanted::soon && image.hasOrIsDecoding(p.width, p.height)) return;  // started already
        (when == Wanted::now ? requests : later).push_back({image, p.width, p.height});
    });
    // What the band needs comes first; the rest is started once it is done.
    auto made = imaging::decodeAhead(requests);
    if (!later.empty()) bands->decodingAhead(imaging::decodeAheadLater(std::move(later)));
    return made;
}

}  // namespace platform::toolkit::detail
