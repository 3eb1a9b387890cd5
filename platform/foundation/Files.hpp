// Whole-file reading and the app-group container lookup.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "platform/foundation/Bytes.hpp"

namespace platform::foundation {

/// Reads a whole file. Nothing when it cannot be read for any reason (missing, a directory,
/// no permission, an I/O error).
std::optional<Bytes> readWholeFile(const std::filesystem::path& path);

/// Where the app groups of the running system live: $ROAMLET_APP_GROUPS when set, otherwise
/// $XDG_DATA_HOME/app-groups, otherwise ~/.local/share/app-groups; nothing without any of them.
std::optional<std::filesystem::path> appGroupsBase();

/// The directory of an app group under the system's base, `<base>/<identifier>`, or nothing when
/// there is none. Only an existing directory counts; an identifier that would leave the base
/// ("", ".", "..", or one holding "/") has none.
std::optional<std::filesystem::path> lookUpAppGroupContainer(std::string_view identifier);

/// The app-group containers that one request may see, each resolved once by whoever hands the
/// request its world. Identifiers that were not resolved have no container.
class FileManager {
public:
    FileManager() = default;
    /// `identifier` is answered by `directory` (nothing: the group has no container).
    FileManager(std::string identifier, std::optional<std::filesystem::path> directory)
        : identifier_(std::move(identifier)), directory_(std::move(directory)) {}

    /// The group's container as a host resolves it once for a run: `pinned` when given (a
    /// directory that does not exist stands for no container), otherwise the system's lookup.
    static FileManager resolving(std::string identifier, const std::optional<std::filesystem::path>& pinned);

    std::optional<std::filesystem::path> containerURLForSecurityApplicationGroupIdentifier(
        std::string_view identifier) const {
        if (identifier != identifier_) return std::nullopt;
        return directory_;
    }

    /// The one group this manager resolved, and its container.
    const std::string& identifier() const { return identifier_; }
    const std::optional<std::filesystem::path>& container() const { return directory_; }

private:
    std::string identifier_;
    std::optional<std::filesystem::path> directory_;
};

}  // namespace platform::foundation
