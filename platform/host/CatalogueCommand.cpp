// `catalogue`: the widgets and controls the bundle offers on a given system version.
#include <CLI/CLI.hpp>

#include <iostream>
#include <memory>

#include "platform/host/Commands.hpp"
#include "platform/widgetkit/Describe.hpp"

namespace platform::host {

namespace {

using foundation::JsonArray;
using foundation::JsonObject;
using foundation::JsonValue;
using foundation::jsonString;

struct CatalogueOptions {
    std::string systemVersion;
    bool json = false;
};

JsonValue describeWidget(const widgetkit::WidgetConfiguration& widget) {
    JsonArray families;
    for (auto family : widget.supportedFamilies()) families.push_back(jsonString(std::string(widgetkit::familyName(family))));
    return JsonValue{JsonObject{
        {"kind", jsonString(widget.kind())},
        {"displayName", jsonString(widget.displayName())},
        {"description", jsonString(widget.description())},
        {"families", JsonValue{std::move(families)}},
        {"contentMarginsDisabled", JsonValue{widget.contentMarginsDisabled()}},
    }};
}

JsonValue describeControl(const widgetkit::StaticControlConfiguration& control) {
    const auto& button = control.button();
    return JsonValue{JsonObject{
        {"kind", jsonString(control.kind())},
        {"displayName", jsonString(control.displayNameText())},
        {"description", jsonString(control.descriptionText())},
        {"label", jsonString(button.label.title)},
        {"symbol", jsonString(button.label.systemImage)},
        {"intent", jsonString(button.action.typeName())},
    }};
}

int runCatalogue(const Extension& extension, const CatalogueOptions& options) {
    const widgetkit::SystemVersion system = systemVersionFrom(options.systemVersion);
    const std::string version = system.text();
    const auto members = extension.body(system);
    const auto widgets = widgetkit::widgetsOf(members);
    const auto controls = widgetkit::controlsOf(members);

    if (options.json) {
        JsonArray widgetList, controlList;
        for (const auto& widget : widgets) widgetList.push_back(describeWidget(widget));
        for (const auto& control : controls) controlList.push_back(describeControl(control));
        printJson(JsonValue{JsonObject{
            {"systemVersion", jsonString(version)},
            {"widgets", JsonValue{std::move(widgetList)}},
            {"controls", JsonValue{std::move(controlList)}},
        }});
        return 0;
    }

    std::cout << "System version " << version << "\n\nWidgets\n";
    for (const auto& widget : widgets) {
        std::cout << "  " << widget.kind() << "  \"" << widget.displayName() << "\"  " << widget.description() << "\n    families:";
        for (auto family : widget.supportedFamilies()) std::cout << ' ' << widgetkit::familyName(family);
        std::cout << (widget.contentMarginsDisabled() ? "\n    content margins disabled\n" : "\n");
    }
    std::cout << "\nControls\n";
    if (controls.empty()) std::cout << "  none offered on this version\n";
    for (const auto& control : controls) {
        const auto& button = control.button();
        std::cout << "  " << control.kind() << "  \"" << control.displayNameText() << "\"  " << control.descriptionText()
                  << "\n    button: \"" << button.label.title << "\" [" << button.label.systemImage << "] runs "
                  << button.action.typeName() << '\n';
    }
    return 0;
}

}  // namespace

HostCommand catalogueCommand(Extension extension) {
    return {
        "catalogue",
        "List the widgets and controls the bundle offers",
        [extension = std::move(extension)](CLI::App& command) -> std::function<int()> {
            auto options = std::make_shared<CatalogueOptions>();
            addSystemVersionOption(command, options->systemVersion);
            addJsonFlag(command, options->json);
            return [extension, options] { return runCatalogue(extension, *options); };
        },
    };
}

}  // namespace platform::host
