// The scene: everything a page shows, as one JSON document that every open page receives.
#include "platform/host/serve/Session.hpp"

#include "platform/foundation/Json.hpp"

namespace platform::host::serve {

namespace {

using foundation::JsonArray;
using foundation::JsonObject;
using foundation::JsonValue;
using foundation::jsonBool;
using foundation::jsonInteger;
using foundation::jsonNull;
using foundation::jsonNumber;
using foundation::jsonString;

// The versions a page offers to switch between: one without controls, one with.
constexpr const char* offeredVersions[] = {"17.4", "18.0"};

JsonValue date(foundation::Date d) { return jsonInteger(d.millisecondsSince1970); }

JsonValue optionalDate(const std::optional<foundation::Date>& d) { return d ? date(*d) : jsonNull(); }

JsonValue rect(const toolkit::Rect& r) {
    return JsonValue{JsonArray{jsonNumber(r.x), jsonNumber(r.y), jsonNumber(r.width), jsonNumber(r.height)}};
}

JsonValue strings(const std::vector<std::string>& list) {
    JsonArray out;
    for (const auto& s : list) out.push_back(jsonString(s));
    return JsonValue{std::move(out)};
}

}  // namespace

void Session::publishLocked() {
    const std::uint64_t version = scene_ ? scene_->version + 1 : 1;
    auto scene = std::make_shared<Scene>();
    scene->version = version;
    scene_ = scene;  // numbered before it is written, so the document carries its own number
    scene->json = sceneJsonLocked();
    sceneChanged_.notify_all();
}

std::string Session::sceneJsonLocked() const {
    const auto pictureJson = [&](const std::shared_ptr<const StoredPicture>& stored) -> JsonValue {
        if (!stored) return jsonNull();
        const Picture& p = stored->picture;
        JsonArray links;
        for (const auto& link : p.links) {
            links.push_back(JsonValue{JsonObject{{"url", jsonString(link.url)}, {"rect", rect(link.rect)}}});
        }
        return JsonValue{JsonObject{
            {"url", jsonString("/picture/" + instance_ + "-" + std::to_string(stored->id) + "." +
                               std::string(formatName(p.format)))},
            {"width", jsonNumber(p.size.width)},
            {"height", jsonNumber(p.size.height)},
            {"links", JsonValue{std::move(links)}},
        }};
    };
    const auto nameOf = [](const widgetkit::WidgetConfiguration& widget) {
        return widget.displayName().empty() ? widget.kind() : widget.displayName();
    };

    const auto clock = clock_.status();
    JsonArray versions, devices;
    for (const char* v : offeredVersions) versions.push_back(jsonString(v));
    if (std::none_of(std::begin(offeredVersions), std::end(offeredVersions),
                     [&](const char* v) { return version_.text() == v; })) {
        versions.push_back(jsonString(version_.text()));
    }
    for (const auto& device : toolkit::deviceProfiles()) devices.push_back(jsonString(std::string(device.name)));

    JsonObject settings{
        {"systemVersion", jsonString(version_.text())},
        {"appearance", jsonString(look_.appearance == toolkit::Appearance::Dark ? "dark" : "light")},
        {"device", jsonString(std::string(look_.device->name))},
        {"format", jsonString(std::string(formatName(look_.format)))},
        {"systemVersions", JsonValue{std::move(versions)}},
        {"devices", JsonValue{std::move(devices)}},
    };

    // Where the phones put each widget and control.
    std::map<std::string, toolkit::Rect> tileRects;
    JsonArray screens, controlRects;
    for (const auto& placement : phones_.placements) {
        switch (placement.kind) {
        case PhonesPlacement::Kind::Widget:
            if (placement.index < phones_.tileSlots.size()) tileRects[phones_.tileSlots[placement.index]] = placement.rect;
            break;
        case PhonesPlacement::Kind::Control:
            if (placement.index < phones_.controlKinds.size()) {
                controlRects.push_back(JsonValue{JsonObject{{"kind", jsonString(phones_.controlKinds[placement.index])},
                                                            {"rect", rect(placement.rect)}}});
            }
            break;
        case PhonesPlacement::Kind::Screen:
            screens.push_back(JsonValue{JsonObject{{"name", jsonString(placement.name)}, {"rect", rect(placement.rect)}}});
            break;
        }
    }

    JsonArray tiles, widgets, gallery;
    for (const auto& widget : widgets_) {
        const WidgetRecord& record = records_.at(widget.kind());
        JsonArray families, previews;
        for (auto family : widget.supportedFamilies()) {
            const std::string familyText(widgetkit::familyName(family));
            families.push_back(jsonString(familyText));
            const std::string screenSlot = "screen/" + widget.kind() + "/" + familyText;
            const Slot& slot = slots_.at(screenSlot);
            auto placed = tileRects.find(screenSlot);
            tiles.push_back(JsonValue{JsonObject{
                {"slot", jsonString(screenSlot)},
                {"kind", jsonString(widget.kind())},
                {"name", jsonString(nameOf(widget))},
                {"family", jsonString(familyText)},
                {"rect", placed != tileRects.end() ? rect(placed->second) : jsonNull()},
                {"picture", pictureJson(slot.current)},
                {"problem", jsonString(slot.problem)},
            }});
            const Slot& preview = slots_.at("gallery/" + widget.kind() + "/" + familyText);
            previews.push_back(JsonValue{JsonObject{{"family", jsonString(familyText)}, {"picture", pictureJson(preview.current)}}});
        }
        JsonArray pending;
        for (const auto& entry : record.entries) {
            if (entry.date > clock.now) pending.push_back(date(entry.date));
        }
        JsonValue entry = jsonNull();
        if (record.shown) {
            entry = JsonValue{JsonObject{
                {"date", date(record.shown->date)},
                {"placeholder", jsonBool(record.shownIsPlaceholder)},
                {"fields", JsonValue{record.shown->fields}},
            }};
        }
        widgets.push_back(JsonValue{JsonObject{
            {"kind", jsonString(widget.kind())},
            {"name", jsonString(nameOf(widget))},
            {"description", jsonString(widget.description())},
            {"families", JsonValue{families}},
            {"entry", std::move(entry)},
            {"pending", JsonValue{std::move(pending)}},
            {"nextReload", optionalDate(record.reloadAfter)},
            {"reloadAsked", jsonBool(record.reloadAsked)},
            {"lastRequest", optionalDate(record.lastRequest)},
            {"requests", jsonInteger(static_cast<long long>(record.requests))},
            {"console", strings(record.console)},
            {"problem", jsonString(record.problem)},
        }});
        gallery.push_back(JsonValue{JsonObject{
            {"kind", jsonString(widget.kind())},
            {"name", jsonString(nameOf(widget))},
            {"description", jsonString(widget.description())},
            {"previews", JsonValue{std::move(previews)}},
        }});
    }

    JsonArray controls;
    for (const auto& control : controls_) {
        const auto& intent = control.button().action;
        controls.push_back(JsonValue{JsonObject{
            {"kind", jsonString(control.kind())},
            {"title", jsonString(control.button().label.title)},
            {"symbol", jsonString(control.button().label.systemImage)},
            {"displayName", jsonString(control.displayNameText())},
            {"description", jsonString(control.descriptionText())},
            {"intent", jsonString(intent.typeName())},
            {"opensApp", jsonBool(intent.openAppWhenRun())},
        }});
    }

    JsonArray posted;
    for (const auto& p : posted_) {
        posted.push_back(JsonValue{JsonObject{
            {"seq", jsonInteger(static_cast<long long>(p.seq))},
            {"press", jsonInteger(static_cast<long long>(p.press))},
            {"control", jsonString(p.control)},
            {"name", jsonString(p.name)},
            {"at", date(p.at)},
        }});
    }

    JsonArray changes;
    for (const auto& c : changes_) {
        changes.push_back(JsonValue{JsonObject{
            {"seq", jsonInteger(static_cast<long long>(c.seq))},
            {"name", jsonString(c.name)},
            {"what", jsonString(c.what)},
            {"at", date(c.at)},
            {"pickedUpAt", optionalDate(c.pickedUpAt)},
            {"pickedUpBy", jsonString(c.pickedUpBy)},
        }});
    }
    const auto& folder = options_.files.container();
    JsonObject container{
        {"path", folder ? jsonString(folder->string()) : jsonNull()},
        {"watching", jsonBool(watcher_ && watcher_->watching())},
        {"problem", jsonString(watcher_ ? watcher_->problem() : std::string())},
        {"changes", JsonValue{std::move(changes)}},
    };

    JsonObject phones{
        {"picture", pictureJson(phones_.picture)},
        {"screens", JsonValue{std::move(screens)}},
        {"controls", JsonValue{std::move(controlRects)}},
    };

    return foundation::writeJson(JsonValue{JsonObject{
        {"version", jsonInteger(static_cast<long long>(scene_->version))},
        {"instance", jsonString(instance_)},
        {"app", jsonString(options_.appName)},
        {"settings", JsonValue{std::move(settings)}},
        {"clock", JsonValue{JsonObject{
                      {"now", date(clock.now)},
                      {"rate", jsonNumber(clock.rate)},
                      {"paused", jsonBool(clock.paused)},
                      {"next", optionalDate(nextDateLocked(clock.now))},
                      {"maximumRate", jsonNumber(PageClock::maximumRate)},
                  }}},
        {"container", JsonValue{std::move(container)}},
        {"phones", JsonValue{std::move(phones)}},
        {"tiles", JsonValue{std::move(tiles)}},
        {"widgets", JsonValue{std::move(widgets)}},
        {"gallery", JsonValue{std::move(gallery)}},
        {"controls", JsonValue{std::move(controls)}},
        {"posted", JsonValue{std::move(posted)}},
    }});
}

}  // namespace platform::host::serve
