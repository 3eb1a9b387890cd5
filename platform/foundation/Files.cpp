#include "platform/foundation/Files.hpp"

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <system_error>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace platform::foundation {
namespace {

class FileDescriptor {
public:
    explicit FileDescriptor(int fd) : fd_(fd) {}
    ~FileDescriptor() {
        if (fd_ >= 0) ::close(fd_);
    }
    FileDescriptor(const FileDescriptor&) = delete;
    FileDescriptor& operator=(const FileDescriptor&) = delete;
    int get() const { return fd_; }

private:
    int fd_;
};

// An unset or empty variable counts as absent.
std::optional<std::string> environment(const char* name) {
    const char* value = std::getenv(name);
    if (value == nullptr || *value == '\0') return std::nullopt;
    return std::string(value);
}

}  // namespace

std::optional<std::filesystem::path> appGroupsBase() {
    if (auto base = environment("ROAMLET_APP_GROUPS")) return std::filesystem::path(*base);
    if (auto dataHome = environment("XDG_DATA_HOME")) {
        // Relative values are to be ignored, as for every XDG base directory.
        std::filesystem::path path(*dataHome);
        if (path.is_absolute()) return path / "app-groups";
    }
    if (auto home = environment("HOME"))
        return std::filesystem::path(*home) / ".local" / "share" / "app-groups";
    return std::nullopt;
}

namespace {

// The identifier becomes one path component below the base, so it may not leave it.
bool isSafeIdentifier(std::string_view identifier) {
    if (identifier.empty() || identifier == ".") return false;
    if (identifier.find('/') != std::string_view::npos) return false;
    if (identifier.find('\0') != std::string_view::npos) return false;
    if (identifier.find("..") != std::string_view::npos) return false;
    return true;
}

bool isDirectory(const std::filesystem::path& path) {
    std::error_code error;
    return std::filesystem::is_directory(path, error);
}

}  // namespace

namespace {

FileError openError(int error) {
    // Only a name that is not there is missing; a folder on the way that cannot be searched
    // (EACCES), a file where a folder should be (ENOTDIR) or a link loop is there but unreadable.
    return error == ENOENT ? FileError::Missing : FileError::Unreadable;
}

int openRetrying(int folder, const char* name, int flags) {
    int fd;
    do {
        fd = ::openat(folder, name, flags);
    } while (fd < 0 && errno == EINTR);
    return fd;
}

/// Reads the open file whole, within the ceiling.
FileRead readOpened(int fd, std::size_t ceiling) {
    FileDescriptor file(fd);
    // Regular files only: a directory fails, and a pipe or device could block or never end.
    struct stat info{};
    if (::fstat(file.get(), &info) != 0 || !S_ISREG(info.st_mode)) return {std::nullopt, FileError::Unreadable};
    // A sparse or simply huge file is refused from its size, before a byte is read or allocated.
    if (info.st_size < 0 || static_cast<std::uintmax_t>(info.st_size) > ceiling) {
        return {std::nullopt, FileError::TooLarge};
    }

    // One spare byte past the expected size notices a file that grew (or, like the kernel's
    // own files, said it was empty); the buffer then grows up to one byte past the ceiling.
    const std::size_t limit = ceiling < SIZE_MAX ? ceiling + 1 : ceiling;
    Bytes bytes;
    bytes.resize(static_cast<std::size_t>(info.st_size) + 1);
    std::size_t used = 0;
    for (;;) {
        if (used == bytes.size()) {
            if (used >= limit) return {std::nullopt, FileError::TooLarge};
            bytes.resize(std::min(limit, std::max<std::size_t>(bytes.size() * 2, 4096)));
        }
        const ssize_t got = ::read(file.get(), bytes.data() + used, bytes.size() - used);
        if (got < 0) {
            if (errno == EINTR) continue;
            return {std::nullopt, FileError::Unreadable};
        }
        if (got == 0) break;
        used += static_cast<std::size_t>(got);
    }
    if (used > ceiling) return {std::nullopt, FileError::TooLarge};
    bytes.resize(used);
    return {std::move(bytes), FileError::None};
}

constexpr int readFlags = O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK;

/// Files smaller than this are read: a map costs more than copying them.
constexpr std::size_t smallestMappedFile = std::size_t{64} << 10;

}  // namespace

FileMap mapWholeFile(const std::filesystem::path& path, std::size_t ceiling) {
    if (path.empty()) return {std::nullopt, FileError::Missing};
    const int fd = openRetrying(AT_FDCWD, path.c_str(), readFlags);
    if (fd < 0) return {std::nullopt, openError(errno)};
    struct stat info{};
    if (::fstat(fd, &info) == 0 && S_ISREG(info.st_mode) && info.st_size >= 0 &&
        static_cast<std::uintmax_t>(info.st_size) <= ceiling &&
        static_cast<std::size_t>(info.st_size) >= smallestMappedFile) {
        ByteBuffer mapped = ByteBuffer::mapFile(fd, static_cast<std::size_t>(info.st_size));
        if (!mapped.empty()) {
            ::close(fd);
            return {std::move(mapped), FileError::None};
        }
    }
    // Small, refused, or not mappable: read as readWholeFile reads, with its outcomes.
    FileRead read = readOpened(fd, ceiling);
    if (!read.bytes) return {std::nullopt, read.error};
    ByteBuffer copy = ByteBuffer::unwritten(read.bytes->size());
    if (!read.bytes->empty()) std::memcpy(copy.mutableData(), read.bytes->data(), read.bytes->size());
    return {std::move(copy), FileError::None};
}

FileRead readWholeFile(const std::filesystem::path& path, std::size_t ceiling) {
    if (path.empty()) return {std::nullopt, FileError::Missing};
    const int fd = openRetrying(AT_FDCWD, path.c_str(), readFlags);
    if (fd < 0) return {std::nullopt, openError(errno)};
    return readOpened(fd, ceiling);
}

FileRead readWholeFileAt(int folder, const std::string& name, std::size_t ceiling) {
    const int fd = openRetrying(folder, name.c_str(), readFlags | O_NOFOLLOW);
    if (fd < 0) return {std::nullopt, openError(errno)};
    return readOpened(fd, ceiling);
}

std::optional<std::filesystem::path> lookUpAppGroupContainer(std::string_view identifier) {
    if (!isSafeIdentifier(identifier)) return std::nullopt;
    auto base = appGroupsBase();
    if (!base) return std::nullopt;
    std::filesystem::path directory = *base / std::string(identifier);
    if (!isDirectory(directory)) return std::nullopt;
    return directory;
}

FileManager FileManager::resolving(std::string identifier, const std::optional<std::filesystem::path>& pinned) {
    std::optional<std::filesystem::path> directory;
    if (pinned) {
        if (isDirectory(*pinned)) directory = pinned;
    } else {
        directory = lookUpAppGroupContainer(identifier);
    }
    return FileManager(std::move(identifier), std::move(directory));
}

}  // namespace platform::foundation
