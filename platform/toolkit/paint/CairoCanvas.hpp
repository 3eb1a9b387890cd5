// Paints a display list with Cairo into PNG, SVG or plain pixels.
#pragma once

#include <functional>
#include <string>
#include <string_view>

#include "platform/imaging/Image.hpp"
#include "platform/toolkit/layout/DisplayList.hpp"
#include "platform/toolkit/paint/Canvas.hpp"
#include "platform/toolkit/paint/ColorCatalog.hpp"
#include "platform/toolkit/paint/PangoTextMeasurer.hpp"
#include "platform/toolkit/paint/SymbolSet.hpp"

namespace platform::toolkit {

enum class RenderStatus {
    Rendered,       ///< bytes or pixels hold the picture
    InvalidScale,   ///< the scale is not 1, 2 or 3
    InvalidCanvas,  ///< the canvas has no area, is not finite or is larger than any widget can be
    DrawingFailed,  ///< Cairo could not make the surface or the file
};

struct RenderedBytes {
    RenderStatus status = RenderStatus::DrawingFailed;
    std::string bytes;    ///< the PNG or SVG file
    std::string message;  ///< why, for a status other than Rendered
};

struct RenderedPixels {
    RenderStatus status = RenderStatus::DrawingFailed;
    imaging::PixelBuffer pixels;
    std::string message;
};

class CairoCanvas {
public:
    explicit CairoCanvas(const PangoTextMeasurer& text, const ColorCatalog& colors = ColorCatalog::builtIn(),
                         const SymbolSet& symbols = SymbolSet::builtIn());

    /// Painted in bands of rows, each band's rows encoded before the next is painted.
    RenderedBytes renderPng(const DisplayList& list, const CanvasOptions& options) const;
    /// As above, handing the file's bytes to `sink` as they are ready (false from it fails the
    /// render); `bytes` of the result holds them too only with `keepBytes`.
    RenderedBytes renderPng(const DisplayList& list, const CanvasOptions& options,
                            const std::function<bool(std::string_view)>& sink, bool keepBytes) const;
    RenderedBytes renderSvg(const DisplayList& list, const CanvasOptions& options) const;
    /// As above, handing the file's bytes to `sink` as they are written (false from it fails the
    /// render), none of them kept in the result.
    RenderedBytes renderSvg(const DisplayList& list, const CanvasOptions& options,
                            const std::function<bool(std::string_view)>& sink) const;
    RenderedPixels renderPixels(const DisplayList& list, const CanvasOptions& options) const;

    /// The canvas size in points for these options: the family's size on the device, or the
    /// display list's own size when no family is given.
    static Size canvasSize(const DisplayList& list, const CanvasOptions& options);

private:
    const PangoTextMeasurer& text_;
    const ColorCatalog& colors_;
    const SymbolSet& symbols_;
};

/// The process's shared measurer (the program's fonts) and a canvas that paints with it. Layout
/// should measure with the same measurer that paints. They read the program's data folder, and
/// throw std::runtime_error saying what is missing when it cannot be read.
const PangoTextMeasurer& defaultTextMeasurer();
const CairoCanvas& defaultCanvas();

/// Shorthands for `defaultCanvas()`.
RenderedBytes renderPng(const DisplayList& list, const CanvasOptions& options);
RenderedBytes renderSvg(const DisplayList& list, const CanvasOptions& options);

}  // namespace platform::toolkit
