// The drawn size of each picture follows the replay's own arithmetic: the context's matrix,
// turned by each open group's rotation (clips, opacity and shadows change no size).
#include "platform/toolkit/paint/ImagesAhead.hpp"

#include <algorithm>
#include <cmath>
#include <variant>
#include <vector>

#include "platform/imaging/DecodeAhead.hpp"
#include "platform/toolkit/paint/Replay.hpp"

namespace platform::toolkit::detail {

namespace {

/// The matrix inside a group opened on `outer`.
cairo_matrix_t inside(const BeginGroup& group, const cairo_matrix_t& outer) {
    if (!usableRotation(group.rotation)) return outer;
    const cairo_matrix_t turn = rotationMatrix(*group.rotation);
    cairo_matrix_t m;
    cairo_matrix_multiply(&m, &turn, &outer);
    return m;
}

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
    std::vector<cairo_matrix_t> matrices(1);
    cairo_get_matrix(cr, &matrices.back());
    for (std::size_t index = 0; index < list.commands.size(); ++index) {
        const DisplayCommand& command = list.commands[index];
        if (const auto* group = std::get_if<BeginGroup>(&command)) {
            matrices.push_back(inside(*group, matrices.back()));
        } else if (std::holds_alternative<EndGroup>(command)) {
            if (matrices.size() > 1) matrices.pop_back();
        } else if (const auto* c = std::get_if<DrawImage>(&command)) {
            if (c->image.empty() || !finite(c->rect) || c->rect.width <= 0 || c->rect.height <= 0) continue;
            const Wanted when = bands ? wanted(*bands, index) : Wanted::now;
            if (when == Wanted::no) continue;
            const auto size = drawnPixelSize(c->rect, matrices.back());
            if (!size) continue;
            const auto [pw, ph] = *size;
            // Read row by row as the bands reach it: never decoded whole.
            const bool upright = matrices.back().xy == 0 && matrices.back().yx == 0;
            if (bands && upright && drawnFromRows(c->image, pw, ph)) continue;
            if (when == Wanted::soon && c->image.hasOrIsDecoding(pw, ph)) continue;  // started already
            (when == Wanted::now ? requests : later).push_back({c->image, pw, ph});
        }
    }
    // What the band needs comes first; the rest is started once it is done.
    auto made = imaging::decodeAhead(requests);
    if (!later.empty()) bands->decodingAhead(imaging::decodeAheadLater(std::move(later)));
    return made;
}

}  // namespace platform::toolkit::detail
