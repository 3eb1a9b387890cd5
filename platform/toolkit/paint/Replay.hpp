// Internals of the painter, shared by its source files and by nothing else (so Cairo may appear
// here): the replay of a display list, whose drawing is spread over PaintShapes, PaintText,
// PaintImages and PaintEffects by what it draws, and the geometry those share.
#pragma once

#include <cairo.h>

#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <vector>

#include "platform/foundation/Workers.hpp"
#include "platform/imaging/Image.hpp"
#include "platform/toolkit/layout/DisplayList.hpp"
#include "platform/toolkit/paint/ColorCatalog.hpp"
#include "platform/toolkit/paint/PangoTextMeasurer.hpp"
#include "platform/toolkit/paint/Path.hpp"
#include "platform/toolkit/paint/SymbolSet.hpp"

namespace platform::toolkit::detail {

struct SurfaceDestroy {
    void operator()(cairo_surface_t* s) const { cairo_surface_destroy(s); }
};
struct ContextDestroy {
    void operator()(cairo_t* c) const { cairo_destroy(c); }
};
struct PatternDestroy {
    void operator()(cairo_pattern_t* p) const { cairo_pattern_destroy(p); }
};
using SurfacePtr = std::unique_ptr<cairo_surface_t, SurfaceDestroy>;
using ContextPtr = std::unique_ptr<cairo_t, ContextDestroy>;
using PatternPtr = std::unique_ptr<cairo_pattern_t, PatternDestroy>;

bool finite(const Rect& r);

/// Adds the path to the context's current path.
void appendPath(cairo_t* cr, const Path& path);

/// The smallest rectangle holding `r` mapped through `m`.
Rect transformedBounds(const Rect& r, const cairo_matrix_t& m);

/// Whether a group's rotation turns anything (finite, not zero).
bool usableRotation(const std::optional<Rotation>& r);
/// A group's turn about its anchor, from the space inside the group to the space around it.
cairo_matrix_t rotationMatrix(const Rotation& rotation);

/// The linear part of a matrix (what maps distances), with the drawing library's arithmetic but
/// none of its calls: sizes can be found before the library is loaded.
struct Linear {
    double xx = 1, yx = 0, xy = 0, yy = 1;

    static Linear of(const cairo_matrix_t& m) { return {m.xx, m.yx, m.xy, m.yy}; }
    /// A group's turn (rotationMatrix without its translations, which map no distance).
    static Linear turn(const Rotation& rotation);
    /// `first`, then `then`: as cairo_matrix_multiply(&out, &first, &then).
    static Linear product(const Linear& first, const Linear& then);
};

/// The device pixels an image drawn in `rect` covers under `toDevice`, width and height: the
/// size it is decoded at. Nothing for an empty size or one past what the decoder is asked for
/// (a broken layout's absurd size).
std::optional<std::pair<int, int>> drawnPixelSize(const Rect& rect, const Linear& toDevice);
inline std::optional<std::pair<int, int>> drawnPixelSize(const Rect& rect, const cairo_matrix_t& toDevice) {
    return drawnPixelSize(rect, Linear::of(toDevice));
}

/// Blends two premultiplied pixels, weight w of b in 0..256, all four channels at once: each
/// channel (a * (256 - w) + b * w) >> 8.
std::uint32_t mix(std::uint32_t a, std::uint32_t b, std::uint32_t w);
/// The bilinear blend of the four texels at `at` (and its right neighbour, and the two below):
/// across by `wx`, then down by `wy` (both 0..255), as mix does it.
std::uint32_t bilinear(const std::uint8_t* at, std::ptrdiff_t stride, std::uint32_t wx, std::uint32_t wy);

/// Whole device pixels of the canvas.
struct DeviceBox {
    int x = 0, y = 0, width = 0, height = 0;
};

/// The device pixels that a rectangle in device space touches, and one more on each side, kept
/// on a canvas of `width` x `height` pixels.
DeviceBox pixelsAround(const Rect& r, int width, int height);

/// Lock-screen vibrancy: what shows is brightness, as white over whatever lies behind. For one
/// colour, and for finished pixels.
Rgba vibrant(const Rgba& c);
void vibrantPixels(cairo_surface_t* surface);

/// The home screen's rounded mask over a widget of `size` points, drawn on a context whose user
/// space is in points: as a clip (for vector output, before drawing), or cut out of finished
/// pixels, `width` x `height` of them at `scale` per point.
void clipToWidgetMask(cairo_t* cr, Size size, double cornerRadius);
void cutWidgetCorners(cairo_t* cr, Size size, double cornerRadius, int width, int height, double scale);

/// Where one command can draw, in the space it is given in (nothing for a group, or for a
/// command that draws nothing).
std::optional<Rect> commandBounds(const DisplayCommand& command);

/// A PNG picture drawn at its own size on a canvas painted in bands: its rows decoded as the
/// bands come down to them, only those near the band kept (PaintImages.cpp).
class StreamedRows;

/// True when a banded canvas draws `image` at `width` x `height` device pixels, upright, from
/// its rows as the bands reach them: a PNG file of that size whose rows come in order. Such a
/// picture is never decoded whole.
bool drawnFromRows(const imaging::Image& image, int width, int height);

/// A canvas painted in bands of rows, each band a replay of the list onto a surface holding only
/// those rows. A first replay finds the device rows each command can touch, so that a band
/// skips what lies wholly outside it; work a command does once for several bands (a decoded
/// picture, a shadow's mask) is kept while the bands cross it. Bands may be painted side by
/// side: each has its own copy of this (its own `top` and `bottom`), all sharing what is kept.
struct Bands {
    struct Rows {
        int top = 0, bottom = 0;  ///< device rows, bottom excluded; empty: draws nothing
        std::size_t end = 0;      ///< a group: the index of its EndGroup (or the list's end)
    };
    std::vector<Rows> rows;   ///< by command index; a group's covers its content and shadow
    int top = 0, bottom = 0;  ///< the band being painted
    /// How far below the band its pictures are decoded ahead, in rows (at least a band).
    int aheadRows = 0;
    /// Some picture is drawn from its rows as the bands reach them, which must then come in
    /// order, one at a time.
    bool streams = false;

