// The command-line host: parses the command line and runs one command on the bundle.
#include <CLI/CLI.hpp>

#include <exception>
#include <filesystem>
#include <system_error>
#include <iostream>
#include <utility>
#include <vector>

#include "platform/foundation/Json.hpp"
#include "platform/foundation/Memory.hpp"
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

widgetkit::SystemVersion systemVersionFrom(const std::string& text) {
    if (text.empty()) return widgetkit::defaultSystemVersion();
    return widgetkit::SystemVersion::parse(text).value_or(widgetkit::defaultSystemVersion());
}

foundation::FileManager resolveContainerOnce(const Extension& extension, const std::optional<std::string>& directory) {
    std::optional<std::filesystem::path> pinned;
    if (directory) pinned = std::filesystem::path(*directory);
    auto manager = foundation::FileManager::resolving(extension.appGroup, pinned);
    if (!manager.container()) {
        if (directory) {
            std::error_code error;
            printError("container " + *directory +
                       (std::filesystem::exists(*pinned, error) ? " is not a directory" : " does not exist") +
                       ": the widgets show what they hold without data");
        } else {
            printError("no shared container " + extension.appGroup +
                       " was found: the widgets show what they hold without data");
        }
    }
    return manager;
}

void addJsonFlag(CLI::App& command, bool& json) {
    command.add_flag("--json", json, "Print one JSON document on standard output");
}

void printJson(const foundation::JsonValue& document) {
    std::cout << foundation::writeJson(document, true) << '\n' << std::flush;
}

void printError(const std::string& message) { std::cerr << "roamlet-widgets: " << message << '\n'; }

namespace {

/// One line naming what was wrong with the command line, and where to read how it goes.
std::string usageError(const CLI::App& app, const CLI::ParseError& error, int argc, char** argv) {
    std::string command = app.get_name();
    for (const CLI::App* sub : app.get_subcommands()) command += " " + sub->get_name();
    if (app.get_subcommands().empty()) {
        std::string names;
        for (const CLI::App* sub : app.get_subcommands({})) names += (names.empty() ? "" : ", ") + sub->get_name();
        if (argc < 2) return "no command given (commands: " + names + "; see " + command + " --help)";
        const std::string first = argv[1];
        if (!first.empty() && first.front() != '-') {
            return "unknown command \"" + first + "\" (commands: " + names + "; see " + command + " --help)";
        }
        return "unknown option \"" + first + "\" before the command (see " + command + " --help)";
    }
    return error.what() + std::string(" (see ") + command + " --help)";
}

}  // namespace

}  // namespace platform::host

namespace platform::widgetkit {

int runWidgetHost(BundleBody body, ExtensionInfo extensionInfo, int argc, char** argv) {
    using namespace platform::host;
    foundation::giveLargeAllocationsBack();
    CLI::App app{"Asks the extension's widgets for their timelines and runs its controls.", "roamlet-widgets"};
    app.require_subcommand(1);
    app.set_version_flag("--version", "roamlet-widgets " ROAMLET_VERSION, "Print the program's version and exit");

    const Extension extension{std::move(body), extensionInfo.appGroup, extensionInfo.appName,
                              extensionInfo.inspectContainer};
    std::vector<HostCommand> commands = {catalogueCommand(extension), timelineCommand(extension),
                                         pressCommand(extension), renderCommand(extension),
                                         serveCommand(extension)};
    for (auto& command : extensionInfo.commands) commands.push_back(std::move(command));

    std::vector<std::pair<CLI::App*, std::function<int()>>> actions;
    for (auto& command : commands) {
        CLI::App* sub = app.add_subcommand(command.name, command.description);
        actions.emplace_back(sub, command.setup(*sub));
    }

    try {
        app.parse(argc, argv);
    } catch (const CLI::CallForHelp& request) {
        return app.exit(request);
    } catch (const CLI::CallForAllHelp& request) {
        return app.exit(request);
    } catch (const CLI::CallForVersion& request) {
        return app.exit(request);
    } catch (const CLI::ParseError& error) {
        // Whichever check caught it, a usage error is one line and status 2.
        printError(usageError(app, error, argc, argv));
        return 2;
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
