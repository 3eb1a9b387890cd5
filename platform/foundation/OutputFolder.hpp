// A folder that a command writes its files into, opened once, where every file is replaced
// whole: written under a temporary name and renamed into place.
#pragma once

#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "platform/foundation/Files.hpp"

namespace platform::foundation {

/// Every name is a plain file name inside the folder, resolved against the folder as it was
/// opened, so a folder renamed or replaced by a link meanwhile changes nothing. A symbolic
/// link in the folder named like a file to write is replaced, never written through; a file is
/// never seen half-written under its name, and no temporary file stays behind after a failure
/// or after SIGINT, SIGTERM, SIGHUP or SIGQUIT (those are held back while a temporary name
/// exists, and act once the file is renamed or removed). Nothing is synced to the disk: the
/// files are whole for every reader, not made to survive a power cut.
class OutputFolder {
public:
    /// Opens `path`, making it (and its parents) when it does not exist; nothing, with the
    /// reason in `reason` ("Not a directory"), when it cannot be made or opened as a folder.
    /// Without `unnamedFiles` every new file is made under a temporary name, as on a file
    /// system that has no unnamed files.
    static std::optional<OutputFolder> open(const std::filesystem::path& path, std::string& reason,
                                            bool unnamedFiles = true);

    OutputFolder(OutputFolder&& other) noexcept;
    OutputFolder& operator=(OutputFolder&& other) noexcept;
    OutputFolder(const OutputFolder&) = delete;
    OutputFolder& operator=(const OutputFolder&) = delete;
    ~OutputFolder();

    const std::filesystem::path& path() const { return path_; }

    /// Replaces `name` with exactly `bytes`, or leaves the folder as it was and says why in
    /// `error` ("cannot write <folder>/<name>: <reason>"). The new file is made as an unnamed file in the folder where the file system
    /// allows it, and under a unique hidden name otherwise.
    bool replace(const std::string& name, std::string_view bytes, std::string& error) const;

    /// Takes the next bytes of a file being written; false when they could not be written.
    using Writer = std::function<bool(std::string_view)>;

    /// As above, for a file made piece by piece: `produce` hands its bytes to the writer as
    /// they are ready, so that they need not be held whole, and says whether it made the
    /// whole file. The file takes its name only once `produce` has succeeded; when it fails,
    /// or a write fails, the folder is left as it was (`error` says why; "the file could not
    /// be made" when `produce` gave up on its own).
    bool replace(const std::string& name, const std::function<bool(const Writer&)>& produce, std::string& error) const;

    /// A new file in the folder with no name yet, written from any thread while others are:
    /// it leaves nothing behind unless `name` gives it one. Nothing where the file system has
    /// no unnamed files (then `replace` makes its files under temporary names).
    class Unnamed {
    public:
        Unnamed(Unnamed&& other) noexcept;
        Unnamed& operator=(Unnamed&& other) noexcept;
        Unnamed(const Unnamed&) = delete;
        Unnamed& operator=(const Unnamed&) = delete;
        ~Unnamed();
        /// Appends `bytes`; false when this or an earlier write failed.
        bool write(std::string_view bytes);

    private:
        friend class OutputFolder;
        explicit Unnamed(int fd) : fd_(fd) {}
        int fd_ = -1;
        int error_ = 0;  ///< the errno of the first failed write
    };
    std::optional<Unnamed> unnamedFile() const;

    /// Replaces `name` with the file `file` as written (`replace` above, for a file made
    /// beforehand); the file is used up either way.
    bool replace(const std::string& name, Unnamed&& file, std::string& error) const;

    /// The file `name` in the folder, within `ceiling` bytes; a symbolic link is not followed.
    FileRead read(const std::string& name, std::size_t ceiling) const;

private:
    bool failWriting(const std::string& name, int code, std::string& error) const;
    bool replaceNamed(const std::string& name, const std::function<bool(const Writer&)>& produce,
                      std::string& error) const;

    OutputFolder(int fd, std::filesystem::path path, bool unnamedFiles)
        : fd_(fd), path_(std::move(path)), unnamedFiles_(unnamedFiles) {}

    int fd_ = -1;
    std::filesystem::path path_;
    bool unnamedFiles_ = true;
};

}  // namespace platform::foundation