    struct Kept {
        std::mutex making;  ///< held while a shadow mask is made, and while what is kept is read or set
        imaging::Image image;
        std::shared_ptr<const imaging::PixelBuffer> pixels;
        SurfacePtr shadow;   ///< a group's shadow mask, from its whole content: reduced and blurred
        std::shared_ptr<StreamedRows> streamed;  ///< a PNG picture's rows near the band
        bool drawnAsDecoded = false;  ///< drawn from the rows of a decode: its pixels are let go after
        int x = 0, y = 0;
    };

    bool crosses(std::size_t command) const {
        const Rows& r = rows[command];
        return r.top < r.bottom && r.top < bottom && r.bottom > top;
    }
    /// What command `command` keeps, made empty the first time. Stays in place until the bands
    /// have passed the command's rows; its `making` lock is the caller's to take.
    Kept& kept(std::size_t command);
    /// What command `command` keeps, if anything.
    Kept* find(std::size_t command) const;
    /// Whether command `command` keeps decoded pixels.
    bool keepsPixels(std::size_t command) const;
    /// Drops what the bands have passed: all that lies above `row`. Its pictures' pixels are
    /// let go too, so that the canvas holds only those near the band.
    void passed(int row);
    /// Keeps decodes started for bands to come until the bands are done with.
    void decodingAhead(foundation::Joined<void> decodes);

private:
    struct Store {
        std::mutex mutex;
        std::map<std::size_t, Kept> kept;  ///< by command index
        std::vector<foundation::Joined<void>> decodes;  ///< last: destroyed, so waited for, first
    };
    std::shared_ptr<Store> store_ = std::make_shared<Store>();
};

struct GroupState {
    bool pushed = false;  // content goes to an intermediate surface covering only `box`
    DeviceBox box;
    double outerOpacity = 1;  // vector output: the opacity around the group
    double opacity = 1;
    std::optional<Shadow> shadow;
    std::size_t begin = 0, end = 0;  // the group's commands, its BeginGroup to its EndGroup
};

/// One replay of a display list onto a context whose user space is in points.
class Replay {
public:
    Replay(cairo_t* cr, const PangoTextMeasurer& text, const ColorCatalog& colors, const SymbolSet& symbols,
           Appearance appearance, bool vibrantColors, int deviceWidth, int deviceHeight, double scale)
        : cr_(cr), text_(text), colors_(colors), symbols_(symbols), appearance_(appearance),
          vibrant_(vibrantColors), deviceWidth_(deviceWidth), deviceHeight_(deviceHeight), scale_(scale) {}

    void run(const DisplayList& list) { run(list.commands, 0, list.commands.size(), false); }
    /// With `bareFirstGroup`, the group opened at `begin` is drawn without its shadow; with
    /// `contentAlone` also without its opacity (its content as a shadow is cut from).
    void run(const std::vector<DisplayCommand>& commands, std::size_t begin, std::size_t end, bool bareFirstGroup,
             bool contentAlone = false);

