// Groups and what they do to their content: clips, rotations, opacity and shadows; the home
// screen's mask and the lock screen's vibrancy.
#include <cairo.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <mutex>
#include <numbers>
#include <utility>
#include <variant>

#include "platform/toolkit/paint/Blur.hpp"
#include "platform/toolkit/paint/Replay.hpp"
#include "platform/toolkit/paint/VectorPictures.hpp"

namespace platform::toolkit::detail {

cairo_matrix_t rotationMatrix(const Rotation& rotation) {
    cairo_matrix_t m;
    cairo_matrix_init_translate(&m, rotation.anchor.x, rotation.anchor.y);
    cairo_matrix_rotate(&m, rotation.degrees * std::numbers::pi / 180);
    cairo_matrix_translate(&m, -rotation.anchor.x, -rotation.anchor.y);
    return m;
}

bool usableRotation(const std::optional<Rotation>& r) {
    return r && std::isfinite(r->degrees) && r->degrees != 0 && std::isfinite(r->anchor.x) && std::isfinite(r->anchor.y);
}

namespace {

std::optional<Rect> intersect(const Rect& a, const Rect& b) {
    const double minX = std::max(a.x, b.x), minY = std::max(a.y, b.y);
    const double maxX = std::min(a.x + a.width, b.x + b.width), maxY = std::min(a.y + a.height, b.y + b.height);
    if (maxX <= minX || maxY <= minY) return std::nullopt;
    return Rect{minX, minY, maxX - minX, maxY - minY};
}

double shadowReach(const Shadow& shadow) {
    const double radius = std::isfinite(shadow.radius) ? std::max(0.0, shadow.radius) : 0.0;
    const double dx = std::isfinite(shadow.x) ? std::fabs(shadow.x) : 0.0;
    const double dy = std::isfinite(shadow.y) ? std::fabs(shadow.y) : 0.0;
    return 3 * radius + std::max(dx, dy);
}

// Where the group opened at `begin` can draw, in the space outside it (its own shadow aside);
// `end` is set to the index of its EndGroup (or the list's end). Nothing: it draws nothing.
std::optional<Rect> groupBounds(const std::vector<DisplayCommand>& commands, std::size_t begin, std::size_t& end) {
    const auto& group = std::get<BeginGroup>(commands[begin]);
    std::optional<Rect> content;
    const auto add = [&content](const Rect& b) { content = content ? unite(*content, b) : b; };
    std::size_t k = begin + 1;
    while (k < commands.size() && !std::holds_alternative<EndGroup>(commands[k])) {
        if (const auto* inner = std::get_if<BeginGroup>(&commands[k])) {
            std::size_t innerEnd = k;
            if (auto b = groupBounds(commands, k, innerEnd)) add(inner->shadow ? grow(*b, shadowReach(*inner->shadow)) : *b);
            k = innerEnd + 1;
            continue;
        }
        if (auto b = commandBounds(commands[k])) add(*b);
        ++k;
    }
    end = k;
    if (content && group.clip && finite(group.clip->first)) content = intersect(*content, group.clip->first);
    if (content && usableRotation(group.rotation)) content = transformedBounds(*content, rotationMatrix(*group.rotation));
    return content;
}

// The mask's outline, continuous corners of `cornerRadius`.
void appendWidgetMask(cairo_t* cr, Size size, double cornerRadius) {
    cairo_new_path(cr);
    appendPath(cr, shapePath({0, 0, size.width, size.height},
                             ShapeGeometry::roundedRectangle(cornerRadius, CornerStyle::Continuous)));
}

// Turn, then clip: the clip is cut in the content's own axes and turns with it.
void turnAndClip(cairo_t* cr, const BeginGroup& c) {
    if (usableRotation(c.rotation)) {
        const cairo_matrix_t turn = rotationMatrix(*c.rotation);
        cairo_transform(cr, &turn);
    }
    if (c.clip && finite(c.clip->first)) {
        cairo_set_antialias(cr, c.clip->second.antialiased ? CAIRO_ANTIALIAS_DEFAULT : CAIRO_ANTIALIAS_NONE);
        cairo_new_path(cr);
        appendPath(cr, shapePath(c.clip->first, c.clip->second));
        cairo_clip(cr);
        cairo_set_antialias(cr, CAIRO_ANTIALIAS_DEFAULT);
    }
}

}  // namespace

// Text may reach a little past its box.
std::optional<Rect> commandBounds(const DisplayCommand& command) {
    std::optional<Rect> r;
    if (const auto* c = std::get_if<FillShape>(&command)) r = c->rect;
    else if (const auto* a = std::get_if<StrokeArc>(&command))
        r = grow({a->center.x - a->radius, a->center.y - a->radius, 2 * a->radius, 2 * a->radius}, a->lineWidth);
    else if (const auto* t = std::get_if<DrawText>(&command)) r = grow(t->rect, 0.5 * t->run.font.size);
    else if (const auto* i = std::get_if<DrawImage>(&command)) r = i->rect;
    else if (const auto* s = std::get_if<DrawSymbol>(&command)) r = s->rect;
    if (r && !finite(*r)) return std::nullopt;
    return r;
}

// The device rows a command can touch, a little generously: what a band must paint it for.
void Replay::measure(const DisplayCommand& command) {
    if (const auto* group = std::get_if<BeginGroup>(&command)) return draw(*group);
    if (std::holds_alternative<EndGroup>(command)) return draw(EndGroup{});
    std::optional<Rect> bounds = commandBounds(command);
    if (!bounds) return;
    if (const auto* t = std::get_if<DrawText>(&command)) bounds = grow(*bounds, 0.5 * t->run.font.size);
    const DeviceBox box = deviceBox(*bounds);
    if (box.width > 0 && box.height > 0) bands_->rows[next_] = {box.y - 2, box.y + box.height + 2, next_};
    if (const auto* image = std::get_if<DrawImage>(&command); image && !image->image.empty()) {
        cairo_matrix_t toDevice;
        cairo_get_matrix(cr_, &toDevice);
        const auto size = drawnPixelSize(image->rect, toDevice);
        if (size && toDevice.xy == 0 && toDevice.yx == 0 && drawnFromRows(image->image, size->first, size->second))
            bands_->streams = true;
    }
}

void Replay::draw(const BeginGroup& c) {
    GroupState state;
    state.begin = next_;
    state.opacity = std::clamp(std::isfinite(c.opacity) ? c.opacity : 1.0, 0.0, 1.0);
    state.shadow = c.shadow;
    state.box = {0, 0, deviceWidth_, deviceHeight_};
    state.outerOpacity = opacity_;
    if (measuring_) {
        // Where the group and its shadow can draw.
        std::size_t end = next_;
        const auto bounds = groupBounds(*commands_, next_, end);
        Bands::Rows rows{0, 0, end};
        if (bounds) {
            const DeviceBox box = deviceBox(grow(*bounds, state.shadow ? shadowReach(*state.shadow) : 0));
            const double dy = state.shadow && std::isfinite(state.shadow->y) ? state.shadow->y * scale_ : 0.0;
            if (box.width > 0 && box.height > 0) {
                rows.top = box.y - 2 + static_cast<int>(std::floor(std::min(0.0, dy)));
                rows.bottom = box.y + box.height + 2 + static_cast<int>(std::ceil(std::max(0.0, dy)));
            }
        }
        bands_->rows[next_] = rows;
    } else if (state.opacity < 1 || state.shadow) {
        // The intermediate surface, and the shadow's, need only cover what the group draws and
        // the shadow's reach: far less than the canvas for a card.
        std::size_t end = next_;
        const auto bounds = groupBounds(*commands_, next_, end);
        state.begin = next_;
        state.end = end;
        state.box = bounds ? deviceBox(grow(*bounds, state.shadow ? shadowReach(*state.shadow) : 0)) : DeviceBox{};
    }
    if (measuring_) {
        // Nothing is drawn: only the turn and the clip below, for the commands inside.
    } else if (shadowOf_) {
        if (next_ == *shadowOf_ && state.shadow) captureShadow(state);
    } else if (vector_) {
        // Vector output keeps groups out of Cairo (its SVG writer leaks each one): the shadow
        // is drawn first from the group's coverage, and the group's opacity multiplies every
        // colour inside it.
        if (state.shadow) drawShadow(nullptr, state);
        opacity_ *= state.opacity;
    } else if (state.opacity < 1 || state.shadow) {
        const Bands::Rows* rows = bands_ ? &bands_->rows[next_] : nullptr;
        if (state.shadow && rows && (rows->top < bands_->top || rows->bottom > bands_->bottom)) captureShadow(state);
        state.pushed = true;
        cairo_save(cr_);
        cairo_save(cr_);
        cairo_identity_matrix(cr_);
        cairo_rectangle(cr_, state.box.x, state.box.y, state.box.width, state.box.height);
        cairo_restore(cr_);
        cairo_clip(cr_);
        cairo_push_group(cr_);
    }
    cairo_save(cr_);
    turnAndClip(cr_, c);
    groups_.push_back(state);
}

// A shadowed group that a band cuts: its whole content is drawn once for the shadow's mask,
// which the bands across it then share. (A band's own copy of the content holds only the
// band's rows; the blur reaches further.) The content is drawn in strips of rows, under the
// same turns and clips, each reduced into the mask as it is drawn, so that the group is never
// held whole at full size; each strip takes the rows that the mask's rows sample, as the mask
// drawn from the whole content would.
void Replay::captureShadow(const GroupState& group) {
    Bands::Kept& kept = bands_->kept(group.begin);
    // Bands painted side by side wait here for the one making the mask.
    const std::lock_guard making(kept.making);
    const DeviceBox& box = group.box;
    if (kept.shadow || box.width <= 0 || box.height <= 0) return;
    const Shadow& shadow = *group.shadow;
    if (resolve(shadow.color).alpha <= 0 || group.opacity <= 0 || !std::isfinite(shadow.x) || !std::isfinite(shadow.y))
        return;
    const double sigma = std::max(0.0, std::isfinite(shadow.radius) ? shadow.radius : 0.0) * scale_;
    const int reduce = std::clamp(static_cast<int>(sigma / 3), 1, 16);
    const int w = (box.width + reduce - 1) / reduce, h = (box.height + reduce - 1) / reduce;
    SurfacePtr mask(cairo_image_surface_create(CAIRO_FORMAT_A8, w, h));
    if (cairo_surface_status(mask.get()) != CAIRO_STATUS_SUCCESS) return;
    cairo_matrix_t ctm, toMask, shrink;
    cairo_get_matrix(cr_, &ctm);
    toMask = ctm;
    toMask.x0 -= box.x;
    toMask.y0 -= box.y;
    cairo_matrix_init_scale(&shrink, 1.0 / reduce, 1.0 / reduce);
    cairo_matrix_multiply(&toMask, &toMask, &shrink);

    Bands strips;
    strips.rows = bands_->rows;
    // About a band's worth of rows at a time, whole rows of the mask.
    const int stripRows = std::max(1, (std::max(bands_->bottom - bands_->top, 16) + reduce - 1) / reduce);
    for (int j0 = 0; j0 < h; j0 += stripRows) {
        const int j1 = std::min(h, j0 + stripRows);
        // Bilinear sampling of a mask row reaches a device row either side of its centre.
        const int top = std::max(box.y, box.y + j0 * reduce - 2);
        const int bottom = std::min(box.y + box.height, box.y + j1 * reduce + 2);
        if (bottom <= top) continue;
        SurfacePtr strip(cairo_image_surface_create(CAIRO_FORMAT_ARGB32, box.width, bottom - top));
        if (cairo_surface_status(strip.get()) != CAIRO_STATUS_SUCCESS) return;
        cairo_surface_set_device_offset(strip.get(), -box.x, -top);
        {
            ContextPtr cr(cairo_create(strip.get()));
            cairo_scale(cr.get(), scale_, scale_);
            for (const GroupState& outer : groups_) turnAndClip(cr.get(), std::get<BeginGroup>((*commands_)[outer.begin]));
            strips.top = top;
            strips.bottom = bottom;
            Replay part(cr.get(), text_, colors_, symbols_, appearance_, vibrant_, deviceWidth_, deviceHeight_, scale_);
            part.inBand(strips);
            part.opaquePicturesAsCoverage();
            part.run(*commands_, group.begin, std::min(group.end + 1, commands_->size()), true, true);
        }
        cairo_surface_flush(strip.get());
        // As the mask is drawn from a group's content: the pattern in the canvas's space.
        PatternPtr content(cairo_pattern_create_for_surface(strip.get()));
        cairo_pattern_set_matrix(content.get(), &ctm);
        ContextPtr m(cairo_create(mask.get()));
        cairo_rectangle(m.get(), 0, j0, w, j1 - j0);
        cairo_clip(m.get());
        cairo_set_matrix(m.get(), &toMask);
        cairo_set_source(m.get(), content.get());
        cairo_pattern_set_filter(content.get(), CAIRO_FILTER_BILINEAR);
        cairo_paint_with_alpha(m.get(), group.opacity);
    }
    cairo_surface_flush(mask.get());
    gaussianBlurAlpha(cairo_image_surface_get_data(mask.get()), w, h, cairo_image_surface_get_stride(mask.get()),
                      sigma / reduce);
    cairo_surface_mark_dirty(mask.get());
    kept.shadow = std::move(mask);
}

DeviceBox Replay::deviceBox(const Rect& r) const {
    cairo_matrix_t toDevice;
    cairo_get_matrix(cr_, &toDevice);
    return pixelsAround(transformedBounds(r, toDevice), deviceWidth_, deviceHeight_);
}

void Replay::draw(const EndGroup&) {
    if (groups_.empty()) return;  // more ends than beginnings: nothing to close
    const GroupState state = groups_.back();
    groups_.pop_back();
    cairo_restore(cr_);
    opacity_ = state.outerOpacity;
    if (state.pushed) {
        PatternPtr content(cairo_pop_group(cr_));
        if (state.shadow) drawShadow(content.get(), state);
        cairo_set_source(cr_, content.get());
        cairo_paint_with_alpha(cr_, state.opacity);
        cairo_restore(cr_);
    }
}

// The shadow is the blurred coverage of the group (its finished content, or else the group
// drawn again), tinted and offset, drawn under it.
// A wide blur is computed on a reduced copy (a few pixels per sigma are plenty for something
// that smooth) and enlarged back with bilinear sampling.
void Replay::drawShadow(cairo_pattern_t* content, const GroupState& group) {
    const Shadow& shadow = *group.shadow;
    const double opacity = group.opacity;
    const DeviceBox& box = group.box;
    const Rgba tint = resolve(shadow.color);
    if (tint.alpha <= 0 || opacity <= 0 || !std::isfinite(shadow.x) || !std::isfinite(shadow.y)) return;
    if (box.width <= 0 || box.height <= 0) return;
    const double sigma = std::max(0.0, std::isfinite(shadow.radius) ? shadow.radius : 0.0) * scale_;
    const int reduce = std::clamp(static_cast<int>(sigma / 3), 1, 16);
    const int w = (box.width + reduce - 1) / reduce, h = (box.height + reduce - 1) / reduce;
    if (Bands::Kept* kept = bands_ && !measuring_ ? bands_->find(group.begin) : nullptr) {
        const std::lock_guard making(kept->making);
        if (kept->shadow) {
            paintBandOfShadow(kept->shadow.get(), reduce, group, tint);
            return;
        }
    }
    SurfacePtr mask(cairo_image_surface_create(CAIRO_FORMAT_A8, w, h));
    if (cairo_surface_status(mask.get()) != CAIRO_STATUS_SUCCESS) return;
    {
        // The canvas's device pixels, shifted to the box's origin and reduced.
        ContextPtr m(cairo_create(mask.get()));
        cairo_matrix_t ctm, shrink;
        cairo_get_matrix(cr_, &ctm);
        ctm.x0 -= box.x;
        ctm.y0 -= box.y;
        cairo_matrix_init_scale(&shrink, 1.0 / reduce, 1.0 / reduce);
        cairo_matrix_multiply(&ctm, &ctm, &shrink);
        cairo_set_matrix(m.get(), &ctm);
        if (!content) {
            // Draw the group again, for its coverage alone.
            Replay coverage(m.get(), text_, colors_, symbols_, appearance_, vibrant_, w, h, scale_ / reduce);
            coverage.coverageOnly();
            coverage.run(*commands_, group.begin, std::min(group.end + 1, commands_->size()), true);
        } else {
            cairo_set_source(m.get(), content);
            cairo_pattern_set_filter(content, CAIRO_FILTER_BILINEAR);
            cairo_paint_with_alpha(m.get(), opacity);
        }
    }
    if (vector_) {
        cairo_surface_flush(mask.get());
        gaussianBlurAlpha(cairo_image_surface_get_data(mask.get()), w, h, cairo_image_surface_get_stride(mask.get()),
                          sigma / reduce);
        paintVectorShadow(cr_, mask.get(), reduce, tint, box.x + shadow.x * scale_, box.y + shadow.y * scale_,
                          box.width, box.height);
        return;
    }
    SurfacePtr full = blurredMask(mask.get(), reduce, sigma, box);
    if (full) paintShadow(full.get(), group, tint);
}

// The reduced coverage `mask` blurred, and back to the box's full size (Cairo's own scaled
// masks take a slow path); nothing when it cannot be made.
SurfacePtr Replay::blurredMask(cairo_surface_t* mask, int reduce, double sigma, const DeviceBox& box) {
    const int w = cairo_image_surface_get_width(mask), h = cairo_image_surface_get_height(mask);
    cairo_surface_flush(mask);
    gaussianBlurAlpha(cairo_image_surface_get_data(mask), w, h, cairo_image_surface_get_stride(mask), sigma / reduce);
    SurfacePtr full(reduce == 1 ? cairo_surface_reference(mask)
                                : cairo_image_surface_create(CAIRO_FORMAT_A8, box.width, box.height));
    if (cairo_surface_status(full.get()) != CAIRO_STATUS_SUCCESS) return nullptr;
    if (reduce > 1) {
        cairo_surface_flush(full.get());
        upscaleAlpha(cairo_image_surface_get_data(mask), w, h, cairo_image_surface_get_stride(mask), reduce,
                     cairo_image_surface_get_data(full.get()), box.width, box.height,
                     cairo_image_surface_get_stride(full.get()));
    }
    cairo_surface_mark_dirty(full.get());
    return full;
}

// A shadow kept as its reduced, blurred mask, for the band alone: only the mask's rows the band
// shows are enlarged, with a row of the reduced mask either side so that each is what the whole
// mask enlarged would have there.
void Replay::paintBandOfShadow(cairo_surface_t* reduced, int reduce, const GroupState& group, const Rgba& tint) {
    const DeviceBox& box = group.box;
    const int w = cairo_image_surface_get_width(reduced), h = cairo_image_surface_get_height(reduced);
    const double dy = group.shadow->y * scale_;
    // The full mask's rows that the band's rows sample, two more either side.
    const int need0 = std::max(0, static_cast<int>(std::floor(bands_->top - box.y - dy)) - 2);
    const int need1 = std::min(box.height, static_cast<int>(std::ceil(bands_->bottom - box.y - dy)) + 2);
    if (need1 <= need0) return;
    const int s0 = std::max(0, need0 / reduce - 1), s1 = std::min(h, (need1 + reduce - 1) / reduce + 1);
    const int first = s0 * reduce, rows = std::min(box.height, s1 * reduce) - first;
    if (rows <= 0 || s1 <= s0) return;
    SurfacePtr part(cairo_image_surface_create(CAIRO_FORMAT_A8, box.width, rows));
    if (cairo_surface_status(part.get()) != CAIRO_STATUS_SUCCESS) return;
    cairo_surface_flush(part.get());
    const int stride = cairo_image_surface_get_stride(reduced);
    upscaleAlpha(cairo_image_surface_get_data(reduced) + static_cast<std::ptrdiff_t>(s0) * stride, w, s1 - s0, stride,
                 reduce, cairo_image_surface_get_data(part.get()), box.width, rows,
                 cairo_image_surface_get_stride(part.get()));
    cairo_surface_mark_dirty(part.get());
    GroupState shifted = group;
    shifted.box.y += first;
    paintShadow(part.get(), shifted, tint);
}

void Replay::paintShadow(cairo_surface_t* mask, const GroupState& group, const Rgba& tint) {
    cairo_save(cr_);
    cairo_identity_matrix(cr_);
    cairo_set_source_rgba(cr_, tint.red, tint.green, tint.blue, tint.alpha);
    cairo_mask_surface(cr_, mask, group.box.x + group.shadow->x * scale_, group.box.y + group.shadow->y * scale_);
    cairo_restore(cr_);
}

void clipToWidgetMask(cairo_t* cr, Size size, double cornerRadius) {
    appendWidgetMask(cr, size, cornerRadius);
    cairo_clip(cr);
}

void cutWidgetCorners(cairo_t* cr, Size size, double cornerRadius, int width, int height, double scale) {
    // Only the corners change: cut each corner's square alone, squares on whole pixels so
    // their edges leave no seam.
    const int reach = static_cast<int>(
        std::ceil(std::min(cornerRadius * continuousCornerExtent, std::min(size.width, size.height) / 2) * scale));
    const int right = std::max(0, width - reach), bottom = std::max(0, height - reach);
    cairo_set_operator(cr, CAIRO_OPERATOR_DEST_IN);
    cairo_set_source_rgba(cr, 0, 0, 0, 1);
    for (const auto& [x, y] : {std::pair{0, 0}, std::pair{right, 0}, std::pair{0, bottom}, std::pair{right, bottom}}) {
        cairo_save(cr);
        cairo_identity_matrix(cr);
        cairo_new_path(cr);
        cairo_rectangle(cr, x, y, reach, reach);
        cairo_clip(cr);
        cairo_scale(cr, scale, scale);
        appendWidgetMask(cr, size, cornerRadius);
        cairo_fill(cr);
        cairo_restore(cr);
    }
}

Rgba vibrant(const Rgba& c) {
    const double luma = 0.2126 * c.red + 0.7152 * c.green + 0.0722 * c.blue;
    return {1, 1, 1, std::clamp(luma * c.alpha, 0.0, 1.0)};
}

void vibrantPixels(cairo_surface_t* surface) {
    cairo_surface_flush(surface);
    unsigned char* data = cairo_image_surface_get_data(surface);
    const int w = cairo_image_surface_get_width(surface), h = cairo_image_surface_get_height(surface);
    const int stride = cairo_image_surface_get_stride(surface);
    for (int y = 0; y < h; ++y) {
        auto* row = reinterpret_cast<std::uint32_t*>(data + static_cast<std::ptrdiff_t>(y) * stride);
        for (int x = 0; x < w; ++x) {
            const std::uint32_t p = row[x];
            // Premultiplied: the luma of the stored channels is already luma x alpha.
            const double luma = 0.2126 * ((p >> 16) & 0xff) + 0.7152 * ((p >> 8) & 0xff) + 0.0722 * (p & 0xff);
            const auto v = static_cast<std::uint32_t>(std::clamp(std::lround(luma), 0L, 255L));
            row[x] = (v << 24) | (v << 16) | (v << 8) | v;
        }
    }
    cairo_surface_mark_dirty(surface);
}

}  // namespace platform::toolkit::detail
