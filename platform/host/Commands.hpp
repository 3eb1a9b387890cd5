// The host's own commands, each in a file of its own, and what they share.
#pragma once

#include <optional>
#include <string>

#include "platform/foundation/Files.hpp"
#include "platform/foundation/Json.hpp"
#include "platform/widgetkit/WidgetBundle.hpp"

namespace CLI {
class App;
}

namespace platform::host {

using platform::widgetkit::BundleBody;
using platform::widgetkit::HostCommand;

/// What the host runs: the bundle's body, the app group whose container it shares, the app's
/// name and the extension's report on the container.
struct Extension {
    BundleBody body;
    std::string appGroup;
    std::string appName;
    platform::widgetkit::ContainerInspector inspectContainer;
};

HostCommand catalogueCommand(Extension extension);
HostCommand timelineCommand(Extension extension);
HostCommand pressCommand(Extension extension);
HostCommand renderCommand(Extension extension);
HostCommand serveCommand(Extension extension);

/// Declares `--system-version V` on a command; the text is checked as it is parsed.
void addSystemVersionOption(CLI::App& command, std::string& version);

/// The version given to `--system-version` (already checked), or the default when none was.
platform::widgetkit::SystemVersion systemVersionFrom(const std::string& text);

/// The app group's container for a run, resolved once: the given directory (one that does not
/// exist stands for none) or the system's lookup. Says so on standard error when there is none,
/// since the widgets then show what they hold without data.
platform::foundation::FileManager resolveContainerOnce(const Extension& extension,
                                                       const std::optional<std::string>& directory);

/// Declares `--json`.
void addJsonFlag(CLI::App& command, bool& json);

/// Writes one JSON document and a line end to standard output.
void printJson(const platform::foundation::JsonValue& document);

/// Writes "roamlet-widgets: <message>" to standard error.
void printError(const std::string& message);

}  // namespace platform::host
