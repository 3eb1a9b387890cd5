// The live widget host behind the page: one extension process for one container. It asks the
// widgets for their timelines as a phone's host does, on a clock of its own, shows each entry at
// its date, draws the pictures off the request threads, runs the controls' intents, and
// publishes everything a page shows as one scene that every open page follows.
#pragma once

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "platform/foundation/Console.hpp"
#include "platform/foundation/Files.hpp"
#include "platform/foundation/NotificationCenter.hpp"
#include "platform/foundation/Random.hpp"
#include "platform/host/serve/ContainerWatcher.hpp"
#include "platform/host/serve/Drawing.hpp"
#include "platform/host/serve/PageClock.hpp"
#include "platform/host/serve/PictureCache.hpp"
#include "platform/widgetkit/WidgetBundle.hpp"

namespace platform::host::serve {

using RealClock = std::chrono::steady_clock;

/// Half the machine's cores, two to four: text is shaped one run at a time anyway.
int defaultDrawThreads();

struct SessionOptions {
    widgetkit::BundleBody body;
    foundation::FileManager files;  ///< the container, resolved once
    std::string appName;
    widgetkit::ContainerInspector inspectContainer;
    widgetkit::SystemVersion systemVersion = widgetkit::defaultSystemVersion();
    Look look;
    std::optional<foundation::Date> startAt;  ///< the page clock's first moment; default the machine's now
    bool startPaused = false;
    foundation::RandomSource* random = nullptr;  ///< default the system's
    /// A request waits for the container to be quiet this long, and no longer than the limit.
    std::chrono::milliseconds settleQuiet{100};
    std::chrono::milliseconds settleLimit{2000};
    /// The fewest real milliseconds between two requests of one widget: however fast the clock
    /// runs, the host asks no more often than this.
    std::chrono::milliseconds requestGap{50};
    int drawThreads = defaultDrawThreads();
    std::size_t cacheBytes = std::size_t{64} << 20;
};

/// What a page may change: each one that is set.
struct SettingsChange {
    std::optional<widgetkit::SystemVersion> systemVersion;
    std::optional<toolkit::Appearance> appearance;
    const toolkit::DeviceProfile* device = nullptr;
    std::optional<PictureFormat> format;
};

struct PressResult {
    bool offered = false;
    std::string control, intent, title;
    bool opensApp = false;
    std::vector<std::string> posted;  ///< in the order they were posted
};

/// One published state of the page, as JSON, numbered in order.
struct Scene {
    std::uint64_t version = 0;
    std::string json;
};

class Session {
public:
    explicit Session(SessionOptions options);
    ~Session();
    Session(const Session&) = delete;
    Session& operator=(const Session&) = delete;

    /// Starts the host's thread, the drawing threads and the container watch. The widgets are
    /// asked for their timelines at once.
    void start();
    /// Ends every thread and wakes whoever waits for a scene. Idempotent.
    void stop();
    bool stopped() const;

    std::shared_ptr<const Scene> scene() const;
    /// Waits for a scene newer than `version` until `deadline`; nothing on time-out or stop.
    std::shared_ptr<const Scene> waitForScene(std::uint64_t version, RealClock::time_point deadline) const;

    /// A picture that a scene names: "<instance>-<id>.<png|svg>".
    std::shared_ptr<const StoredPicture> picture(std::string_view name) const;

    /// What the app's own reload call does: every widget is asked for a new timeline.
    void reloadTimelines();
    void pauseClock();
    void runClock();
    bool setClockRate(double rate);
    /// Moves the clock to the next entry or reload date (with those less than a second after it)
    /// and returns once the host has acted on it: requests made, the pictures follow. Nothing
    /// when no date lies ahead.
    std::optional<foundation::Date> stepClock();
    void changeSettings(const SettingsChange& change);
    /// Presses the control of that kind when the bundle offers it, on the host's main actor.
    PressResult press(const std::string& kind);
    /// The extension's report on the container as JSON, read again after each change.
    std::string inspectJson();

    const PageClock& clock() const { return clock_; }

private:
    struct WidgetRecord {
        explicit WidgetRecord(widgetkit::WidgetConfiguration configuration) : widget(std::move(configuration)) {}

        widgetkit::WidgetConfiguration widget;
        std::vector<widgetkit::ErasedEntry> entries;  ///< of the latest timeline
        std::optional<widgetkit::ErasedEntry> shown;   ///< what the widget shows now
        bool shownIsPlaceholder = false;
        std::optional<widgetkit::ErasedEntry> snapshot;  ///< what the gallery shows
        std::uint64_t snapshotGeneration = 0;
        std::optional<foundation::Date> reloadAfter;
        bool reloadAsked = true;  ///< ask at the next chance, whatever the reload date
        std::optional<foundation::Date> lastRequest;
        RealClock::time_point lastRequestReal{};
        std::vector<std::string> console;  ///< what the last request printed
        std::string problem;
        std::uint64_t requests = 0;
        std::uint64_t generation = 0;  ///< counts the requests: the state the views read
    };

