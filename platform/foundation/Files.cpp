#include "platform/foundation/Files.hpp"

#include <cerrno>
#include <cstdlib>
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

std::optional<Bytes> readWholeFile(const std::filesystem::path& path) {
    int fd;
    do {
        fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
    } while (fd < 0 && errno == EINTR);
    if (fd < 0) return std::nullopt;
    FileDescriptor file(fd);

    // Regular files only: a directory fails, and a pipe or device could block for ever.
    struct stat info{};
    if (::fstat(file.get(), &info) != 0 || !S_ISREG(info.st_mode)) return std::nullopt;

    Bytes bytes;
    std::size_t expected = info.st_size > 0 ? static_cast<std::size_t>(info.st_size) : 0;
    bytes.resize(expected + 1);  // one spare byte notices a file that grew
    std::size_t used = 0;
    for (;;) {
        if (used == bytes.size()) bytes.resize(bytes.size() * 2);
        ssize_t got = ::read(file.get(), bytes.data() + used, bytes.size() - used);
        if (got < 0) {
            if (errno == EINTR) continue;
            return std::nullopt;
        }
        if (got == 0) break;
        used += static_cast<std::size_t>(got);
    }
    bytes.resize(used);
    return bytes;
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
