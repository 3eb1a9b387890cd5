// How a host without the system's control centre shows a control: a button with its symbol and
// label, together with the kind it is registered under and the intent that pressing it runs.
#pragma once

#include <string>

#include "platform/toolkit/view/View.hpp"
#include "platform/widgetkit/Controls.hpp"

namespace controls {

struct ControlPresentation {
    std::string kind;
    std::string displayName;
    std::string description;
    platform::widgetkit::AnyIntent intent;  ///< what pressing the button runs
    platform::toolkit::View button;
};

/// The button alone: the label's symbol and text on the tint gradient, in a capsule.
platform::toolkit::View controlButton(const platform::widgetkit::Label& label);

/// Building the presentation reads no file and runs nothing; only pressing runs the intent.
ControlPresentation presentControl(const platform::widgetkit::StaticControlConfiguration& control);

}  // namespace controls