    /// Draws pictures as the rectangles they cover (for coverage masks, where decoding them
    /// again at another size would be wasted).
    void coverageOnly() { coverageOnly_ = true; }
    /// Draws pictures whose format has no transparency as the coverage they have, without
    /// their pixels: for a shadow's mask, which takes only coverage, made without waiting for
    /// the pictures to decode.
    void opaquePicturesAsCoverage() { opaqueAsCoverage_ = true; }
    /// The output is vector: Cairo's groups are recordings, which it cannot paint into masks.
    void vectorOutput() { vector_ = true; }
    /// Paints the band `bands` names, skipping what lies outside it.
    void inBand(Bands& bands) { bands_ = &bands; }
    /// Draws nothing but the shadow mask of the group opened by command `group`, kept in
    /// `bands` for the bands that cross it.
    void shadowMaskOnly(Bands& bands, std::size_t group) {
        bands_ = &bands;
        shadowOf_ = group;
    }
    /// Draws nothing: fills `bands.rows` for the list replayed.
    void measureInto(Bands& bands) {
        bands_ = &bands;
        measuring_ = true;
    }

private:
    // Colours and paints (CairoCanvas.cpp).
    Rgba resolve(const Color& color) const;
    bool setSource(const Paint& paint, const Rect& rect);

    // PaintShapes.cpp
    void draw(const FillShape& c);
    void draw(const StrokeArc& c);

    // PaintText.cpp
    void draw(const DrawText& c);
    void draw(const DrawSymbol& c);

    // PaintImages.cpp
    struct Upright {
        SurfacePtr surface;
        int x = 0, y = 0;
    };
    void draw(const DrawImage& c);
    std::shared_ptr<const imaging::PixelBuffer> pixelsFor(const DrawImage& c, int width, int height);
    bool drawStreamed(const DrawImage& c, int width, int height);
    /// The device pixels a picture mapped onto the canvas can reach.
    struct Shown {
        DeviceBox box;      ///< all it covers, and a pixel more each side
        DeviceBox visible;  ///< the part of the box the clip shows (a pixel more each side for
                            ///< the clip's antialiased edge)
    };
    /// Where a picture of `width` x `height` mapped by `toDevice` shows; nothing when nowhere.
    std::optional<Shown> pixelsShown(int width, int height, const cairo_matrix_t& toDevice) const;
    /// How many of a picture's `height` rows, from its top, drawing it where `shown` samples.
    static int rowsSampled(const Shown& shown, const cairo_matrix_t& toDevice, int height);
    /// `texels` null: a fully opaque picture of `width` x `height`, for its coverage alone.
    std::optional<Upright> turnedImage(const std::uint8_t* texels, int stride, int width, int height,
                                       const cairo_matrix_t& toDevice, const Shown& shown) const;

    // PaintEffects.cpp: groups with their clips, rotations, opacity and shadows.
    void draw(const BeginGroup& c);
    void draw(const EndGroup&);
    DeviceBox deviceBox(const Rect& r) const;
    void measure(const DisplayCommand& command);
    void drawShadow(cairo_pattern_t* content, const GroupState& group);
    void paintShadow(cairo_surface_t* mask, const GroupState& group, const Rgba& tint);
    void paintBandOfShadow(cairo_surface_t* reduced, int reduce, const GroupState& group, const Rgba& tint);
    void captureShadow(const GroupState& group);
    SurfacePtr blurredMask(cairo_surface_t* mask, int reduce, double sigma, const DeviceBox& box);

    cairo_t* cr_;
    const PangoTextMeasurer& text_;
    const ColorCatalog& colors_;
    const SymbolSet& symbols_;
    Appearance appearance_;
    bool vibrant_;
    int deviceWidth_, deviceHeight_;
    double scale_;
    std::vector<GroupState> groups_;
    const std::vector<DisplayCommand>* commands_ = nullptr;
    std::size_t next_ = 0;  // the command being drawn
    bool coverageOnly_ = false;
    bool opaqueAsCoverage_ = false;
    bool vector_ = false;
    double opacity_ = 1;  // vector output: the product of the open groups' opacities
    Bands* bands_ = nullptr;
    bool measuring_ = false;
    std::optional<std::size_t> shadowOf_;  ///< the group whose shadow mask alone is made
};

}  // namespace platform::toolkit::detail
