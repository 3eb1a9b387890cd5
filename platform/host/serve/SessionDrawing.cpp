// The session's drawing threads: each takes the oldest dirty slot that no other thread is
// drawing, reads what it needs under the lock, draws without it and stores the picture.
#include "platform/host/serve/Session.hpp"

#include <algorithm>
#include <sstream>

namespace platform::host::serve {

namespace {

const std::string phonesSlot = "backdrop";

std::string appearanceName(toolkit::Appearance appearance) {
    return appearance == toolkit::Appearance::Dark ? "dark" : "light";
}

}  // namespace

std::string Session::lookKeyLocked() const {
    return version_.text() + "|" + appearanceName(look_.appearance) + "|" + std::string(look_.device->name) + "|" +
           std::string(formatName(look_.format));
}

void Session::markDirtyLocked(const std::string& slot) {
    if (std::find(dirty_.begin(), dirty_.end(), slot) != dirty_.end()) return;
    dirty_.push_back(slot);
    drawWake_.notify_one();
}

void Session::markWidgetDirtyLocked(const std::string& kind, const std::string& place) {
    for (const auto& [name, slot] : slots_) {
        if (slot.kind == kind && slot.place == place) markDirtyLocked(name);
    }
}

void Session::markAllDirtyLocked() {
    for (const auto& [name, slot] : slots_) markDirtyLocked(name);
    markDirtyLocked(phonesSlot);
}

void Session::drawLoop() {
    // The phones' widgets first, then the phones, then the gallery; in each, the oldest first.
    const auto rank = [](const std::string& slot) {
        return slot.rfind("screen/", 0) == 0 ? 0 : slot == phonesSlot ? 1 : 2;
    };
    std::unique_lock lock(mutex_);
    for (;;) {
        auto next = dirty_.end();
        drawWake_.wait(lock, [&] {
            next = dirty_.end();
            for (auto it = dirty_.begin(); it != dirty_.end(); ++it) {
                if (!inFlight_.count(*it) && (next == dirty_.end() || rank(*it) < rank(*next))) next = it;
            }
            return stopping_ || next != dirty_.end();
        });
        if (stopping_) return;
        const std::string slot = *next;
        dirty_.erase(next);
        auto job = prepareLocked(slot);
        if (!job) continue;
        inFlight_.insert(slot);
        lock.unlock();
        finish(std::move(*job));
        lock.lock();
        inFlight_.erase(slot);
        // Another thread may have skipped this slot while it was being drawn.
        if (std::find(dirty_.begin(), dirty_.end(), slot) != dirty_.end()) drawWake_.notify_one();
    }
}

std::optional<Session::DrawJob> Session::prepareLocked(const std::string& slotName) {
    DrawJob job;
    job.slot = slotName;
    job.look = look_;
    if (slotName == phonesSlot) {
        const foundation::Date now = clock_.now();
        job.sheet.device = look_.device;
        job.sheet.appearance = look_.appearance;
        job.sheet.clock = sheetClockAt(now);
        job.sheet.appName = options_.appName;
        std::ostringstream extra;
        extra << phonesClockText(now);
        for (const auto& widget : widgets_) {
            const std::size_t index = job.sheet.widgets.size();
            job.sheet.widgets.push_back({widget.displayName().empty() ? widget.kind() : widget.displayName(),
                                         widget.description(), widget.supportedFamilies()});
            for (auto family : widget.supportedFamilies()) {
                const std::string tile = "screen/" + widget.kind() + "/" + std::string(widgetkit::familyName(family));
                SheetTile sheetTile;
                sheetTile.widget = index;
                sheetTile.family = family;
                if (const auto& current = slots_.at(tile).current) sheetTile.inkWidth = current->picture.inkWidth;
                extra << '|' << tile << '@' << sheetTile.inkWidth;
                job.sheet.tiles.push_back(std::move(sheetTile));
                job.tileSlots.push_back(tile);
            }
        }
        for (const auto& control : controls_) {
            job.sheet.controls.push_back({control.button().label.title, control.button().label.systemImage});
            job.controlKinds.push_back(control.kind());
            extra << '|' << control.kind();
        }
        // The phones are always a vector picture: the format switch leaves them be.
        const std::string look = version_.text() + "|" + appearanceName(look_.appearance) + "|" + std::string(look_.device->name);
        job.key = {"backdrop", {}, {}, 0, 0, look, extra.str()};
        if (phones_.picture && phones_.picture->key == job.key) return std::nullopt;
        phonesClock_ = phonesClockText(now);
        lastPhones_ = RealClock::now();
        return job;
    }

    auto found = slots_.find(slotName);
    if (found == slots_.end()) return std::nullopt;
    Slot& slot = found->second;
    const WidgetRecord& record = records_.at(slot.kind);
    const bool gallery = slot.place == "gallery";
    const auto& entry = gallery ? record.snapshot : record.shown;
    if (!entry) return std::nullopt;
    job.key = {slot.place, slot.kind, std::string(widgetkit::familyName(slot.family)),
               gallery ? record.snapshotGeneration : record.generation, entry->date.millisecondsSince1970,
               lookKeyLocked(), {}};
    if (slot.current && slot.current->key == job.key) return std::nullopt;
    if (auto cached = cache_.find(job.key)) {
        slot.current = std::move(cached);
        slot.problem.clear();
        publishLocked();
        return std::nullopt;
    }
    job.widget = record.widget;
    job.entry = *entry;
    job.family = slot.family;
    return job;
}

void Session::finish(DrawJob job) {
    if (job.slot == phonesSlot) {
        auto backdrop = drawBackdrop(job.sheet);
        std::lock_guard lock(mutex_);
        if (!backdrop) return;
        // The phones are not cached: they change with the clock.
        phones_.previous = std::move(phones_.picture);
        phones_.picture = std::make_shared<const StoredPicture>(
            StoredPicture{nextPictureId_++, job.key, std::move(backdrop->picture)});
        phones_.placements = std::move(backdrop->placements);
        phones_.tileSlots = std::move(job.tileSlots);
        phones_.controlKinds = std::move(job.controlKinds);
        publishLocked();
        return;
    }

    Drawn drawn = drawWidget(*job.widget, *job.entry, job.family, states_, job.look);
    std::lock_guard lock(mutex_);
    auto found = slots_.find(job.slot);
    if (found == slots_.end()) return;
    Slot& slot = found->second;
    if (!drawn.picture) {
        slot.problem = drawn.problem;
        publishLocked();
        return;
    }
    const bool inline_ = slot.place == "screen" && job.family == widgetkit::WidgetFamily::accessoryInline;
    slot.current = std::make_shared<const StoredPicture>(StoredPicture{nextPictureId_++, job.key, std::move(*drawn.picture)});
    cache_.insert(slot.current);
    slot.problem.clear();
    // The lock screen centres an inline widget on what it shows.
    if (inline_) markDirtyLocked(phonesSlot);
    publishLocked();
}

}  // namespace platform::host::serve
