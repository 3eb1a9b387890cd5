// Watches the shared container's folder: reports each change a writer finishes, and knows when
// a file is still being written, so that a timeline request can wait until the files are whole.
#pragma once

#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <thread>

namespace platform::host::serve {

class ContainerWatcher {
public:
    enum class What {
        Written,     ///< a writer closed the file
        Removed,     ///< the file was deleted
        MovedIn,     ///< a file was renamed to this name (how careful writers replace a file)
        MovedOut,    ///< the file was renamed to another name or folder
        FolderGone,  ///< the folder itself was removed or renamed; watched again when it is back
        FolderBack,  ///< the folder is there again
        Overflow,    ///< too many changes at once to tell them apart
    };
    struct Change {
        std::string name;  ///< the file's name in the folder; empty for the folder itself
        What what = What::Written;
    };
    using Report = std::function<void(const Change&)>;
    using RealClock = std::chrono::steady_clock;

    /// Watches `folder` on a thread of its own, which runs `report` for every change.
    ContainerWatcher(std::filesystem::path folder, Report report);
    ~ContainerWatcher();
    ContainerWatcher(const ContainerWatcher&) = delete;
    ContainerWatcher& operator=(const ContainerWatcher&) = delete;

    /// Whether the folder is being watched now; `problem` says why not.
    bool watching() const;
    std::string problem() const;

    /// Waits until nothing has happened in the folder for `quiet` and no file written to within
    /// `limit` is still open, but no longer than `limit` (a writer may keep a file open for
    /// ever). True when the folder settled in that time.
    bool waitUntilSettled(std::chrono::milliseconds quiet, std::chrono::milliseconds limit) const;

    static std::string_view whatName(What what);

private:
    void loop();
    bool arm();
    void handle(const char* buffer, long length);
    void setReading(bool reading);
    bool settledLocked(RealClock::time_point now, std::chrono::milliseconds quiet,
                       std::chrono::milliseconds limit) const;

    std::filesystem::path folder_;
    Report report_;
    int inotify_ = -1;
    int wake_ = -1;  ///< an eventfd that ends the loop
    int watch_ = -1;

    mutable std::mutex mutex_;
    mutable std::condition_variable settled_;
    std::map<std::string, RealClock::time_point> open_;  ///< files written to and not yet closed
    RealClock::time_point lastEvent_{};
    bool watching_ = false;
    bool reading_ = false;
    std::string problem_;
    std::thread thread_;
};

}  // namespace platform::host::serve
