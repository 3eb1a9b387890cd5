// Laying out a view tree: a parent proposes a size, the child answers with its own, the parent
// places it. The result is a display list in painting order, plus the frames of every node.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "platform/toolkit/layout/DisplayList.hpp"
#include "platform/toolkit/layout/TextMeasurer.hpp"
#include "platform/toolkit/view/View.hpp"

namespace platform::toolkit {

/// A size offered to a view; a missing dimension asks for the view's ideal length.
struct ProposedSize {
    std::optional<double> width;
    std::optional<double> height;
    bool operator==(const ProposedSize&) const = default;
};

struct LayoutOptions {
    /// Device pixels per point: text sizes are rounded up to a whole pixel and the gaps next to
    /// text are computed on this grid.
    double displayScale = 3;
    /// False where the system removes the container background (lock screen, StandBy): the
    /// content is drawn alone.
    bool showsContainerBackground = true;
};

/// Lays out `root` proposed exactly `canvas` and centred in it, then lists what to draw: the
/// container background over the whole canvas first, then the content back to front. A
/// `widgetURL` gives the first link, covering the whole canvas; links later in the list lie on top.
DisplayList layoutAndRender(const View& root, Size canvas, const TextMeasurer& measurer,
                            const LayoutOptions& options = {});

/// One node of a laid-out tree. `path` names it from the root: "" for the root, then "/<index>"
/// for a stack's child, "/label" for a link's or gauge's label, "/background" for a background
/// view, "/currentValueLabel", "/minimumValueLabel", "/maximumValueLabel" for a gauge's others.
struct NodeFrame {
    std::string path;
    Rect frame;    ///< the view with all its modifiers, in points from the canvas's top left
    Rect content;  ///< the primitive inside its modifiers
    std::string identifier;  ///< the outermost accessibility identifier on the view, if any
};

/// The frames of every node, in tree order (a node before its children).
std::vector<NodeFrame> layoutFrames(const View& root, Size canvas, const TextMeasurer& measurer,
                                    const LayoutOptions& options = {});

/// The size `view` takes for `proposal`, outside any stack and with the default environment.
Size sizeThatFits(const View& view, ProposedSize proposal, const TextMeasurer& measurer,
                  const LayoutOptions& options = {});

}  // namespace platform::toolkit