    /// A place on the page that shows one picture.
    struct Slot {
        std::string place;  ///< "screen", "gallery" or "backdrop"
        std::string kind;
        widgetkit::WidgetFamily family = widgetkit::WidgetFamily::systemSmall;
        std::shared_ptr<const StoredPicture> current;
        std::string problem;
    };

    struct DrawJob {
        std::string slot;
        PictureKey key;
        std::optional<widgetkit::WidgetConfiguration> widget;
        std::optional<widgetkit::ErasedEntry> entry;
        widgetkit::WidgetFamily family = widgetkit::WidgetFamily::systemSmall;
        Look look;
        SheetInput sheet;
        std::vector<std::string> tileSlots;     ///< the slot of each of the sheet's tiles
        std::vector<std::string> controlKinds;  ///< the kind of each of the sheet's controls
    };

    /// The phones around the widgets and where everything lies on them.
    struct Phones {
        std::shared_ptr<const StoredPicture> picture;
        std::shared_ptr<const StoredPicture> previous;  ///< for pages that have not caught up
        std::vector<PhonesPlacement> placements;
        std::vector<std::string> tileSlots;
        std::vector<std::string> controlKinds;
    };

    struct Posted {
        std::uint64_t seq = 0, press = 0;
        std::string control, name;
        foundation::Date at;
    };

    struct Change {
        std::uint64_t seq = 0;
        std::string name, what;
        foundation::Date at;
        std::optional<foundation::Date> pickedUpAt;
        std::string pickedUpBy;
    };

    void wakeHostLocked();
    void rebuildBundleLocked();
    void recordChange(const ContainerWatcher::Change& change);
    void recordPost(const std::string& name);

    // The host's thread: shows entries at their dates and asks for timelines when due.
    void hostLoop();
    std::vector<std::string> dueRequestsLocked(foundation::Date now, RealClock::time_point realNow) const;
    void askForTimeline(const std::string& kind);
    void takeSnapshots();
    void showDueEntriesLocked(foundation::Date now);
    std::optional<foundation::Date> nextDateLocked(foundation::Date now) const;
    std::optional<RealClock::time_point> nextWakeLocked(foundation::Date now, RealClock::time_point realNow) const;

    // The drawing threads: one dirty slot at a time, never one slot on two threads.
    void drawLoop();
    void markAllDirtyLocked();
    void markWidgetDirtyLocked(const std::string& kind, const std::string& place);
    void markDirtyLocked(const std::string& slot);
    std::optional<DrawJob> prepareLocked(const std::string& slot);
    void finish(DrawJob job);
    std::string lookKeyLocked() const;

    // The scene.
    void publishLocked();
    std::string sceneJsonLocked() const;

    SessionOptions options_;
    foundation::RandomSource& random_;
    std::string instance_;  ///< in picture names, so a browser never mixes two runs' pictures
    PageClock clock_;
    foundation::NotificationCenter center_;  ///< the app's: the page observes every name
    widgetkit::WidgetStateStore states_;

    mutable std::mutex mutex_;
    mutable std::condition_variable sceneChanged_;
    std::condition_variable hostWake_, drawWake_, processed_;
    bool started_ = false, stopping_ = false;
    std::uint64_t wakes_ = 0;

    widgetkit::SystemVersion version_;
    Look look_;
    std::vector<widgetkit::WidgetConfiguration> widgets_;
    std::vector<widgetkit::StaticControlConfiguration> controls_;
    std::map<std::string, WidgetRecord> records_;
    bool snapshotsWanted_ = true;
    std::optional<foundation::Date> processedThrough_;

    std::map<std::string, Slot> slots_;
    std::vector<std::string> dirty_;     ///< in the order they became dirty, each once
    std::set<std::string> inFlight_;
    PictureCache cache_;
    std::uint64_t nextPictureId_ = 1;
    Phones phones_;
    std::string phonesClock_;  ///< the clock text of the last phones drawn or being drawn
    RealClock::time_point lastPhones_{};  ///< when they were drawn, to spare a fast clock

    std::vector<Posted> posted_;
    std::uint64_t postSeq_ = 0, pressSeq_ = 0;
    std::string pressing_;
    std::vector<std::string> pressNames_;
    std::vector<Change> changes_;
    std::uint64_t changeSeq_ = 0;

    std::shared_ptr<const Scene> scene_;

    std::mutex mainActor_;  ///< intents perform one at a time, as on the main actor
    std::mutex inspectMutex_;
    std::uint64_t inspectedChange_ = 0;
    std::string inspected_;

    std::unique_ptr<ContainerWatcher> watcher_;
    std::thread host_;
    std::vector<std::thread> drawers_;
};

}  // namespace platform::host::serve
