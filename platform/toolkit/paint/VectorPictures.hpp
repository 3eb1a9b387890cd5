// Pictures in vector output. Cairo's SVG writer embeds every picture as a PNG file of its own
// making, through a slow encoder, once for every surface it is handed; and it draws a coloured
// mask as the colour painted through an embedded grey picture. Here pictures reach it already
// encoded, a picture drawn twice in a document is one surface, and a shadow is one small picture
// of its own colour, which the document enlarges.
#pragma once

#include <cairo.h>

#include <memory>

#include "platform/imaging/Image.hpp"
#include "platform/toolkit/view/Style.hpp"

namespace platform::toolkit::detail {

/// The surface that draws `buffer` (premultiplied ARGB32) on the vector target of `cr`, with
/// its PNG file attached: one surface per buffer for the whole document, kept, with the buffer,
/// as long as the target. Nothing when Cairo cannot make it.
cairo_surface_t* vectorPicture(cairo_t* cr, const std::shared_ptr<const imaging::PixelBuffer>& buffer);

/// Attaches the PNG file of an ARGB32 image surface that is drawn once, for the SVG writer to
/// embed as it is.
void attachPng(cairo_surface_t* surface);

/// A shadow on the vector target of `cr`: `coverage` (A8, blurred) at one pixel for every
/// `reduce` device pixels, enlarged and tinted, drawn over the device box at (`x`, `y`) of
/// `width` x `height` pixels. The raster painter draws the same thing as `tint` through the
/// coverage enlarged by `upscaleAlpha`.
void paintVectorShadow(cairo_t* cr, cairo_surface_t* coverage, int reduce, const Rgba& tint, double x, double y,
                       int width, int height);

}  // namespace platform::toolkit::detail
