// `press`: runs a control's intent as the system would, and shows what it posted.
#include <CLI/CLI.hpp>

#include <algorithm>
#include <iostream>
#include <memory>
#include <string>
#include <vector>

#include "platform/foundation/NotificationCenter.hpp"
#include "platform/host/Commands.hpp"

namespace platform::host {

namespace {

using foundation::JsonArray;
using foundation::JsonObject;
using foundation::JsonValue;
using foundation::jsonString;

struct PressOptions {
    std::string kind;
    std::string systemVersion;
    bool json = false;
};

int runPress(const Extension& extension, const PressOptions& options) {
    const widgetkit::SystemVersion system = systemVersionFrom(options.systemVersion);
    const std::string version = system.text();
    const auto controls = widgetkit::controlsOf(extension.body(system));
    auto found = std::find_if(controls.begin(), controls.end(), [&](const auto& c) { return c.kind() == options.kind; });
    if (found == controls.end()) {
        std::string offered;
        for (const auto& control : controls) offered += (offered.empty() ? "" : ", ") + control.kind();
        printError("no control \"" + options.kind + "\" is offered on system version " + version +
                   (offered.empty() ? " (no controls are offered on this version)" : " (offered: " + offered + ")"));
        return 2;
    }

    const widgetkit::AnyIntent& intent = found->button().action;
    // The app's side of the press: a centre of its own, observed for every name. The command runs
    // on the host's main thread, where intents perform.
    foundation::NotificationCenter center;
    std::vector<std::string> posted;
    center.addObserver(std::nullopt, [&posted](const foundation::Notification& note) { posted.push_back(note.name); });
    intent.perform(widgetkit::IntentContext{center});

    if (options.json) {
        JsonArray names;
        for (const auto& name : posted) names.push_back(jsonString(name));
        printJson(JsonValue{JsonObject{
            {"control", jsonString(found->kind())},
            {"intent", jsonString(intent.typeName())},
            {"title", jsonString(intent.title())},
            {"opensApp", JsonValue{intent.openAppWhenRun()}},
            {"posted", JsonValue{std::move(names)}},
        }});
        return 0;
    }
    std::cout << "Pressed " << found->kind() << ": ran " << intent.typeName() << " \"" << intent.title() << "\""
              << (intent.openAppWhenRun() ? ", opening the app" : "") << "\nPosted:";
    for (const auto& name : posted) std::cout << ' ' << name;
    std::cout << (posted.empty() ? " nothing\n" : "\n");
    return 0;
}

}  // namespace

HostCommand pressCommand(Extension extension) {
    return {
        "press",
        "Press a control: run its intent and show the names it posts",
        [extension = std::move(extension)](CLI::App& command) -> std::function<int()> {
            auto options = std::make_shared<PressOptions>();
            command.add_option("kind", options->kind, "Control kind, such as com.pemo.Roamlet.newMemory")->required();
            addSystemVersionOption(command, options->systemVersion);
            addJsonFlag(command, options->json);
            return [extension, options] { return runPress(extension, *options); };
        },
    };
}

}  // namespace platform::host
