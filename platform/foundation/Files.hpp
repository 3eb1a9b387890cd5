// Whole-file reading and the app-group container lookup.
#pragma once

#include <cstddef>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "platform/foundation/ByteBuffer.hpp"
#include "platform/foundation/Bytes.hpp"

namespace platform::foundation {

/// Why a file gave no bytes.
enum class FileError {
    None,
    Missing,     ///< no such file, or no folder on the way to it
    Unreadable,  ///< not readable as a regular file: no permission, a folder that cannot be
                 ///< searched, a directory, pipe or device, a link loop, an I/O error
    TooLarge,    ///< more bytes than the reader's ceiling, counted before and while reading
};

struct FileRead {
    std::optional<Bytes> bytes;  ///< set exactly when error is None
    FileError error = FileError::None;
};

/// Reads a whole regular file of at most `ceiling` bytes. Its size is checked before any byte
/// is read, and no more than `ceiling` + 1 bytes are ever read: a file larger than the
/// ceiling, or one that grows past it while read (or holds more than its size said, as the
/// kernel's own files do), is too large, at the cost of the ceiling at most. Never blocks on a
/// pipe or device.
FileRead readWholeFile(const std::filesystem::path& path, std::size_t ceiling);

struct FileMap {
    std::optional<ByteBuffer> bytes;  ///< set exactly when error is None
    FileError error = FileError::None;
};

/// As readWholeFile, with the same outcomes and ceiling, for a file that is only looked at:
/// a large one is mapped rather than copied (its bytes are those it held when opened; if it
/// is cut short meanwhile, `damaged()` says so). Small files are read.
FileMap mapWholeFile(const std::filesystem::path& path, std::size_t ceiling);

/// As readWholeFile, for `name` inside the folder open as `folder`; a symbolic link named
/// `name` is not followed (it is unreadable).
FileRead readWholeFileAt(int folder, const std::string& name, std::size_t ceiling);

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
