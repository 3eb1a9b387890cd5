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

/// True when the bands will soon need the picture drawn by command `index`: it crosses the
/// band being painted or the rows after it that the bands look ahead to, and they do not hold
/// its pixels yet.
bool wantedSoon(const Bands& bands, std::size_t index) {
    if (index >= bands.rows.size()) return false;
    const Bands::Rows& r = bands.rows[index];
    const int soon = bands.bottom + std::max(bands.bottom - bands.top, bands.aheadRows);
    if (!(r.top < r.bottom && r.top < soon && r.bottom > bands.top)) return false;
    return !bands.keepsPixels(index);
}

}  // namespace

std::vector<std::shared_ptr<const imaging::PixelBuffer>> decodeImagesAhead(const DisplayList& list, cairo_t* cr,
                                                                         const Bands* bands) {
    std::vector<imaging::PixelRequest> requests;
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
            if (bands && !wantedSoon(*bands, index)) continue;
            const auto size = drawnPixelSize(c->rect, matrices.back());
            if (!size) continue;
            const auto [pw, ph] = *size;
            // Read row by row as the bands reach it: never decoded whole.
            const bool upright = matrices.back().xy == 0 && matrices.back().yx == 0;
            if (bands && upright && drawnFromRows(c->image, pw, ph)) continue;
            requests.push_back({c->image, pw, ph});
        }
    }
    return imaging::decodeAhead(requests);
}

}  // namespace platform::toolkit::detail
