// The engine's core: measuring and rendering a node of the modifier chain, the environment, and
// the public entry points.
#include <algorithm>
#include <cmath>

#include "platform/toolkit/layout/Engine.hpp"

namespace platform::toolkit::detail {
namespace {

template <class... F>
struct Overloaded : F... {
    using F::operator()...;
};
template <class... F>
Overloaded(F...) -> Overloaded<F...>;

// Proposals are never negative, so -1 stands for a missing dimension in the cache key.
double keyOf(std::optional<double> v) { return v ? *v : -1; }

std::optional<double> sanitized(std::optional<double> v) {
    if (!v || std::isnan(*v)) return std::nullopt;
    return std::max(0.0, *v);
}

ProposedSize sanitized(ProposedSize p) { return {sanitized(p.width), sanitized(p.height)}; }

}  // namespace

Environment enter(Environment env, const Modifier& m) {
    std::visit(Overloaded{
                   [&](const SetFont& f) {
                       env.font = f.font;
                       // A font that names its own weight, design or width overrides those set further out.
                       if (f.font.weight) env.weight.reset();
                       if (f.font.design) env.design.reset();
                       if (f.font.width) env.width.reset();
                   },
                   [&](const SetFontWeight& w) { env.weight = w.weight; },
                   [&](const SetFontDesign& d) { env.design = d.design; },
                   [&](const SetFontWidth& w) { env.width = w.width; },
                   [&](const SetForeground& f) { env.foreground = f.paint; },
                   [&](const SetLineLimit& l) { env.lineLimit = l.limit; },
                   [&](const SetTextAlignment& a) { env.textAlignment = a.alignment; },
                   [&](const SetTint& t) { env.tint = t.paint; },
                   [&](const SetGaugeStyle& g) { env.gaugeStyle = g.style; },
                   [](const auto&) {},
               },
               m);
    return env;
}

Paint faded(Paint paint, double opacity) {
    if (auto* c = std::get_if<Color>(&paint)) {
        c->opacity *= opacity;
    } else {
        for (auto& stop : std::get<LinearGradient>(paint).stops) stop.color.opacity *= opacity;
    }
    return paint;
}

Size Engine::measure(Node node, const Environment& env, ProposedSize p) {
    p = sanitized(p);
    const Key key{node.view, node.level, keyOf(p.width), keyOf(p.height)};
    if (auto it = cache_.find(key); it != cache_.end()) return it->second;

    Size size;
    if (node.isPrimitive()) {
        size = measurePrimitive(*node.view, env, p);
    } else {
        const Node inner = node.inner();
        const Environment innerEnv = enter(env, node.outer());
        size = std::visit(
            Overloaded{
                [&](const Padding& m) { return paddingSize(m.insets, measure(inner, innerEnv, paddingProposal(m.insets, p))); },
                [&](const FixedFrame& m) { return fixedFrameSize(m, measure(inner, innerEnv, fixedFrameProposal(m, p))); },
                [&](const FlexibleFrame& m) {
                    return flexibleFrameSize(m, p, measure(inner, innerEnv, flexibleFrameProposal(m, p)));
                },
                [&](const AspectRatio& m) {
                    return measure(inner, innerEnv,
                                   aspectRatioProposal(m, p, [&] { return measure(inner, innerEnv, ProposedSize{}); }));
                },
                [&](const auto&) { return measure(inner, innerEnv, p); },
            },
            node.outer());
    }
    size.width = std::max(0.0, std::isnan(size.width) ? 0.0 : size.width);
    size.height = std::max(0.0, std::isnan(size.height) ? 0.0 : size.height);
    cache_.emplace(key, size);
    return size;
}

Size Engine::measurePrimitive(const View& view, const Environment& env, ProposedSize p) {
    Environment contentEnv = env;
    contentEnv.stackAxis.reset();
    return std::visit(
        Overloaded{
            [&](const Stack& s) { return measureStack(s, env, p); },
            [&](const Spacer& s) {
                const double minLength = std::max(0.0, s.minLength.value_or(defaultSpacing));
                const double w = std::max(minLength, p.width.value_or(minLength));
                const double h = std::max(minLength, p.height.value_or(minLength));
                if (env.stackAxis == Axis::Horizontal) return Size{w, 0};
                if (env.stackAxis == Axis::Vertical) return Size{0, h};
                return Size{w, h};
            },
            [&](const Text& t) { return measureText(t, env, p); },
            [&](const Label& l) { return measure(whole(lowered(l)), contentEnv, p); },
            [&](const Image& i) { return measureImage(i, env, p); },
            [&](const Link& l) { return l.label.empty() ? Size{} : measure(whole(l.label.front()), contentEnv, p); },
            [&](const Gauge& g) { return measureGauge(g, contentEnv, p); },
            [&](const Shape&) { return Size{p.width.value_or(10), p.height.value_or(10)}; },
            [&](const Fill&) { return Size{p.width.value_or(10), p.height.value_or(10)}; },
        },
        view.primitive);
}

void Engine::renderView(const View& view, const Environment& env, ProposedSize p, Rect rect, const std::string& path) {
    std::size_t index = frames.size();
    if (recordFrames) {
        std::string identifier;
        for (const auto& m : view.modifiers)
            if (const auto* a = std::get_if<AccessibilityIdentifier>(&m)) identifier = a->identifier;
        frames.push_back({path, rect, rect, std::move(identifier)});
    }
    render(whole(view), env, p, rect, path, index);
}

void Engine::render(Node node, const Environment& env, ProposedSize p, Rect rect, const std::string& path,
                    std::size_t frameIndex) {
    p = sanitized(p);
    if (node.isPrimitive()) {
        if (recordFrames && frameIndex < frames.size()) frames[frameIndex].content = rect;
        renderPrimitive(*node.view, env, p, rect, path);
        return;
    }
    const Node inner = node.inner();
    const Environment innerEnv = enter(env, node.outer());
    auto renderInner = [&](ProposedSize cp, Rect childRect) { render(inner, innerEnv, cp, childRect, path, frameIndex); };
    auto group = [&](BeginGroup g) {
        list.commands.emplace_back(std::move(g));
        renderInner(p, rect);
        list.commands.emplace_back(EndGroup{});
    };
    std::visit(
        Overloaded{
            [&](const Padding& m) {
                const ProposedSize cp = paddingProposal(m.insets, p);
                const Size cs = measure(inner, innerEnv, cp);
                const double leading = std::isfinite(m.insets.leading) ? m.insets.leading : 0;
                const double top = std::isfinite(m.insets.top) ? m.insets.top : 0;
                renderInner(cp, {rect.x + leading, rect.y + top, cs.width, cs.height});
            },
            [&](const FixedFrame& m) {
                const ProposedSize cp = fixedFrameProposal(m, p);
                renderInner(cp, align(rect, measure(inner, innerEnv, cp), m.alignment));
            },
            [&](const FlexibleFrame& m) {
                const ProposedSize cp = flexibleFrameProposal(m, p);
                renderInner(cp, align(rect, measure(inner, innerEnv, cp), m.alignment));
            },
            [&](const AspectRatio& m) {
                const ProposedSize cp =
                    aspectRatioProposal(m, p, [&] { return measure(inner, innerEnv, ProposedSize{}); });
                renderInner(cp, align(rect, measure(inner, innerEnv, cp), Alignment::center()));
            },
            [&](const ClipShape& m) {
                BeginGroup g;
                g.clip = std::make_pair(rect, m.shape);
                group(std::move(g));
            },
            [&](const RotationEffect& m) {
                BeginGroup g;
                g.rotation = Rotation{std::isfinite(m.angle.degrees) ? m.angle.degrees : 0,
                                      {rect.x + rect.width * m.anchor.x, rect.y + rect.height * m.anchor.y}};
                group(std::move(g));
            },
            [&](const ShadowEffect& m) {
                BeginGroup g;
                auto finite = [](double v) { return std::isfinite(v) ? v : 0; };
                g.shadow = Shadow{m.color, std::max(0.0, finite(m.radius)), finite(m.x), finite(m.y)};
                group(std::move(g));
            },
            [&](const Opacity& m) {
                BeginGroup g;
                g.opacity = std::clamp(std::isnan(m.value) ? 1.0 : m.value, 0.0, 1.0);
                group(std::move(g));
            },
            [&](const Background& m) {
                if (const auto* paint = std::get_if<Paint>(&m.content)) {
                    list.commands.emplace_back(FillShape{rect, ShapeGeometry::rectangle(), *paint});
                } else {
                    Environment bgEnv = env;
                    bgEnv.stackAxis.reset();
                    for (const auto& v : std::get<std::vector<View>>(m.content)) {
                        const ProposedSize bp{rect.width, rect.height};
                        const Size bs = measure(whole(v), bgEnv, bp);
                        renderView(v, bgEnv, bp, align(rect, bs, m.alignment), path + "/background");
                    }
                }
                renderInner(p, rect);
            },
            [&](const ContainerBackground& m) {
                if (!containerBackground) containerBackground = m.paint;
                renderInner(p, rect);
            },
            [&](const WidgetUrl& m) {
                if (!widgetUrl) widgetUrl = m.url;
                renderInner(p, rect);
            },
            [&](const auto&) { renderInner(p, rect); },
        },
        node.outer());
}

void Engine::renderPrimitive(const View& view, const Environment& env, ProposedSize p, Rect rect,
                             const std::string& path) {
    Environment contentEnv = env;
    contentEnv.stackAxis.reset();
    std::visit(Overloaded{
                   [&](const Stack& s) { renderStack(s, env, p, rect, path); },
                   [&](const Spacer&) {},
                   [&](const Text& t) {
                       list.commands.emplace_back(DrawText{rect, textRun(t.shown(), env), env.foreground});
                   },
                   [&](const Label& l) { renderView(lowered(l), contentEnv, p, rect, path + "/label"); },
                   [&](const Image& i) { renderImage(i, env, rect); },
                   [&](const Link& l) {
                       // A link's label is drawn in the tint unless it sets a foreground of its own.
                       Environment labelEnv = contentEnv;
                       labelEnv.foreground = env.tint.value_or(Paint{accentColor});
                       if (!l.label.empty()) renderView(l.label.front(), labelEnv, p, rect, path + "/label");
                       list.links.push_back({l.destination, rect});
                   },
                   [&](const Gauge& g) { renderGauge(g, contentEnv, rect, path); },
                   [&](const Shape& s) {
                       list.commands.emplace_back(FillShape{rect, s.geometry, s.fill.value_or(env.foreground)});
                   },
                   [&](const Fill& f) { list.commands.emplace_back(FillShape{rect, ShapeGeometry::rectangle(), f.paint}); },
               },
               view.primitive);
}

EdgeSpacing Engine::spacing(Node node, const Environment& env) {
    const std::pair<const View*, std::size_t> key{node.view, node.level};
    if (auto it = spacingCache_.find(key); it != spacingCache_.end()) return it->second;

    EdgeSpacing s;
    if (node.isPrimitive()) {
        Environment contentEnv = env;
        contentEnv.stackAxis.reset();
        auto textLike = [&] {
            const std::vector<SpacingAtom> t{SpacingAtom{true, resolveFont(env).size}};
            EdgeSpacing e = EdgeSpacing::plain();
            e.top = t;
            e.bottom = t;
            return e;
        };
        s = std::visit(Overloaded{
                           [&](const Stack& st) { return stackSpacing(st, env); },
                           [&](const Spacer&) { return EdgeSpacing::none(); },
                           [&](const Text&) { return textLike(); },
                           [&](const Label& l) { return spacing(whole(lowered(l)), contentEnv); },
                           [&](const Image& i) {
                               // A bare symbol sits among text like text.
                               return std::holds_alternative<SymbolName>(i.source) && !i.resizable ? textLike()
                                                                                                   : EdgeSpacing::plain();
                           },
                           [&](const Link& l) {
                               return l.label.empty() ? EdgeSpacing::plain() : spacing(whole(l.label.front()), contentEnv);
                           },
                           [&](const auto&) { return EdgeSpacing::plain(); },
                       },
                       node.view->primitive);
    } else {
        s = spacing(node.inner(), enter(env, node.outer()));
        const std::vector<SpacingAtom> plain{SpacingAtom{}};
        std::visit(Overloaded{
                       [&](const Padding& m) {
                           // Padding of exactly zero passes the child's wishes through.
                           if (m.insets.top != 0) s.top = plain;
                           if (m.insets.leading != 0) s.leading = plain;
                           if (m.insets.bottom != 0) s.bottom = plain;
                           if (m.insets.trailing != 0) s.trailing = plain;
                       },
                       [&](const FixedFrame& m) {
                           if (m.width) s.leading = s.trailing = plain;
                           if (m.height) s.top = s.bottom = plain;
                       },
                       [&](const FlexibleFrame& m) {
                           if (m.minWidth || m.maxWidth) s.leading = s.trailing = plain;
                           if (m.minHeight || m.maxHeight) s.top = s.bottom = plain;
                       },
                       [](const auto&) {},
                   },
                   node.outer());
    }
    spacingCache_.emplace(key, s);
    return s;
}

double Engine::layoutPriority(const View& view) const {
    if (std::holds_alternative<Spacer>(view.primitive)) return -infinity;
    double priority = 0;
    for (const auto& m : view.modifiers)
        if (const auto* lp = std::get_if<LayoutPriority>(&m)) priority = std::isnan(lp->value) ? 0 : lp->value;
    return priority;
}

const View& Engine::lowered(const Label& label) {
    if (auto it = loweredLabels_.find(&label); it != loweredLabels_.end()) return *it->second;
    synthetic_.push_back(hstack({systemImage(label.systemImage), text(label.title)}));
    loweredLabels_.emplace(&label, &synthetic_.back());
    return synthetic_.back();
}

namespace {

Engine run(const View& root, Size canvas, const TextMeasurer& measurer, const LayoutOptions& options, bool frames) {
    Engine engine(measurer, options);
    engine.recordFrames = frames;
    const Environment env;
    const ProposedSize p{canvas.width, canvas.height};
    const Size size = engine.measure(whole(root), env, p);
    const Rect rect{(canvas.width - size.width) / 2, (canvas.height - size.height) / 2, size.width, size.height};
    engine.renderView(root, env, p, rect, "");
    engine.list.size = canvas;
    if (engine.containerBackground && options.showsContainerBackground) {
        engine.list.commands.insert(engine.list.commands.begin(),
                                    FillShape{{0, 0, canvas.width, canvas.height}, ShapeGeometry::rectangle(),
                                              *engine.containerBackground});
    }
    if (engine.widgetUrl)
        engine.list.links.insert(engine.list.links.begin(), LinkArea{*engine.widgetUrl, {0, 0, canvas.width, canvas.height}});
    return engine;
}

}  // namespace
}  // namespace platform::toolkit::detail

namespace platform::toolkit {

DisplayList layoutAndRender(const View& root, Size canvas, const TextMeasurer& measurer, const LayoutOptions& options) {
    return std::move(detail::run(root, canvas, measurer, options, false).list);
}

std::vector<NodeFrame> layoutFrames(const View& root, Size canvas, const TextMeasurer& measurer,
                                    const LayoutOptions& options) {
    return std::move(detail::run(root, canvas, measurer, options, true).frames);
}

Size sizeThatFits(const View& view, ProposedSize proposal, const TextMeasurer& measurer, const LayoutOptions& options) {
    detail::Engine engine(measurer, options);
    return engine.measure(detail::whole(view), detail::Environment{}, proposal);
}

}  // namespace platform::toolkit
