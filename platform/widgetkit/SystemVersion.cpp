#include "platform/widgetkit/SystemVersion.hpp"

#include <algorithm>
#include <charconv>

namespace platform::widgetkit {

namespace {

constexpr std::size_t maxComponents = 4;
constexpr std::size_t maxDigits = 9;  // keeps every component within int

}  // namespace

std::optional<SystemVersion> SystemVersion::parse(std::string_view text) {
    SystemVersion version;
    std::size_t start = 0;
    while (true) {
        const std::size_t dot = text.find('.', start);
        const std::string_view part = text.substr(start, dot == std::string_view::npos ? std::string_view::npos : dot - start);
        if (part.empty() || part.size() > maxDigits) return std::nullopt;
        if (!std::all_of(part.begin(), part.end(), [](char c) { return c >= '0' && c <= '9'; })) return std::nullopt;
        int value = 0;
        std::from_chars(part.data(), part.data() + part.size(), value);
        version.components_.push_back(value);
        if (version.components_.size() > maxComponents) return std::nullopt;
        if (dot == std::string_view::npos) break;
        start = dot + 1;
    }
    return version;
}

std::string SystemVersion::text() const {
    std::string out;
    for (std::size_t i = 0; i < components_.size(); ++i) {
        if (i > 0) out += '.';
        out += std::to_string(components_[i]);
    }
    return out;
}

std::strong_ordering SystemVersion::operator<=>(const SystemVersion& other) const {
    const std::size_t count = std::max(components_.size(), other.components_.size());
    for (std::size_t i = 0; i < count; ++i) {
        const int mine = i < components_.size() ? components_[i] : 0;
        const int theirs = i < other.components_.size() ? other.components_[i] : 0;
        if (auto order = mine <=> theirs; order != 0) return order;
    }
    return std::strong_ordering::equal;
}

SystemVersion defaultSystemVersion() { return SystemVersion(18, 0); }

}  // namespace platform::widgetkit
