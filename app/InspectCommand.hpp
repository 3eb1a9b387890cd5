// `inspect`: what every container file decodes to, read on its own as a widget would read it.
#pragma once

#include "platform/widgetkit/WidgetBundle.hpp"

namespace app {

platform::widgetkit::HostCommand inspectCommand();

/// The same report for hosts that show it as a table: one row per file.
platform::widgetkit::ContainerInspector containerInspector();

}  // namespace app
