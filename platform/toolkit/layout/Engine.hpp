// Internals of the layout engine, shared by its source files: the environment, nodes of the
// modifier chain, spacing preferences and the engine that measures and renders.
#pragma once

#include <deque>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <tuple>
#include <vector>

#include "platform/toolkit/layout/Layout.hpp"

namespace platform::toolkit::detail {

/// What passes down the tree: the nearest setting wins.
struct Environment {
    Font font = Font::body();
    std::optional<FontWeight> weight;
    std::optional<FontDesign> design;
    std::optional<FontWidth> width;
    Paint foreground = Color::primary();
    std::optional<int> lineLimit;
    TextAlignment textAlignment = TextAlignment::Leading;
    std::optional<Paint> tint;
    GaugeStyle gaugeStyle = GaugeStyle::Automatic;
    /// The axis of the stack whose direct child this is (through its modifiers); spacers need it.
    std::optional<Axis> stackAxis;
};

/// The environment inside `m`, for everything that `m` wraps.
Environment enter(Environment env, const Modifier& m);

/// `paint` faded by `opacity`.
Paint faded(Paint paint, double opacity);

/// A view with its first `level` modifiers applied: level 0 is the bare primitive, the full view
/// has every modifier.
struct Node {
    const View* view = nullptr;
    std::size_t level = 0;
    bool isPrimitive() const { return level == 0; }
    const Modifier& outer() const { return view->modifiers[level - 1]; }
    Node inner() const { return {view, level - 1}; }
};
inline Node whole(const View& v) { return {&v, v.modifiers.size()}; }

// ---------------------------------------------------------------------------------------------
// Fonts and metrics

ResolvedFont resolveFont(const Environment& env);
/// Tracking in points for the system font at `size`.
double trackingFor(double size, FontDesign design);

/// The system font's vertical metrics, in em.
inline constexpr double ascenderEm = 0.9521;
inline constexpr double descenderEm = 0.2412;
inline constexpr double capHeightEm = 0.7046;
inline constexpr double defaultSpacing = 8;
/// The accent colour that tints links and controls when no tint is set.
inline const Color accentColor = Color::rgb(0, 122.0 / 255, 1);

/// `v` rounded up to the next whole device pixel.
double ceilToPixel(double v, double scale);

// ---------------------------------------------------------------------------------------------
// Spacing between stack neighbours

/// One preference on an edge: a plain view, or text of a given size (gaps from font metrics).
struct SpacingAtom {
    bool text = false;
    double fontSize = 0;
};
/// Per-edge preferences. An empty edge (a spacer) wants no gap at all.
struct EdgeSpacing {
    std::vector<SpacingAtom> top, leading, bottom, trailing;
    static EdgeSpacing plain();
    static EdgeSpacing none() { return {}; }
};

/// The gap between `first` (above or before) and `second` along `axis`.
double spacingBetween(const EdgeSpacing& first, const EdgeSpacing& second, Axis axis, double scale);

// ---------------------------------------------------------------------------------------------
// Frames and padding: what each wrapper proposes, answers and where it puts its child

ProposedSize paddingProposal(const EdgeInsets& e, ProposedSize p);
Size paddingSize(const EdgeInsets& e, Size child);

ProposedSize fixedFrameProposal(const FixedFrame& f, ProposedSize p);
Size fixedFrameSize(const FixedFrame& f, Size child);

ProposedSize flexibleFrameProposal(const FlexibleFrame& f, ProposedSize p);
Size flexibleFrameSize(const FlexibleFrame& f, ProposedSize p, Size child);

/// The proposal for the child of an aspect-ratio modifier; `ideal` gives the child's ideal size.
ProposedSize aspectRatioProposal(const AspectRatio& a, ProposedSize p, const std::function<Size()>& ideal);

/// Where a child of `child` size goes inside `box` by `alignment` (may overflow on either side).
Rect align(Rect box, Size child, Alignment alignment);

// ---------------------------------------------------------------------------------------------
// The engine

struct StackPlan {
    std::vector<ProposedSize> proposals;
    std::vector<Size> sizes;
    std::vector<double> gaps;  ///< gaps[i] lies before child i (gaps[0] = 0)
    Size size;
};

class Engine {
public:
    Engine(const TextMeasurer& measurer, LayoutOptions options) : measurer_(measurer), options_(options) {}

    Size measure(Node node, const Environment& env, ProposedSize p);
    /// Renders `node`, which measured `rect.size()` for `p`, at `rect`.
    void render(Node node, const Environment& env, ProposedSize p, Rect rect, const std::string& path,
                std::size_t frameIndex);
    /// Renders a whole view (records its frame) measured and placed by the caller.
    void renderView(const View& view, const Environment& env, ProposedSize p, Rect rect, const std::string& path);

    EdgeSpacing spacing(Node node, const Environment& env);
    double layoutPriority(const View& view) const;

    const TextMeasurer& measurer() const { return measurer_; }
    const LayoutOptions& options() const { return options_; }

    DisplayList list;
    std::vector<NodeFrame> frames;
    bool recordFrames = false;
    std::optional<Paint> containerBackground;
    std::optional<std::string> widgetUrl;

private:
    Size measurePrimitive(const View& view, const Environment& env, ProposedSize p);
    void renderPrimitive(const View& view, const Environment& env, ProposedSize p, Rect rect, const std::string& path);

    // Stacks.cpp
    StackPlan planStack(const Stack& s, const Environment& env, ProposedSize p);
    Size measureStack(const Stack& s, const Environment& env, ProposedSize p);
    void renderStack(const Stack& s, const Environment& env, ProposedSize p, Rect rect, const std::string& path);
    EdgeSpacing stackSpacing(const Stack& s, const Environment& env);
    Environment childEnvironment(const Stack& s, const Environment& env) const;

    // Text.cpp
    TextRun textRun(std::string text, const Environment& env) const;
    Size measureText(const Text& t, const Environment& env, ProposedSize p);
    Size measureImage(const Image& img, const Environment& env, ProposedSize p);
    void renderImage(const Image& img, const Environment& env, Rect rect);

    // Gauge.cpp
    Size measureGauge(const Gauge& g, const Environment& env, ProposedSize p);
    void renderGauge(const Gauge& g, const Environment& env, Rect rect, const std::string& path);

    /// A label as the stack of its symbol and title, made once per label and kept here.
    const View& lowered(const Label& label);

    const TextMeasurer& measurer_;
    LayoutOptions options_;
    using Key = std::tuple<const View*, std::size_t, double, double>;
    std::map<Key, Size> cache_;
    std::map<std::pair<const View*, std::size_t>, EdgeSpacing> spacingCache_;
    std::map<const Label*, const View*> loweredLabels_;
    std::deque<View> synthetic_;
};

}  // namespace platform::toolkit::detail
