#include "platform/host/serve/Session.hpp"

#include <algorithm>
#include <charconv>
#include <cstdio>

#include "platform/foundation/Json.hpp"

namespace platform::host::serve {

namespace {

// Logs the page shows are kept this long.
constexpr std::size_t keptPosts = 40;
constexpr std::size_t keptChanges = 40;
// Dates closer together than this are stepped to at once.
constexpr std::int64_t stepTogetherMs = 1000;
// How long a step waits for the host to act on the new time.
constexpr auto stepPatience = std::chrono::seconds(10);

template <class T>
void keepLast(std::vector<T>& log, std::size_t count) {
    if (log.size() > count) log.erase(log.begin(), log.end() - static_cast<std::ptrdiff_t>(count));
}

}  // namespace

int defaultDrawThreads() {
    return std::clamp(static_cast<int>(std::thread::hardware_concurrency() / 2), 2, 4);
}

Session::Session(SessionOptions options)
    : options_(std::move(options)),
      random_(options_.random ? *options_.random : foundation::systemRandomSource()),
      clock_(options_.startAt.value_or(foundation::systemClock().now()), options_.startPaused),
      version_(options_.systemVersion),
      look_(options_.look),
      cache_(options_.cacheBytes) {
    char hex[17];
    std::snprintf(hex, sizeof hex, "%016llx", static_cast<unsigned long long>(random_.nextWord()));
    instance_.assign(hex, 8);
    center_.addObserver(std::nullopt, [this](const foundation::Notification& note) { recordPost(note.name); });
    std::lock_guard lock(mutex_);
    rebuildBundleLocked();
    publishLocked();
}

Session::~Session() {
    stop();
    watcher_.reset();  // its reports take the lock, so not while anything else may hold it
}

void Session::start() {
    std::lock_guard lock(mutex_);
    if (started_ || stopping_) return;
    started_ = true;
    if (const auto& folder = options_.files.container()) {
        watcher_ = std::make_unique<ContainerWatcher>(*folder, [this](const ContainerWatcher::Change& change) {
            recordChange(change);
        });
    }
    host_ = std::thread([this] { hostLoop(); });
    for (int i = 0; i < std::max(1, options_.drawThreads); ++i) drawers_.emplace_back([this] { drawLoop(); });
}

void Session::stop() {
    {
        std::lock_guard lock(mutex_);
        if (stopping_) return;
        stopping_ = true;
    }
    hostWake_.notify_all();
    drawWake_.notify_all();
    processed_.notify_all();
    sceneChanged_.notify_all();
    if (host_.joinable()) host_.join();
    for (auto& drawer : drawers_) drawer.join();
}

bool Session::stopped() const {
    std::lock_guard lock(mutex_);
    return stopping_;
}

std::shared_ptr<const Scene> Session::scene() const {
    std::lock_guard lock(mutex_);
    return scene_;
}

std::shared_ptr<const Scene> Session::waitForScene(std::uint64_t version, RealClock::time_point deadline) const {
    std::unique_lock lock(mutex_);
    sceneChanged_.wait_until(lock, deadline, [&] { return stopping_ || scene_->version > version; });
    if (stopping_ || scene_->version <= version) return nullptr;
    return scene_;
}

std::shared_ptr<const StoredPicture> Session::picture(std::string_view name) const {
    // "<instance>-<id>.<extension>"
    const auto dash = name.find('-');
    const auto dot = name.rfind('.');
    if (dash == std::string_view::npos || dot == std::string_view::npos || dot < dash) return nullptr;
    if (name.substr(0, dash) != instance_) return nullptr;
    std::uint64_t id = 0;
    const auto digits = name.substr(dash + 1, dot - dash - 1);
    const auto parsed = std::from_chars(digits.data(), digits.data() + digits.size(), id);
    if (digits.empty() || parsed.ec != std::errc() || parsed.ptr != digits.data() + digits.size()) return nullptr;

    std::lock_guard lock(mutex_);
    auto found = cache_.findId(id);
    if (!found) {
        // What the page shows now stays reachable even when the cache has let it go.
        for (const auto& [slotName, slot] : slots_) {
            if (slot.current && slot.current->id == id) found = slot.current;
        }
        for (const auto& phones : {phones_.picture, phones_.previous}) {
            if (phones && phones->id == id) found = phones;
        }
    }
    if (!found || formatName(found->picture.format) != name.substr(dot + 1)) return nullptr;
    return found;
}

void Session::wakeHostLocked() {
    ++wakes_;
    hostWake_.notify_all();
}

void Session::reloadTimelines() {
    std::lock_guard lock(mutex_);
    for (auto& [kind, record] : records_) record.reloadAsked = true;
    snapshotsWanted_ = true;
    wakeHostLocked();
}

void Session::pauseClock() {
    clock_.pause();
    std::lock_guard lock(mutex_);
    wakeHostLocked();
    publishLocked();
}

void Session::runClock() {
    clock_.run();
    std::lock_guard lock(mutex_);
    wakeHostLocked();
    publishLocked();
}

bool Session::setClockRate(double rate) {
    if (!clock_.setRate(rate)) return false;
    std::lock_guard lock(mutex_);
    wakeHostLocked();
    publishLocked();
    return true;
}

std::optional<foundation::Date> Session::stepClock() {
    std::unique_lock lock(mutex_);
    auto target = nextDateLocked(clock_.now());
    if (!target) return std::nullopt;
    // Dates a moment apart (widgets asked one after another by a running clock) are one step.
    const auto first = target->millisecondsSince1970;
    while (auto next = nextDateLocked(*target)) {
        if (next->millisecondsSince1970 - first >= stepTogetherMs) break;
        target = next;
    }
    clock_.jumpTo(*target);
    processedThrough_.reset();
    wakeHostLocked();
    processed_.wait_for(lock, stepPatience, [&] {
        return stopping_ || !started_ || (processedThrough_ && *processedThrough_ >= *target);
    });
    publishLocked();
    return target;
}

void Session::changeSettings(const SettingsChange& change) {
    std::lock_guard lock(mutex_);
    if (change.systemVersion && !(*change.systemVersion == version_)) {
        version_ = *change.systemVersion;
        rebuildBundleLocked();
    }
    if (change.appearance) look_.appearance = *change.appearance;
    if (change.device) look_.device = change.device;
    if (change.format) look_.format = *change.format;
    markAllDirtyLocked();
    publishLocked();
}

PressResult Session::press(const std::string& kind) {
    std::optional<widgetkit::StaticControlConfiguration> control;
    {
        std::lock_guard lock(mutex_);
        for (const auto& offered : controls_) {
            if (offered.kind() == kind) control = offered;
        }
    }
    if (!control) return {};
    const widgetkit::AnyIntent& intent = control->button().action;
    PressResult result{true, kind, intent.typeName(), intent.title(), intent.openAppWhenRun(), {}};

    std::lock_guard mainActor(mainActor_);
    {
        std::lock_guard lock(mutex_);
        ++pressSeq_;
        pressing_ = kind;
        pressNames_.clear();
    }
    intent.perform(widgetkit::IntentContext{center_});
    std::lock_guard lock(mutex_);
    result.posted = std::move(pressNames_);
    pressNames_.clear();
    pressing_.clear();
    return result;
}

void Session::recordPost(const std::string& name) {
    std::lock_guard lock(mutex_);
    posted_.push_back({++postSeq_, pressing_.empty() ? 0 : pressSeq_, pressing_, name, clock_.now()});
    keepLast(posted_, keptPosts);
    if (!pressing_.empty()) pressNames_.push_back(name);
    publishLocked();
}

void Session::recordChange(const ContainerWatcher::Change& change) {
    std::lock_guard lock(mutex_);
    changes_.push_back({++changeSeq_, change.name, std::string(ContainerWatcher::whatName(change.what)), clock_.now(),
                        std::nullopt, {}});
    keepLast(changes_, keptChanges);
    publishLocked();
}

std::string Session::inspectJson() {
    using foundation::JsonArray;
    using foundation::JsonObject;
    using foundation::JsonValue;
    using foundation::jsonString;

    std::lock_guard inspecting(inspectMutex_);
    std::uint64_t change = 0;
    {
        std::lock_guard lock(mutex_);
        change = changeSeq_;
    }
    if (!inspected_.empty() && change == inspectedChange_) return inspected_;

    const auto& folder = options_.files.container();
    JsonObject document{{"container", folder ? jsonString(folder->string()) : foundation::jsonNull()}};
    if (!options_.inspectContainer) {
        document.emplace_back("available", foundation::jsonBool(false));
    } else {
        if (watcher_) watcher_->waitUntilSettled(options_.settleQuiet, options_.settleLimit);
        foundation::RecordingConsole console;
        const auto report = options_.inspectContainer(options_.files, console);
        JsonArray columns, rows, lines;
        for (const auto& column : report.columns) columns.push_back(jsonString(column));
        for (const auto& row : report.rows) {
            JsonArray cells;
            for (const auto& cell : row) cells.push_back(jsonString(cell));
            rows.push_back(JsonValue{std::move(cells)});
        }
        for (const auto& line : console.lines()) lines.push_back(jsonString(line));
        document.emplace_back("available", foundation::jsonBool(true));
        document.emplace_back("columns", JsonValue{std::move(columns)});
        document.emplace_back("rows", JsonValue{std::move(rows)});
        document.emplace_back("console", JsonValue{std::move(lines)});
    }
    inspected_ = foundation::writeJson(JsonValue{std::move(document)});
    inspectedChange_ = change;
    return inspected_;
}

void Session::rebuildBundleLocked() {
    const auto members = options_.body(version_);
    widgets_ = widgetkit::widgetsOf(members);
    controls_ = widgetkit::controlsOf(members);

    std::map<std::string, WidgetRecord> records;
    std::map<std::string, Slot> slots;
    for (const auto& widget : widgets_) {
        auto old = records_.find(widget.kind());
        WidgetRecord record = old != records_.end() ? std::move(old->second) : WidgetRecord(widget);
        record.widget = widget;
        records.emplace(widget.kind(), std::move(record));
        for (auto family : widget.supportedFamilies()) {
            for (const char* place : {"screen", "gallery"}) {
                const std::string name = std::string(place) + "/" + widget.kind() + "/" + std::string(widgetkit::familyName(family));
                auto kept = slots_.find(name);
                slots.emplace(name, kept != slots_.end() ? kept->second : Slot{place, widget.kind(), family, nullptr, {}});
            }
        }
    }
    records_ = std::move(records);
    slots_ = std::move(slots);
    std::erase_if(dirty_, [this](const std::string& slot) { return slot != "backdrop" && !slots_.count(slot); });
    wakeHostLocked();
}

}  // namespace platform::host::serve
