// Whole-file replacement inside one open folder: a new file, then a rename over the old name.
#include "platform/foundation/OutputFolder.hpp"

#include <atomic>
#include <cerrno>
#include <cstring>
#include <system_error>
#include <utility>

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

namespace platform::foundation {

namespace {

std::string reasonOf(int error) { return std::generic_category().message(error); }

/// A plain name inside the folder: not empty, no folder part, not the folder or its parent.
bool isPlainName(const std::string& name) {
    return !name.empty() && name != "." && name != ".." && name.find('/') == std::string::npos &&
           name.find('\0') == std::string::npos;
}

/// Holds back the signals that end a command from the keyboard or a supervisor while a
/// temporary name exists, so that the process never dies between making it and renaming or
/// removing it; a signal that came meanwhile acts as soon as they are let through again. (Only
/// for the calling thread: a program whose other threads take these signals must hold them
/// there too.)
class HeldSignals {
public:
    HeldSignals() {
        sigset_t held;
        sigemptyset(&held);
        for (int signal : {SIGINT, SIGTERM, SIGHUP, SIGQUIT}) sigaddset(&held, signal);
        pthread_sigmask(SIG_BLOCK, &held, &previous_);
    }
    ~HeldSignals() { pthread_sigmask(SIG_SETMASK, &previous_, nullptr); }
    HeldSignals(const HeldSignals&) = delete;
    HeldSignals& operator=(const HeldSignals&) = delete;

private:
    sigset_t previous_;
};

/// A hidden name beside `name`, unique to this process and call.
std::string temporaryName(const std::string& name) {
    static std::atomic<unsigned> counter{0};
    return "." + name + "." + std::to_string(::getpid()) + "." + std::to_string(counter++) + ".tmp";
}

/// Writes all of `bytes`; the errno of the failure otherwise.
int writeAll(int fd, std::string_view bytes) {
    while (!bytes.empty()) {
        const ssize_t written = ::write(fd, bytes.data(), bytes.size());
        if (written < 0) {
            if (errno == EINTR) continue;
            return errno;
        }
        bytes.remove_prefix(static_cast<std::size_t>(written));
    }
    return 0;
}

int closeChecked(int fd) { return ::close(fd) == 0 || errno == EINTR ? 0 : errno; }

/// Gives the unnamed file `fd` the name `link` in the folder: directly where the process may,
/// through its /proc entry otherwise. The errno of the failure, or 0.
int linkUnnamed(int fd, int folder, const std::string& link) {
    if (::linkat(fd, "", folder, link.c_str(), AT_EMPTY_PATH) == 0) return 0;
    if (errno == EEXIST) return errno;
    const std::string self = "/proc/self/fd/" + std::to_string(fd);
    if (::linkat(AT_FDCWD, self.c_str(), folder, link.c_str(), AT_SYMLINK_FOLLOW) == 0) return 0;
    return errno;
}

constexpr int attempts = 100;  ///< temporary names tried before giving up

}  // namespace

std::optional<OutputFolder> OutputFolder::open(const std::filesystem::path& path, std::string& reason,
                                               bool unnamedFiles) {
    std::error_code made;
    if (!std::filesystem::is_directory(path, made)) std::filesystem::create_directories(path, made);
    const int fd = ::open(path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) {
        reason = reasonOf(made ? made.value() : errno);
        return std::nullopt;
    }
    return OutputFolder(fd, path, unnamedFiles);
}

OutputFolder::OutputFolder(OutputFolder&& other) noexcept
    : fd_(other.fd_), path_(std::move(other.path_)), unnamedFiles_(other.unnamedFiles_) {
    other.fd_ = -1;
}

OutputFolder& OutputFolder::operator=(OutputFolder&& other) noexcept {
    if (this != &other) {
        if (fd_ >= 0) ::close(fd_);
        fd_ = other.fd_;
        path_ = std::move(other.path_);
        unnamedFiles_ = other.unnamedFiles_;
        other.fd_ = -1;
    }
    return *this;
}

OutputFolder::~OutputFolder() {
    if (fd_ >= 0) ::close(fd_);
}

FileRead OutputFolder::read(const std::string& name, std::size_t ceiling) const {
    if (!isPlainName(name)) return {std::nullopt, FileError::Unreadable};
    return readWholeFileAt(fd_, name, ceiling);
}

// Says why `name` was not written, for an errno `code` (negative: the producer gave up).
bool OutputFolder::failWriting(const std::string& name, int code, std::string& error) const {
    error = "cannot write " + (path_ / name).string() + ": " +
            (code < 0 ? std::string("the file could not be made") : reasonOf(code));
    return false;
}

bool OutputFolder::replace(const std::string& name, std::string_view bytes, std::string& error) const {
    return replace(name, [bytes](const Writer& write) { return write(bytes); }, error);
}

bool OutputFolder::replace(const std::string& name, const std::function<bool(const Writer&)>& produce,
                           std::string& error) const {
    const auto fail = [&](int code) { return failWriting(name, code, error); };
    if (!isPlainName(name)) return fail(EINVAL);
    // First choice: an unnamed file, which no signal or crash can leave behind while it is
    // written; it gets a temporary name only for the moment before the rename.
    if (std::optional<Unnamed> file = unnamedFile()) {
        int code = 0;
        const bool made = produce([&](std::string_view bytes) {
            if (!file->write(bytes)) code = file->error_;
            return code == 0;
        });
        if (code != 0 || !made) return fail(code != 0 ? code : -1);
        return replace(name, std::move(*file), error);
    }
    return replaceNamed(name, produce, error);
}

OutputFolder::Unnamed::Unnamed(Unnamed&& other) noexcept
    : fd_(std::exchange(other.fd_, -1)), error_(other.error_) {}

OutputFolder::Unnamed& OutputFolder::Unnamed::operator=(Unnamed&& other) noexcept {
    if (this != &other) {
        if (fd_ >= 0) ::close(fd_);
        fd_ = std::exchange(other.fd_, -1);
        error_ = other.error_;
    }
    return *this;
}

OutputFolder::Unnamed::~Unnamed() {
    if (fd_ >= 0) ::close(fd_);
}

bool OutputFolder::Unnamed::write(std::string_view bytes) {
    if (error_ == 0) error_ = fd_ < 0 ? EBADF : writeAll(fd_, bytes);
    return error_ == 0;
}

std::optional<OutputFolder::Unnamed> OutputFolder::unnamedFile() const {
    if (!unnamedFiles_) return std::nullopt;
    const int fd = ::openat(fd_, ".", O_TMPFILE | O_RDWR | O_CLOEXEC, 0666);
    if (fd < 0) return std::nullopt;
    return Unnamed(fd);
}

bool OutputFolder::replace(const std::string& name, Unnamed&& file, std::string& error) const {
    Unnamed unnamed = std::move(file);
    const auto fail = [&](int code) { return failWriting(name, code, error); };
    if (!isPlainName(name)) return fail(EINVAL);
    if (unnamed.fd_ < 0) return fail(-1);
    if (unnamed.error_ != 0) return fail(unnamed.error_);
    HeldSignals held;
    int code = EEXIST;
    std::string temporary;
    for (int i = 0; i < attempts && code == EEXIST; ++i) {
        temporary = temporaryName(name);
        code = linkUnnamed(unnamed.fd_, fd_, temporary);
    }
    if (code == 0) {
        const int closed = closeChecked(std::exchange(unnamed.fd_, -1));
        if (closed != 0) {
            ::unlinkat(fd_, temporary.c_str(), 0);
            return fail(closed);
        }
        if (::renameat(fd_, temporary.c_str(), fd_, name.c_str()) != 0) {
            const int renameError = errno;
            ::unlinkat(fd_, temporary.c_str(), 0);
            return fail(renameError);
        }
        return true;
    }
    // No way to name an unnamed file here: a named one instead, with what it holds.
    const int fd = unnamed.fd_;
    return replaceNamed(name, [fd](const Writer& write) {
        char buffer[1 << 16];
        for (off_t at = 0;;) {
            const ssize_t got = ::pread(fd, buffer, sizeof buffer, at);
            if (got < 0 && errno == EINTR) continue;
            if (got < 0) return false;
            if (got == 0) return true;
            if (!write({buffer, static_cast<std::size_t>(got)})) return false;
            at += got;
        }
    }, error);
}

// A new file under a temporary name, removed on any failure.
bool OutputFolder::replaceNamed(const std::string& name, const std::function<bool(const Writer&)>& produce,
                                std::string& error) const {
    const auto fail = [&](int code) { return failWriting(name, code, error); };
    HeldSignals held;
    int fd = -1;
    std::string temporary;
    for (int i = 0; i < attempts && fd < 0; ++i) {
        temporary = temporaryName(name);
        fd = ::openat(fd_, temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
        if (fd < 0 && errno != EEXIST) return fail(errno);
    }
    if (fd < 0) return fail(EEXIST);
    int code = 0;
    const bool made = produce([&](std::string_view bytes) {
        if (code == 0) code = writeAll(fd, bytes);
        return code == 0;
    });
    if (code == 0 && !made) code = -1;
    const int closed = closeChecked(fd);
    if (code == 0) code = closed;
    if (code == 0 && ::renameat(fd_, temporary.c_str(), fd_, name.c_str()) != 0) code = errno;
    if (code != 0) {
        ::unlinkat(fd_, temporary.c_str(), 0);
        return fail(code);
    }
    return true;
}

}  // namespace platform::foundation
