// The host's own commands, each in a file of its own, and what they share.
#pragma once

#include <optional>
#include <string>

#include "platform/foundation/Json.hpp"
#include "platform/widgetkit/WidgetBundle.hpp"

namespace CLI {
class App;
}

namespace platform::host {

using platform::widgetkit::BundleBody;
using platform::widgetkit::HostCommand;

HostCommand catalogueCommand(BundleBody body);
HostCommand timelineCommand(BundleBody body);
HostCommand pressCommand(BundleBody body);
HostCommand renderCommand(BundleBody body);

/// Declares `--system-version V` on a command; the text is checked as it is parsed.
void addSystemVersionOption(CLI::App& command, std::string& version);

/// Makes `text` (already checked) the running system's version and returns it as parsed.
platform::widgetkit::SystemVersion useSystemVersion(const std::string& text);

/// Declares `--json`.
void addJsonFlag(CLI::App& command, bool& json);

/// Writes one JSON document and a line end to standard output.
void printJson(const platform::foundation::JsonValue& document);

/// Writes "roamlet-widgets: <message>" to standard error.
void printError(const std::string& message);

}  // namespace platform::host
