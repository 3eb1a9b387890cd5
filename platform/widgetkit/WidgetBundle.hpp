// The widget bundle: the widgets and controls an extension offers, and its entry into the host.
#pragma once

#include <concepts>
#include <functional>
#include <string>
#include <utility>
#include <variant>
#include <vector>

#include "platform/foundation/Console.hpp"
#include "platform/foundation/Files.hpp"
#include "platform/widgetkit/Controls.hpp"
#include "platform/widgetkit/StaticConfiguration.hpp"
#include "platform/widgetkit/SystemVersion.hpp"

namespace CLI {
class App;
}

namespace platform::widgetkit {

/// Members offered only from a minimum system version on. Before it the member is an empty
/// group, so a bundle has the same shape on every system.
struct LimitedAvailabilityWidget {
    std::vector<StaticControlConfiguration> controls;

    template <class Build>
    static LimitedAvailabilityWidget ifAvailable(const SystemVersion& running, const SystemVersion& minimum,
                                                 Build&& build) {
        if (running < minimum) return {};
        return {std::forward<Build>(build)()};
    }
};

/// The controls of a group, built from their bodies in the order given.
template <ControlWidget... Controls>
std::vector<StaticControlConfiguration> controlGroup() {
    return {Controls{}.body()...};
}

using BundleMember = std::variant<WidgetConfiguration, LimitedAvailabilityWidget>;

/// A widget is a value holding its `kind` whose body is its configuration.
template <class W>
concept Widget = std::default_initializable<W> && requires(const W& widget) {
    { widget.kind } -> std::convertible_to<std::string>;
    { widget.body() } -> std::convertible_to<WidgetConfiguration>;
};

/// A bundle's body is built for the version of the system that runs it.
template <class B>
concept WidgetBundleType = std::default_initializable<B> && requires(const B& bundle, const SystemVersion& system) {
    { bundle.body(system) } -> std::same_as<std::vector<BundleMember>>;
};

/// Every widget of a bundle, in bundle order.
std::vector<WidgetConfiguration> widgetsOf(const std::vector<BundleMember>& members);
/// Every control that a bundle body offers, in bundle order.
std::vector<StaticControlConfiguration> controlsOf(const std::vector<BundleMember>& members);

/// A command that the extension adds to the host: `setup` declares its options on the
/// subcommand and returns the action that runs when the command is chosen (an exit status).
struct HostCommand {
    std::string name;
    std::string description;
    std::function<std::function<int()>(CLI::App&)> setup;
};

using BundleBody = std::function<std::vector<BundleMember>(const SystemVersion&)>;

/// What the shared container holds as the extension reads it, as a table a host can show.
struct ContainerReport {
    std::vector<std::string> columns;
    std::vector<std::vector<std::string>> rows;  ///< one cell per column
};

/// Reads the container that `files` resolved and reports on it; messages go to `console`.
using ContainerInspector =
    std::function<ContainerReport(const platform::foundation::FileManager& files, platform::foundation::Console& console)>;

/// What the extension declares to its host besides the bundle.
struct ExtensionInfo {
    std::string appGroup;  ///< the app group whose container the extension shares with its app
    std::vector<HostCommand> commands;  ///< commands the extension adds to the host's own
    std::string appName = {};  ///< the containing app's name, which the home screen shows under its widgets
    ContainerInspector inspectContainer = {};  ///< nothing: the host shows no report
};

/// Runs the command-line host on the bundle; returns the process's exit status. Provided by
/// the host library (platform/host).
int runWidgetHost(BundleBody body, ExtensionInfo extension, int argc, char** argv);

struct WidgetBundle {
    template <WidgetBundleType Bundle>
    static int main(int argc, char** argv, ExtensionInfo extension) {
        return runWidgetHost([](const SystemVersion& system) { return Bundle{}.body(system); }, std::move(extension),
                             argc, argv);
    }
};

}  // namespace platform::widgetkit
