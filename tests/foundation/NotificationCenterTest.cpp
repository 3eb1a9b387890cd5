#include <gtest/gtest.h>

#include "platform/foundation/NotificationCenter.hpp"

using namespace platform::foundation;

namespace {

using Log = std::vector<std::string>;

NotificationCenter::Observer record(Log& log, std::string label) {
    return [&log, label](const Notification& n) { log.push_back(label + ":" + n.name); };
}

TEST(NotificationCenter, RunsMatchingObserversInTheOrderAdded) {
    NotificationCenter center;
    Log log;
    center.addObserver("goTo1", record(log, "first"));
    center.addObserver(std::nullopt, record(log, "all"));
    center.addObserver("createMemory", record(log, "create"));
    center.addObserver("goTo1", record(log, "second"));
    center.post("goTo1");
    center.post("createMemory");
    center.post("unobserved");
    EXPECT_EQ(log, (Log{"first:goTo1", "all:goTo1", "second:goTo1", "all:createMemory", "create:createMemory",
                        "all:unobserved"}));
}

TEST(NotificationCenter, PassesTheObjectAndStopsAfterRemoval) {
    NotificationCenter center;
    int object = 0;
    const void* seen = nullptr;
    int calls = 0;
    auto token = center.addObserver("n", [&](const Notification& n) {
        seen = n.object;
        ++calls;
    });
    center.post("n", &object);
    center.removeObserver(token);
    center.removeObserver(token);  // twice is harmless
    center.removeObserver(12345);  // never given
    center.post("n");
    EXPECT_EQ(seen, &object);
    EXPECT_EQ(calls, 1);
}

// An observer that changes the observers while a post runs: one removed before its turn is
// not run, one added waits for the next post, and a post from inside an observer completes.
TEST(NotificationCenter, ObserversMayChangeObserversDuringAPost) {
    NotificationCenter center;
    Log log;
    NotificationCenter::Token later = 0;
    center.addObserver("n", [&](const Notification&) {
        log.push_back("remover");
        center.removeObserver(later);
        center.addObserver("n", record(log, "added"));
    });
    center.addObserver("n", [&](const Notification& n) {
        log.push_back("self-removing");
        if (n.object == nullptr) center.post("inner", &log);
    });
    later = center.addObserver("n", record(log, "removed"));
    center.addObserver("inner", record(log, "inner"));

    center.post("n");
    EXPECT_EQ(log, (Log{"remover", "self-removing", "inner:inner"}));
    log.clear();
    center.post("n", &log);
    EXPECT_EQ(log, (Log{"remover", "self-removing", "added:n"}));
}

TEST(NotificationCenter, CentresDoNotHearEachOther) {
    NotificationCenter first, second;
    Log log;
    first.addObserver("goToLastRoute", record(log, "first"));
    second.addObserver(std::nullopt, record(log, "second"));
    first.post("goToLastRoute");
    second.post("goTo1");
    EXPECT_EQ(log, (Log{"first:goToLastRoute", "second:goTo1"}));
}

}  // namespace
