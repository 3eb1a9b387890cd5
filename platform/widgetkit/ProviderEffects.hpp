// The effects a timeline provider reaches for, handed in so tests can fix them.
#pragma once

#include "platform/foundation/Console.hpp"
#include "platform/foundation/Date.hpp"

namespace platform::widgetkit {

struct ProviderEffects {
    const platform::foundation::Clock& clock = platform::foundation::currentClock();
    platform::foundation::Console& console = platform::foundation::standardConsole();
};

/// `now` plus `seconds`, added to the seconds component of the current calendar without wrapping.
inline platform::foundation::Date secondsAfter(platform::foundation::Date now, int seconds) {
    using platform::foundation::Calendar;
    using platform::foundation::CalendarComponent;
    return Calendar::current().dateByAdding(CalendarComponent::Second, seconds, now);
}

}  // namespace platform::widgetkit
