// Padding, fixed and flexible frames and aspect ratios: what each proposes to its child, the size
// it answers with, and where the child goes.
#include <algorithm>
#include <cmath>

#include "platform/toolkit/layout/Engine.hpp"

namespace platform::toolkit::detail {
namespace {

std::optional<double> shrink(std::optional<double> v, double by) {
    if (!v) return v;
    return std::max(0.0, *v - by);
}

double factor(HorizontalAlignment a) {
    switch (a) {
        case HorizontalAlignment::Leading: return 0;
        case HorizontalAlignment::Center: return 0.5;
        case HorizontalAlignment::Trailing: return 1;
    }
    return 0.5;
}

double factor(VerticalAlignment a) {
    switch (a) {
        case VerticalAlignment::Top:
        case VerticalAlignment::FirstTextBaseline: return 0;
        case VerticalAlignment::Center: return 0.5;
        case VerticalAlignment::Bottom:
        case VerticalAlignment::LastTextBaseline: return 1;
    }
    return 0.5;
}

std::optional<double> clampProposal(std::optional<double> p, std::optional<double> lo, std::optional<double> hi,
                                    std::optional<double> ideal) {
    if (!p) return ideal;
    double v = *p;
    if (lo) v = std::max(v, *lo);
    if (hi) v = std::min(v, *hi);
    return v;
}

double flexibleLength(std::optional<double> lo, std::optional<double> ideal, std::optional<double> hi,
                      std::optional<double> proposed, double child) {
    if (!lo && !hi) return child;
    // Without a proposal the frame is as long as its ideal length, or else its child.
    const double p = proposed.value_or(ideal.value_or(child));
    if (lo && hi) return std::max(*lo, std::min(p, *hi));
    if (lo) return std::max(*lo, std::min(p, child));
    return std::min(*hi, std::max(p, child));
}

// Lengths that make no sense are dropped, as the toolkit drops an invalid frame dimension:
// nothing that is not a number, no infinite fixed or minimum length, nothing below zero.
std::optional<double> length(std::optional<double> v, bool infiniteAllowed) {
    if (!v || std::isnan(*v) || (!infiniteAllowed && std::isinf(*v))) return std::nullopt;
    return std::max(0.0, *v);
}

FixedFrame clean(const FixedFrame& f) { return {length(f.width, false), length(f.height, false), f.alignment}; }

FlexibleFrame clean(const FlexibleFrame& f) {
    FlexibleFrame c{length(f.minWidth, false), length(f.idealWidth, false), length(f.maxWidth, true),
                    length(f.minHeight, false), length(f.idealHeight, false), length(f.maxHeight, true), f.alignment};
    // Contradictory bounds: the minimum wins.
    if (c.minWidth && c.maxWidth && *c.maxWidth < *c.minWidth) c.maxWidth = c.minWidth;
    if (c.minHeight && c.maxHeight && *c.maxHeight < *c.minHeight) c.maxHeight = c.minHeight;
    return c;
}

double inset(double v) { return std::isfinite(v) ? v : 0; }

EdgeInsets clean(const EdgeInsets& e) { return {inset(e.top), inset(e.leading), inset(e.bottom), inset(e.trailing)}; }

}  // namespace

ProposedSize paddingProposal(const EdgeInsets& insets, ProposedSize p) {
    const EdgeInsets e = clean(insets);
    return {shrink(p.width, e.leading + e.trailing), shrink(p.height, e.top + e.bottom)};
}

Size paddingSize(const EdgeInsets& insets, Size child) {
    const EdgeInsets e = clean(insets);
    return {std::max(0.0, child.width + e.leading + e.trailing), std::max(0.0, child.height + e.top + e.bottom)};
}

ProposedSize fixedFrameProposal(const FixedFrame& frame, ProposedSize p) {
    const FixedFrame f = clean(frame);
    return {f.width ? f.width : p.width, f.height ? f.height : p.height};
}

Size fixedFrameSize(const FixedFrame& frame, Size child) {
    const FixedFrame f = clean(frame);
    return {f.width.value_or(child.width), f.height.value_or(child.height)};
}

ProposedSize flexibleFrameProposal(const FlexibleFrame& frame, ProposedSize p) {
    const FlexibleFrame f = clean(frame);
    return {clampProposal(p.width, f.minWidth, f.maxWidth, f.idealWidth),
            clampProposal(p.height, f.minHeight, f.maxHeight, f.idealHeight)};
}

Size flexibleFrameSize(const FlexibleFrame& frame, ProposedSize p, Size child) {
    const FlexibleFrame f = clean(frame);
    return {std::max(0.0, flexibleLength(f.minWidth, f.idealWidth, f.maxWidth, p.width, child.width)),
            std::max(0.0, flexibleLength(f.minHeight, f.idealHeight, f.maxHeight, p.height, child.height))};
}

ProposedSize aspectRatioProposal(const AspectRatio& a, ProposedSize p, const std::function<Size()>& ideal) {
    if (!p.width && !p.height) return p;
    double ratio = 1;  // width over height
    if (a.ratio && std::isfinite(*a.ratio) && *a.ratio > 0) {
        ratio = *a.ratio;
    } else {
        const Size s = ideal();
        if (s.width > 0 && s.height > 0 && std::isfinite(s.width) && std::isfinite(s.height) && s.width != s.height)
            ratio = s.width / s.height;
    }
    // A missing dimension is unconstrained: the other one decides.
    if (!p.width) return {*p.height * ratio, *p.height};
    if (!p.height) return {*p.width, *p.width / ratio};
    const double w = *p.width, h = *p.height;
    if (std::isinf(w) && std::isinf(h)) return {w, h};
    if (std::isinf(w)) return a.mode == ContentMode::Fit ? ProposedSize{h * ratio, h} : ProposedSize{w, h};
    if (std::isinf(h)) return a.mode == ContentMode::Fit ? ProposedSize{w, w / ratio} : ProposedSize{w, h};
    const double scale = a.mode == ContentMode::Fit ? std::min(w / ratio, h) : std::max(w / ratio, h);
    return {scale * ratio, scale};
}

Rect align(Rect box, Size child, Alignment alignment) {
    return {box.x + (box.width - child.width) * factor(alignment.horizontal),
            box.y + (box.height - child.height) * factor(alignment.vertical), child.width, child.height};
}

}  // namespace platform::toolkit::detail
