#include "platform/host/serve/ContainerWatcher.hpp"

#include <poll.h>
#include <sys/eventfd.h>
#include <sys/inotify.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <optional>

namespace platform::host::serve {

namespace {

constexpr std::uint32_t watchedEvents = IN_MODIFY | IN_CREATE | IN_CLOSE_WRITE | IN_DELETE | IN_MOVED_FROM |
                                        IN_MOVED_TO | IN_DELETE_SELF | IN_MOVE_SELF | IN_ONLYDIR;
// How often a folder that is not there is looked for again.
constexpr int rearmMilliseconds = 1000;

}  // namespace

ContainerWatcher::ContainerWatcher(std::filesystem::path folder, Report report)
    : folder_(std::move(folder)), report_(std::move(report)) {
    inotify_ = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    wake_ = eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC);
    if (inotify_ < 0 || wake_ < 0) {
        problem_ = std::string("cannot watch the folder: ") + std::strerror(errno);
        return;
    }
    arm();
    thread_ = std::thread([this] { loop(); });
}

ContainerWatcher::~ContainerWatcher() {
    if (thread_.joinable()) {
        const std::uint64_t one = 1;
        [[maybe_unused]] const auto written = ::write(wake_, &one, sizeof one);
        thread_.join();
    }
    if (inotify_ >= 0) ::close(inotify_);
    if (wake_ >= 0) ::close(wake_);
}

bool ContainerWatcher::arm() {
    watch_ = inotify_add_watch(inotify_, folder_.c_str(), watchedEvents);
    const int error = errno;
    std::lock_guard lock(mutex_);
    watching_ = watch_ >= 0;
    if (watching_) problem_.clear();
    else if (problem_.empty()) problem_ = "cannot watch " + folder_.string() + ": " + std::strerror(error);
    return watching_;
}

void ContainerWatcher::setReading(bool reading) {
    {
        std::lock_guard lock(mutex_);
        reading_ = reading;
    }
    settled_.notify_all();
}

bool ContainerWatcher::watching() const {
    std::lock_guard lock(mutex_);
    return watching_;
}

std::string ContainerWatcher::problem() const {
    std::lock_guard lock(mutex_);
    return problem_;
}

void ContainerWatcher::loop() {
    // Big enough for many events at once; inotify never splits one.
    alignas(inotify_event) char buffer[16 * 1024];
    for (;;) {
        pollfd fds[2] = {{inotify_, POLLIN, 0}, {wake_, POLLIN, 0}};
        const int ready = ::poll(fds, 2, watch_ < 0 ? rearmMilliseconds : -1);
        if (ready < 0 && errno != EINTR) return;
        if (fds[1].revents & POLLIN) return;
        if (fds[0].revents & POLLIN) {
            // Read events are not yet handled ones: until they are, the folder is not settled.
            setReading(true);
            for (;;) {
                const long length = ::read(inotify_, buffer, sizeof buffer);
                if (length <= 0) break;
                handle(buffer, length);
            }
            setReading(false);
        }
        if (watch_ < 0 && arm() && report_) report_({std::string(), What::FolderBack});
    }
}

void ContainerWatcher::handle(const char* buffer, long length) {
    for (long offset = 0; offset < length;) {
        const auto* event = reinterpret_cast<const inotify_event*>(buffer + offset);
        offset += static_cast<long>(sizeof(inotify_event) + event->len);
        const std::string name = event->len > 0 ? std::string(event->name) : std::string();
        const auto now = RealClock::now();
        std::optional<What> what;
        {
            std::lock_guard lock(mutex_);
            lastEvent_ = now;
            if (event->mask & IN_Q_OVERFLOW) {
                open_.clear();
                what = What::Overflow;
            } else if (event->mask & (IN_DELETE_SELF | IN_MOVE_SELF | IN_IGNORED)) {
                if (watch_ >= 0) {
                    inotify_rm_watch(inotify_, watch_);
                    watch_ = -1;
                    watching_ = false;
                    problem_ = folder_.string() + " is gone; watching for it to come back";
                    open_.clear();
                    what = What::FolderGone;
                }
            } else if (event->mask & IN_ISDIR) {
                // Folders inside the container are not read by anything.
            } else if (event->mask & (IN_MODIFY | IN_CREATE)) {
                open_[name] = now;
            } else if (event->mask & IN_CLOSE_WRITE) {
                open_.erase(name);
                what = What::Written;
            } else if (event->mask & IN_DELETE) {
                open_.erase(name);
                what = What::Removed;
            } else if (event->mask & IN_MOVED_FROM) {
                open_.erase(name);
                what = What::MovedOut;
            } else if (event->mask & IN_MOVED_TO) {
                what = What::MovedIn;
            }
        }
        settled_.notify_all();
        if (what && report_) report_({name, *what});
    }
}

bool ContainerWatcher::settledLocked(RealClock::time_point now, std::chrono::milliseconds quiet,
                                     std::chrono::milliseconds limit) const {
    if (now - lastEvent_ < quiet) return false;
    // Events the watcher's thread has not read or not handled yet may be a writer at work.
    if (reading_) return false;
    int unread = 0;
    if (watching_ && ::ioctl(inotify_, FIONREAD, &unread) == 0 && unread > 0) return false;
    for (const auto& [name, since] : open_) {
        // A file that has been open longer than the limit without a write is not waited for.
        if (now - since < limit) return false;
    }
    return true;
}

bool ContainerWatcher::waitUntilSettled(std::chrono::milliseconds quiet, std::chrono::milliseconds limit) const {
    const auto deadline = RealClock::now() + limit;
    std::unique_lock lock(mutex_);
    for (;;) {
        const auto now = RealClock::now();
        if (settledLocked(now, quiet, limit)) return true;
        if (now >= deadline) return false;
        // Woken by every event; otherwise look again when the quiet time would have passed.
        settled_.wait_until(lock, std::min(deadline, now + quiet));
    }
}

std::string_view ContainerWatcher::whatName(What what) {
    switch (what) {
    case What::Written: return "written";
    case What::Removed: return "removed";
    case What::MovedIn: return "moved in";
    case What::MovedOut: return "moved out";
    case What::FolderGone: return "folder gone";
    case What::FolderBack: return "folder back";
    case What::Overflow: return "many changes";
    }
    return "changed";
}

}  // namespace platform::host::serve
