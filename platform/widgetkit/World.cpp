#include "platform/widgetkit/World.hpp"

namespace platform::widgetkit {

World::World()
    : clock_(&foundation::systemClock()),
      console_(&foundation::standardConsole()),
      random_(&foundation::systemRandomSource()),
      ownCenter_(std::make_shared<foundation::NotificationCenter>()),
      center_(ownCenter_.get()) {}

}  // namespace platform::widgetkit
