// The families in which a widget can be shown: the toolkit's, under the widget system's names.
#pragma once

#include "platform/toolkit/view/WidgetFamily.hpp"

namespace platform::widgetkit {

using platform::toolkit::WidgetFamily;
using platform::toolkit::allWidgetFamilies;
using platform::toolkit::familyName;
using platform::toolkit::familyNamed;
using platform::toolkit::isAccessory;

}  // namespace platform::widgetkit
