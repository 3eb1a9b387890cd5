#include "app/Bundle.hpp"

#include "controls/Controls.hpp"
#include "widgets/countries/Widget.hpp"
#include "widgets/highlights/Widget.hpp"
#include "widgets/memories/Widget.hpp"
#include "widgets/usmap/Widget.hpp"
#include "widgets/worldmap/Widget.hpp"

namespace app {

using namespace platform::widgetkit;

SystemVersion controlsMinimumVersion() { return SystemVersion(18, 0); }

std::vector<BundleMember> Roamlet_WidgetsBundle::body(const SystemVersion& system) const {
    // The order is the order in which the widgets are offered, not the order of their numbers.
    return {
        widgets::Roamlet_Widgets3{}.body(),
        widgets::Roamlet_Widgets5{}.body(),
        widgets::Roamlet_Widgets4{}.body(),
        widgets::Roamlet_Widgets2{}.body(),
        widgets::Roamlet_Widgets{}.body(),
        LimitedAvailabilityWidget::ifAvailable(system, controlsMinimumVersion(), [] {
            return controlGroup<controls::Roamlet_ControlWidget1, controls::Roamlet_ControlWidget2,
                                controls::Roamlet_ControlWidget3>();
        }),
    };
}

}  // namespace app
