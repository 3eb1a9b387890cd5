// The host's thread, the main thread of the extension's host: it shows each entry at its date,
// asks for timelines when their reload dates pass and runs the requests, one after another.
#include "platform/host/serve/Session.hpp"

#include <algorithm>

namespace platform::host::serve {

namespace {

// A widget whose provider delivered nothing is asked again after this long.
constexpr int retrySeconds = 60;
// The fewest real seconds between two drawings of the phones for their clock alone.
constexpr auto phonesGap = std::chrono::seconds(1);

}  // namespace

void Session::hostLoop() {
    std::unique_lock lock(mutex_);
    while (!stopping_) {
        const auto now = clock_.now();
        const auto realNow = RealClock::now();
        showDueEntriesLocked(now);

        const auto due = dueRequestsLocked(now, realNow);
        if (!due.empty() || snapshotsWanted_) {
            const bool snapshots = snapshotsWanted_;
            snapshotsWanted_ = false;
            lock.unlock();
            // A file still being written is read once its writer is done with it.
            if (watcher_ && !due.empty()) watcher_->waitUntilSettled(options_.settleQuiet, options_.settleLimit);
            for (const auto& kind : due) askForTimeline(kind);
            if (snapshots) takeSnapshots();
            lock.lock();
            continue;  // what was asked may be due at once
        }

        // The phones show the clock's minutes; a fast clock redraws them only every so often.
        if (phonesClockText(now) != phonesClock_ && realNow - lastPhones_ >= phonesGap) markDirtyLocked("backdrop");
        processedThrough_ = now;
        processed_.notify_all();

        const auto wakes = wakes_;
        const auto wake = nextWakeLocked(now, realNow);
        const auto woken = [&] { return stopping_ || wakes_ != wakes; };
        if (wake) hostWake_.wait_until(lock, *wake, woken);
        else hostWake_.wait(lock, woken);
    }
}

std::vector<std::string> Session::dueRequestsLocked(foundation::Date now, RealClock::time_point realNow) const {
    std::vector<std::string> due;
    for (const auto& widget : widgets_) {
        const auto& record = records_.at(widget.kind());
        const bool wanted = record.reloadAsked || (record.reloadAfter && *record.reloadAfter <= now);
        if (wanted && realNow - record.lastRequestReal >= options_.requestGap) due.push_back(widget.kind());
    }
    return due;
}

void Session::askForTimeline(const std::string& kind) {
    std::optional<widgetkit::WidgetConfiguration> widget;
    Look look;
    bool first = false;
    std::uint64_t changesSeen = 0;
    {
        std::lock_guard lock(mutex_);
        auto found = records_.find(kind);
        if (found == records_.end()) return;
        widget = found->second.widget;
        first = !found->second.shown;
        found->second.reloadAsked = false;  // a reload asked from now on asks again
        look = look_;
        changesSeen = changeSeq_;
    }
    foundation::RecordingConsole console, quiet;
    widgetkit::World world;
    world.fileManager(options_.files).clock(clock_).console(console).random(random_).notificationCenter(center_);
    widgetkit::TimelineProviderContext context{world, states_};
    if (!widget->supportedFamilies().empty()) context.family = widget->supportedFamilies().front();
    context.displaySize = look.device->size(context.family);

    // A widget just placed shows its placeholder until its first entry's date.
    std::optional<widgetkit::TimelineReply> placeholder;
    if (first) {
        widgetkit::World silent = world;
        silent.console(quiet);
        placeholder = widget->request(widgetkit::TimelineRequest::placeholder, {silent, states_, context.family, context.displaySize});
    }
    const foundation::Date startedAt = clock_.now();
    auto reply = widget->request(widgetkit::TimelineRequest::timeline, context);

    std::lock_guard lock(mutex_);
    auto found = records_.find(kind);
    if (found == records_.end()) return;
    WidgetRecord& record = found->second;
    record.lastRequest = startedAt;
    record.lastRequestReal = RealClock::now();
    record.console = console.lines();
    ++record.requests;
    ++record.generation;
    if (reply && !reply->entries.empty()) {
        record.problem.clear();
        record.entries = std::move(reply->entries);
        std::stable_sort(record.entries.begin(), record.entries.end(),
                         [](const auto& a, const auto& b) { return a.date < b.date; });
        record.reloadAfter = reply->reloadAfter ? *reply->reloadAfter : record.entries.back().date;
    } else {
        record.problem = "the provider delivered no timeline; asking again in " + std::to_string(retrySeconds) + " s";
        record.reloadAfter = foundation::Date{startedAt.millisecondsSince1970 + retrySeconds * 1000};
    }
    if (placeholder && !placeholder->entries.empty() && !record.shown) {
        record.shown = placeholder->entries.front();
        record.shownIsPlaceholder = true;
    }
    for (auto& change : changes_) {
        if (change.seq <= changesSeen && !change.pickedUpAt) {
            change.pickedUpAt = startedAt;
            change.pickedUpBy = record.widget.displayName().empty() ? kind : record.widget.displayName();
        }
    }
    // The pictures of the request before stay for pages that have not caught up yet.
    if (record.generation > 1) cache_.dropOlderThan(kind, record.generation - 1);
    showDueEntriesLocked(clock_.now());
    markWidgetDirtyLocked(kind, "screen");
    publishLocked();
}

void Session::takeSnapshots() {
    std::vector<widgetkit::WidgetConfiguration> widgets;
    Look look;
    {
        std::lock_guard lock(mutex_);
        widgets = widgets_;
        look = look_;
    }
    foundation::RecordingConsole quiet;
    widgetkit::World world;
    world.fileManager(options_.files).clock(clock_).console(quiet).random(random_).notificationCenter(center_);
    for (const auto& widget : widgets) {
        widgetkit::TimelineProviderContext context{world, states_};
        if (!widget.supportedFamilies().empty()) context.family = widget.supportedFamilies().front();
        context.displaySize = look.device->size(context.family);
        context.isPreview = true;
        auto reply = widget.request(widgetkit::TimelineRequest::snapshot, context);
        std::lock_guard lock(mutex_);
        auto found = records_.find(widget.kind());
        if (found == records_.end() || !reply || reply->entries.empty()) continue;
        found->second.snapshot = std::move(reply->entries.front());
        found->second.snapshotGeneration = found->second.generation;
        markWidgetDirtyLocked(widget.kind(), "gallery");
    }
    std::lock_guard lock(mutex_);
    publishLocked();
}

void Session::showDueEntriesLocked(foundation::Date now) {
    for (auto& [kind, record] : records_) {
        const widgetkit::ErasedEntry* latest = nullptr;
        for (const auto& entry : record.entries) {
            if (entry.date <= now) latest = &entry;
        }
        if (!latest) continue;
        if (record.shown && !record.shownIsPlaceholder && record.shown->date == latest->date) continue;
        record.shown = *latest;
        record.shownIsPlaceholder = false;
        markWidgetDirtyLocked(kind, "screen");
        publishLocked();
    }
}

std::optional<foundation::Date> Session::nextDateLocked(foundation::Date now) const {
    std::optional<foundation::Date> next;
    const auto consider = [&](foundation::Date date) {
        if (date > now && (!next || date < *next)) next = date;
    };
    for (const auto& [kind, record] : records_) {
        for (const auto& entry : record.entries) consider(entry.date);
        if (record.reloadAfter) consider(*record.reloadAfter);
    }
    return next;
}

std::optional<RealClock::time_point> Session::nextWakeLocked(foundation::Date now, RealClock::time_point realNow) const {
    std::optional<RealClock::time_point> wake;
    const auto consider = [&](RealClock::time_point at) {
        if (!wake || at < *wake) wake = at;
    };
    const auto considerDate = [&](foundation::Date date) {
        if (auto until = clock_.realTimeUntil(date)) consider(realNow + *until);
    };
    if (auto next = nextDateLocked(now)) considerDate(*next);
    // The phones' clock shows minutes.
    if (phonesClockText(now) != phonesClock_ && lastPhones_ + phonesGap > realNow) consider(lastPhones_ + phonesGap);
    considerDate(foundation::Date{(now.millisecondsSince1970 / 60000 + 1) * 60000});
    for (const auto& [kind, record] : records_) {
        const bool wanted = record.reloadAsked || (record.reloadAfter && *record.reloadAfter <= now);
        if (wanted) consider(record.lastRequestReal + options_.requestGap);
    }
    return wake;
}

}  // namespace platform::host::serve
