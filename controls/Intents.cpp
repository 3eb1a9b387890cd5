#include "controls/Intents.hpp"

#include "platform/foundation/NotificationCenter.hpp"

namespace controls {

namespace {

// Each name is posted with no object; observers of one name run before the next is posted.
IntentResult post(const IntentContext& context, std::initializer_list<const char*> names) {
    for (const char* name : names) context.notificationCenter.post(name, nullptr);
    return IntentResult::result();
}

}  // namespace

std::string NewMemoryIntent::title() {
    static const std::string title = "Create New Memory";  // made once, handed out as copies
    return title;
}
IntentResult NewMemoryIntent::perform(const IntentContext& context) const { return post(context, {"goTo1", "createMemory", "scrollAfterCreateMemory"}); }

std::string LatestIntent::title() {
    static const std::string title = "View Latest Photo";  // made once, handed out as copies
    return title;
}
IntentResult LatestIntent::perform(const IntentContext& context) const { return post(context, {"goToLastPicOnMap"}); }

std::string LatestRouteIntent::title() {
    static const std::string title = "View Latest Route";  // made once, handed out as copies
    return title;
}
IntentResult LatestRouteIntent::perform(const IntentContext& context) const { return post(context, {"goToLastRoute"}); }

}  // namespace controls
