// The command-line host: parses the command line and runs one command on the bundle.
#include <CLI/CLI.hpp>

#include <exception>
#include <iostream>
#include <utility>
#include <vector>

#include "platform/foundation/Json.hpp"
#include "platform/host/Commands.hpp"
#include "platform/widgetkit/WidgetBundle.hpp"

namespace platform::host {

void addSystemVersionOption(CLI::App& command, std::string& version) {
    command
        .add_option("--system-version", version,
                    "Version of the running system, such as 17.4 or 18.0 (default " +
                        widgetkit::defaultSystemVersion().text() + ")")
        ->check(CLI::Validator(
            [](const std::string& text) -> std::string {
                return widgetkit::SystemVersion::parse(text) ? std::string()
                                                             : "not a system version (expected digits and dots, such as 18.0): " + text;
            },
            "VERSION"));
}

widgetkit::SystemVersion useSystemVersion(const std::string& text) {
    const auto version = text.empty() ? std::optional(widgetkit::defaultSystemVersion()) : widgetkit::SystemVersion::parse(text);
    widgetkit::setRunningSystemVersion(version.value_or(widgetkit::defaultSystemVersion()));
    return widgetkit::runningSystemVersion();
}

void addJsonFlag(CLI::App& command, bool& json) {
    command.add_flag("--json", json, "Print one JSON document on standard output");
}

void printJson(const foundation::JsonValue& document) {
    std::cout << foundation::writeJson(document, true) << '\n' << std::flush;
}

void printError(const std::string& message) { std::cerr << "roamlet-widgets: " << message << '\n'; }

}  // namespace platform::host

namespace platform::widgetkit {

int runWidgetHost(BundleBody body, int argc, char** argv, std::vector<HostCommand> extraCommands) {
    using namespace platform::host;
    CLI::App app{"Asks the extension's widgets for their timelines and runs its controls.", "roamlet-widgets"};
    app.require_subcommand(1);
    app.set_version_flag("--version", "roamlet-widgets " ROAMLET_VERSION, "Print the program's version and exit");

    std::vector<HostCommand> commands = {catalogueCommand(body), timelineCommand(body), pressCommand(body),
                                         renderCommand(body)};
    for (auto& command : extraCommands) commands.push_back(std::move(command));

    std::vector<std::pair<CLI::App*, std::function<int()>>> actions;
    for (auto& command : commands) {
        CLI::App* sub = app.add_subcommand(command.name, command.description);
        actions.emplace_back(sub, command.setup(*sub));
    }

    try {
        app.parse(argc, argv);
    } catch (const CLI::ParseError& error) {
        return app.exit(error);
    }

    for (auto& [sub, action] : actions) {
        if (!sub->parsed()) continue;
        try {
            return action();
        } catch (const std::exception& error) {
            printError(error.what());
            return 1;
        }
    }
    return 1;
}

}  // namespace platform::widgetkit
