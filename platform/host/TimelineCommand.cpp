// `timeline`: rounds of requests to the widgets, in one process so their state carries over.
#include <CLI/CLI.hpp>

#include <algorithm>
#include <filesystem>
#include <iostream>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/foundation/Date.hpp"
#include "platform/host/Commands.hpp"
#include "platform/widgetkit/Describe.hpp"

namespace platform::host {

namespace {

using foundation::JsonArray;
using foundation::JsonObject;
using foundation::JsonValue;
using foundation::jsonString;
using widgetkit::describe;

struct TimelineOptions {
    std::vector<std::string> containers;
    std::vector<std::string> widgets;
    std::string request = "timeline";
    bool json = false;
};

JsonValue describeEntry(const widgetkit::ErasedEntry& entry) {
    JsonObject object{{"date", describe(entry.date)}};
    object.insert(object.end(), entry.fields.begin(), entry.fields.end());
    return JsonValue{std::move(object)};
}

/// One widget's answer, or nothing when its provider delivered nothing.
std::optional<JsonValue> askWidget(const widgetkit::WidgetConfiguration& widget, widgetkit::TimelineRequest request,
                                   const widgetkit::World& world, widgetkit::WidgetStateStore& states) {
    widgetkit::TimelineProviderContext context{world, states};
    if (!widget.supportedFamilies().empty()) context.family = widget.supportedFamilies().front();
    const auto reply = widget.request(request, context);
    if (!reply) return std::nullopt;
    JsonArray entries;
    for (const auto& entry : reply->entries) entries.push_back(describeEntry(entry));
    return JsonValue{JsonObject{
        {"kind", jsonString(widget.kind())},
        {"entries", JsonValue{std::move(entries)}},
        {"reloadAfter", reply->reloadAfter ? describe(*reply->reloadAfter) : JsonValue{nullptr}},
        {"state", JsonValue{widget.describeState(states)}},
    }};
}

void printReadable(const JsonArray& rounds) {
    for (std::size_t r = 0; r < rounds.size(); ++r) {
        const JsonValue& round = rounds[r];
        const JsonValue* container = round.member("container");
        std::cout << "Round " << r + 1 << ": container "
                  << (container && container->string() ? *container->string() : std::string("(normal lookup)"))
                  << ", started " << *round.member("startedAt")->string() << '\n';
        for (const JsonValue& widget : *round.member("widgets")->array()) {
            const JsonValue* reload = widget.member("reloadAfter");
            std::cout << "  " << *widget.member("kind")->string() << "  reload after "
                      << (reload->string() ? *reload->string() : std::string("(none)")) << '\n';
            for (const JsonValue& entry : *widget.member("entries")->array()) {
                std::cout << "    entry\n";
                for (const auto& [name, value] : *entry.object()) {
                    std::cout << "      " << name << ": " << foundation::writeJson(value) << '\n';
                }
            }
            std::cout << "    state\n";
            for (const auto& [name, value] : *widget.member("state")->object()) {
                std::cout << "      " << name << ": " << foundation::writeJson(value) << '\n';
            }
        }
    }
}

int runTimeline(const Extension& extension, const TimelineOptions& options) {
    const auto request = widgetkit::requestNamed(options.request);
    if (!request) {
        printError("unknown request \"" + options.request + "\" (expected placeholder, snapshot or timeline)");
        return 2;
    }

    const auto all = widgetkit::widgetsOf(extension.body(widgetkit::defaultSystemVersion()));
    std::vector<widgetkit::WidgetConfiguration> chosen;
    if (options.widgets.empty()) chosen = all;
    for (const auto& kind : options.widgets) {
        auto found = std::find_if(all.begin(), all.end(), [&](const auto& widget) { return widget.kind() == kind; });
        if (found == all.end()) {
            std::string known;
            for (const auto& widget : all) known += (known.empty() ? "" : ", ") + widget.kind();
            printError("unknown widget kind \"" + kind + "\" (known kinds: " + known + ")");
            return 2;
        }
        // A kind named twice is still asked once per round: every request changes its state.
        const bool already = std::any_of(chosen.begin(), chosen.end(), [&](const auto& w) { return w.kind() == kind; });
        if (!already) chosen.push_back(*found);
    }

    // Each --container is one round; without any, one round with the normal lookup.
    std::vector<std::optional<std::string>> rounds(options.containers.begin(), options.containers.end());
    if (rounds.empty()) rounds.emplace_back(std::nullopt);

    // One extension process for every round: what one round stores, the next starts from.
    widgetkit::WidgetStateStore states;
    JsonArray roundList;
    int status = 0;
    for (std::size_t r = 0; r < rounds.size(); ++r) {
        std::cerr << "round " << r + 1 << " of " << rounds.size() << ": "
                  << (rounds[r] ? "container " + *rounds[r] : std::string("normal container lookup")) << '\n';
        widgetkit::World world;
        world.fileManager(resolveContainerOnce(extension, rounds[r]));
        const foundation::Date startedAt = world.clock().now();
        JsonArray widgetList;
        for (const auto& widget : chosen) {
            auto answer = askWidget(widget, *request, world, states);
            if (!answer) {
                printError("widget " + widget.kind() + " returned without delivering its " + options.request);
                status = 1;
                continue;
            }
            widgetList.push_back(std::move(*answer));
        }
        roundList.push_back(JsonValue{JsonObject{
            {"container", rounds[r] ? jsonString(*rounds[r]) : JsonValue{nullptr}},
            {"startedAt", describe(startedAt)},
            {"widgets", JsonValue{std::move(widgetList)}},
        }});
    }

    if (options.json) {
        printJson(JsonValue{JsonObject{{"rounds", JsonValue{std::move(roundList)}}}});
    } else {
        printReadable(roundList);
    }
    return status;
}

}  // namespace

HostCommand timelineCommand(Extension extension) {
    return {
        "timeline",
        "Ask the widgets for placeholders, snapshots or timelines, one round per container",
        [extension = std::move(extension)](CLI::App& command) -> std::function<int()> {
            auto options = std::make_shared<TimelineOptions>();
            command.add_option("--container", options->containers,
                               "Directory to use as the shared container for one round (repeat for more rounds; one "
                               "that does not exist stands for no container)")
                ->take_all();
            command.add_option("--widget", options->widgets, "Widget kind to ask (repeatable; default: all, in bundle order)")
                ->take_all();
            command.add_option("--request", options->request, "What to ask for (default " + options->request + ")")
                ->check(CLI::IsMember({"placeholder", "snapshot", "timeline"}));
            addJsonFlag(command, options->json);
            return [extension, options] { return runTimeline(extension, *options); };
        },
    };
}

}  // namespace platform::host
