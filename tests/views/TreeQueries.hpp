// Questions a test asks of a view tree: what it shows, where it links, which gauges it holds.
#pragma once

#include <cstdlib>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <type_traits>
#include <variant>
#include <vector>

#include "platform/toolkit/view/View.hpp"

namespace views_test {

using namespace platform::toolkit;

/// Calls `visit` on every view of the tree, parents before children, in order.
inline void forEachView(const View& view, const std::function<void(const View&)>& visit) {
    visit(view);
    auto all = [&](const std::vector<View>& views) {
        for (const View& v : views) forEachView(v, visit);
    };
    std::visit(
        [&](const auto& p) {
            using P = std::decay_t<decltype(p)>;
            if constexpr (std::is_same_v<P, Stack>) all(p.children);
            if constexpr (std::is_same_v<P, Link>) all(p.label);
            if constexpr (std::is_same_v<P, Gauge>) {
                all(p.label);
                all(p.currentValueLabel);
                all(p.minimumValueLabel);
                all(p.maximumValueLabel);
            }
        },
        view.primitive);
    for (const Modifier& m : view.modifiers)
        if (const auto* background = std::get_if<Background>(&m))
            if (const auto* content = std::get_if<std::vector<View>>(&background->content)) all(*content);
}

template <class P>
std::vector<P> primitivesOf(const View& root) {
    std::vector<P> found;
    forEachView(root, [&](const View& v) {
        if (const auto* p = std::get_if<P>(&v.primitive)) found.push_back(*p);
    });
    return found;
}

/// Every text as it is shown, in tree order.
inline std::vector<std::string> shownTexts(const View& root) {
    std::vector<std::string> texts;
    for (const Text& t : primitivesOf<Text>(root)) texts.push_back(t.shown());
    return texts;
}

inline std::vector<std::string> linkDestinations(const View& root) {
    std::vector<std::string> urls;
    for (const Link& l : primitivesOf<Link>(root)) urls.push_back(l.destination);
    return urls;
}

/// Compares `describe(view)` with tests/views/expected/<name>.txt; with UPDATE_GOLDEN=1 in the
/// environment it writes the file instead. Returns the expected text (empty when missing).
inline std::string expectedDescription(const std::string& name, const std::string& actual) {
    const std::string path = std::string(ROAMLET_SOURCE_DIR) + "/tests/views/expected/" + name + ".txt";
    if (const char* update = std::getenv("UPDATE_GOLDEN"); update && std::string(update) == "1") {
        std::ofstream(path, std::ios::binary) << actual;
        return actual;
    }
    std::ifstream in(path, std::ios::binary);
    std::stringstream buffer;
    buffer << in.rdbuf();
    return buffer.str();
}

}  // namespace views_test
