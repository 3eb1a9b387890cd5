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

/// The directory of an app group shared with the host app, or nothing when there is none.
/// Looked up as `<base>/<identifier>` where base is $ROAMLET_APP_GROUPS when set, otherwise
/// $XDG_DATA_HOME/app-groups, otherwise ~/.local/share/app-groups. Only an existing
/// directory counts. A host may pin the answer with `overrideContainer`.
std::optional<std::filesystem::path> containerURLForSecurityApplicationGroupIdentifier(
    std::string_view identifier);

/// Pins what the container lookup answers for every identifier: a directory that does not
/// exist answers nothing. `std::nullopt` restores the normal lookup.
void overrideContainer(std::optional<std::filesystem::path> directory);

/// The identifier of the latest container lookup and what it answered, for a host that wants
/// to tell its user why the widgets show no data; nothing before the first lookup.
struct ContainerLookup {
    std::string identifier;
    std::optional<std::filesystem::path> directory;
};
std::optional<ContainerLookup> lastContainerLookup();

}  // namespace platform::foundation
