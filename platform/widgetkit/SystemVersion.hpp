// The running system's version, as the availability checks of a bundle see it.
#pragma once

#include <compare>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace platform::widgetkit {

/// A dotted version such as "18.0.1", compared component by component as numbers; missing
/// components count as 0, so "18" equals "18.0" and "17.4" < "18.0" <= "18.0.1".
class SystemVersion {
public:
    /// One to four decimal components separated by dots, each at most nine digits. Nothing for
    /// anything else ("", "18.", "v18", "18.x", "-1").
    static std::optional<SystemVersion> parse(std::string_view text);

    SystemVersion(int major, int minor) : components_{major, minor} {}
    SystemVersion(int major, int minor, int patch) : components_{major, minor, patch} {}

    std::string text() const;  ///< the components joined with dots
    std::strong_ordering operator<=>(const SystemVersion& other) const;
    bool operator==(const SystemVersion& other) const { return (*this <=> other) == 0; }

private:
    SystemVersion() = default;
    std::vector<int> components_;
};

/// The version a host runs without being told otherwise.
SystemVersion defaultSystemVersion();  ///< 18.0

}  // namespace platform::widgetkit
