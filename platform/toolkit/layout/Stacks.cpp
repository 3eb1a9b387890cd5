// HStack, VStack and ZStack. A line stack sizes its children from the least to the most flexible,
// highest layout priority first (spacers last), after reserving the minimum lengths of the
// children still to come; then it places them in declaration order with the gaps between them.
#include <algorithm>
#include <cmath>
#include <numeric>

#include "platform/toolkit/layout/Engine.hpp"

namespace platform::toolkit::detail {
namespace {

double mainOf(Size s, Axis axis) { return axis == Axis::Horizontal ? s.width : s.height; }
double crossOf(Size s, Axis axis) { return axis == Axis::Horizontal ? s.height : s.width; }
std::optional<double> mainOf(ProposedSize p, Axis axis) { return axis == Axis::Horizontal ? p.width : p.height; }
std::optional<double> crossOf(ProposedSize p, Axis axis) { return axis == Axis::Horizontal ? p.height : p.width; }
ProposedSize proposal(Axis axis, std::optional<double> main, std::optional<double> cross) {
    return axis == Axis::Horizontal ? ProposedSize{main, cross} : ProposedSize{cross, main};
}

double crossFactor(const Stack& s) {
    if (s.axis == Axis::Horizontal) {
        switch (s.alignment.vertical) {
            case VerticalAlignment::Top:
            case VerticalAlignment::FirstTextBaseline: return 0;
            case VerticalAlignment::Center: return 0.5;
            case VerticalAlignment::Bottom:
            case VerticalAlignment::LastTextBaseline: return 1;
        }
    } else {
        switch (s.alignment.horizontal) {
            case HorizontalAlignment::Leading: return 0;
            case HorizontalAlignment::Center: return 0.5;
            case HorizontalAlignment::Trailing: return 1;
        }
    }
    return 0.5;
}

void merge(std::vector<SpacingAtom>& into, const std::vector<SpacingAtom>& from) {
    for (const auto& a : from) {
        const bool known = std::any_of(into.begin(), into.end(),
                                       [&](const SpacingAtom& b) { return a.text == b.text && a.fontSize == b.fontSize; });
        if (!known) into.push_back(a);
    }
}

}  // namespace

Environment Engine::childEnvironment(const Stack& s, const Environment& env) const {
    Environment e = env;
    e.stackAxis = s.axis;
    return e;
}

StackPlan Engine::planStack(const Stack& s, const Environment& env, ProposedSize p) {
    const Environment cenv = childEnvironment(s, env);
    const std::size_t n = s.children.size();
    StackPlan plan;
    plan.proposals.assign(n, p);
    plan.sizes.assign(n, Size{});
    plan.gaps.assign(n, 0);
    if (n == 0) return plan;

    if (s.axis == Axis::Depth) {
        double top = -infinity;
        for (const auto& c : s.children) top = std::max(top, layoutPriority(c));
        for (std::size_t i = 0; i < n; ++i) {
            plan.sizes[i] = measure(whole(s.children[i]), cenv, p);
            // Only the children of the highest priority decide the stack's size.
            if (layoutPriority(s.children[i]) == top && top != -infinity) {
                plan.size.width = std::max(plan.size.width, plan.sizes[i].width);
                plan.size.height = std::max(plan.size.height, plan.sizes[i].height);
            }
        }
        return plan;
    }

    const Axis axis = s.axis;
    const double scale = options_.displayScale;
    for (std::size_t i = 1; i < n; ++i) {
        plan.gaps[i] = s.spacing && std::isfinite(*s.spacing) ? *s.spacing
                                 : spacingBetween(spacing(whole(s.children[i - 1]), cenv),
                                                  spacing(whole(s.children[i]), cenv), axis, scale);
    }
    const double gapTotal = std::accumulate(plan.gaps.begin(), plan.gaps.end(), 0.0);
    const std::optional<double> main = mainOf(p, axis);
    const std::optional<double> cross = crossOf(p, axis);

    if (!main) {
        for (std::size_t i = 0; i < n; ++i) {
            plan.proposals[i] = proposal(axis, std::nullopt, cross);
            plan.sizes[i] = measure(whole(s.children[i]), cenv, plan.proposals[i]);
        }
    } else {
        std::vector<double> priority(n), minimum(n);
        for (std::size_t i = 0; i < n; ++i) {
            priority[i] = layoutPriority(s.children[i]);
            minimum[i] = mainOf(measure(whole(s.children[i]), cenv, proposal(axis, 0.0, cross)), axis);
        }
        std::vector<double> groups = priority;
        std::sort(groups.begin(), groups.end(), std::greater<>());
        groups.erase(std::unique(groups.begin(), groups.end()), groups.end());

        double used = 0;  // main length taken by the groups already sized
        for (double group : groups) {
            double reserved = 0;
            std::vector<std::size_t> members;
            std::vector<double> flexibility(n, 0);
            for (std::size_t i = 0; i < n; ++i) {
                if (priority[i] < group) reserved += minimum[i];
                if (priority[i] != group) continue;
                members.push_back(i);
                const double maximum = mainOf(measure(whole(s.children[i]), cenv, proposal(axis, infinity, cross)), axis);
                flexibility[i] = maximum - minimum[i];
            }
            std::stable_sort(members.begin(), members.end(), [&](std::size_t a, std::size_t b) {
                if (flexibility[a] == flexibility[b]) {
                    // Of two children that take any length, the one that needs more goes first.
                    if (std::isinf(flexibility[a])) return minimum[a] > minimum[b];
                    return false;
                }
                return flexibility[a] < flexibility[b];
            });
            double remaining = *main - gapTotal - used - reserved;
            std::size_t left = members.size();
            for (std::size_t i : members) {
                const double offer = std::max(0.0, remaining / double(left));
                plan.proposals[i] = proposal(axis, offer, cross);
                plan.sizes[i] = measure(whole(s.children[i]), cenv, plan.proposals[i]);
                const double taken = mainOf(plan.sizes[i], axis);
                remaining -= taken;
                used += taken;
                --left;
            }
        }
    }

    double mainTotal = gapTotal, crossMax = 0;
    for (const auto& size : plan.sizes) {
        mainTotal += mainOf(size, axis);
        crossMax = std::max(crossMax, crossOf(size, axis));
    }
    plan.size = axis == Axis::Horizontal ? Size{mainTotal, crossMax} : Size{crossMax, mainTotal};
    return plan;
}

Size Engine::measureStack(const Stack& s, const Environment& env, ProposedSize p) { return planStack(s, env, p).size; }

void Engine::renderStack(const Stack& s, const Environment& env, ProposedSize p, Rect rect, const std::string& path) {
    const Environment cenv = childEnvironment(s, env);
    const StackPlan plan = planStack(s, env, p);
    const std::size_t n = s.children.size();

    if (s.axis == Axis::Depth) {
        // Every child is offered the stack's own size when placed.
        const ProposedSize own{rect.width, rect.height};
        for (std::size_t i = 0; i < n; ++i) {
            const Size size = measure(whole(s.children[i]), cenv, own);
            renderView(s.children[i], cenv, own, align(rect, size, s.alignment), path + "/" + std::to_string(i));
        }
        return;
    }

    const Axis axis = s.axis;
    const double factor = crossFactor(s);
    const double crossLength = crossOf(rect.size(), axis);
    double offset = axis == Axis::Horizontal ? rect.x : rect.y;
    for (std::size_t i = 0; i < n; ++i) {
        ProposedSize cp = plan.proposals[i];
        Size size = plan.sizes[i];
        if (!crossOf(cp, axis)) {
            // Placed with the stack's own cross length when none was offered.
            cp = proposal(axis, mainOf(cp, axis), crossLength);
            size = measure(whole(s.children[i]), cenv, cp);
        }
        offset += plan.gaps[i];
        const double crossOffset = (crossLength - crossOf(size, axis)) * factor;
        const Rect child = axis == Axis::Horizontal ? Rect{offset, rect.y + crossOffset, size.width, size.height}
                                                    : Rect{rect.x + crossOffset, offset, size.width, size.height};
        renderView(s.children[i], cenv, cp, child, path + "/" + std::to_string(i));
        offset += mainOf(size, axis);
    }
}

EdgeSpacing Engine::stackSpacing(const Stack& s, const Environment& env) {
    const Environment cenv = childEnvironment(s, env);
    EdgeSpacing out;
    if (s.children.empty()) return out;
    std::vector<EdgeSpacing> children;
    for (const auto& c : s.children) children.push_back(spacing(whole(c), cenv));
    auto mergeAll = [&](auto member) {
        std::vector<SpacingAtom> merged;
        for (const auto& c : children) merge(merged, c.*member);
        return merged;
    };
    switch (s.axis) {
        case Axis::Horizontal:
            out.top = mergeAll(&EdgeSpacing::top);
            out.bottom = mergeAll(&EdgeSpacing::bottom);
            out.leading = children.front().leading;
            out.trailing = children.back().trailing;
            break;
        case Axis::Vertical:
            out.leading = mergeAll(&EdgeSpacing::leading);
            out.trailing = mergeAll(&EdgeSpacing::trailing);
            out.top = children.front().top;
            out.bottom = children.back().bottom;
            break;
        case Axis::Depth:
            out.top = mergeAll(&EdgeSpacing::top);
            out.bottom = mergeAll(&EdgeSpacing::bottom);
            out.leading = mergeAll(&EdgeSpacing::leading);
            out.trailing = mergeAll(&EdgeSpacing::trailing);
            break;
    }
    return out;
}

}  // namespace platform::toolkit::detail
