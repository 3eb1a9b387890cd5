// What the host hands each request: the outside world as that request sees it.
#pragma once

#include <memory>
#include <utility>

#include "platform/foundation/Console.hpp"
#include "platform/foundation/Date.hpp"
#include "platform/foundation/Files.hpp"
#include "platform/foundation/NotificationCenter.hpp"
#include "platform/foundation/Random.hpp"

namespace platform::widgetkit {

/// The container, clock, console, random source and notification centre of one request. Nothing
/// a widget or an intent touches outside itself comes from anywhere else, so one process can
/// serve several containers, clocks and clients at once. The parts are borrowed: whoever builds
/// a world keeps them alive for as long as the request runs.
class World {
public:
    /// The system's clock, console and random source, no app-group container, and a centre of
    /// its own that copies of this world share.
    World();

    World& fileManager(foundation::FileManager manager) {
        fileManager_ = std::move(manager);
        return *this;
    }
    World& clock(const foundation::Clock& clock) {
        clock_ = &clock;
        return *this;
    }
    World& console(foundation::Console& console) {
        console_ = &console;
        return *this;
    }
    World& random(foundation::RandomSource& random) {
        random_ = &random;
        return *this;
    }
    World& notificationCenter(foundation::NotificationCenter& center) {
        ownCenter_.reset();
        center_ = &center;
        return *this;
    }

    const foundation::FileManager& fileManager() const { return fileManager_; }
    const foundation::Clock& clock() const { return *clock_; }
    foundation::Console& console() const { return *console_; }
    foundation::RandomSource& random() const { return *random_; }
    foundation::NotificationCenter& notificationCenter() const { return *center_; }

private:
    foundation::FileManager fileManager_;
    const foundation::Clock* clock_;
    foundation::Console* console_;
    foundation::RandomSource* random_;
    std::shared_ptr<foundation::NotificationCenter> ownCenter_;
    foundation::NotificationCenter* center_;
};

}  // namespace platform::widgetkit
