// The parts behind the served page: its clock, the container watch and the picture cache.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <mutex>
#include <thread>
#include <vector>

#include "platform/host/serve/ContainerWatcher.hpp"
#include "platform/host/serve/PageClock.hpp"
#include "platform/host/serve/PictureCache.hpp"
#include "tests/support/TempFolder.hpp"

namespace {

using namespace platform::host::serve;
using platform::foundation::Date;
using namespace std::chrono_literals;

TEST(PageClock, PausesJumpsAndRunsFaster) {
    PageClock clock(Date{1000}, /*paused=*/true);
    EXPECT_EQ(clock.now(), Date{1000});
    std::this_thread::sleep_for(20ms);
    EXPECT_EQ(clock.now(), Date{1000}) << "a paused clock stands still";
    EXPECT_FALSE(clock.realTimeUntil(Date{2000})) << "a paused clock never gets there";
    EXPECT_EQ(clock.realTimeUntil(Date{1000}), PageClock::RealClock::duration::zero());

    clock.jumpTo(Date{5000});
    EXPECT_EQ(clock.now(), Date{5000});

    for (double bad : {0.0, 0.5, -1.0, PageClock::maximumRate + 1, std::nan("")}) EXPECT_FALSE(clock.setRate(bad)) << bad;
    ASSERT_TRUE(clock.setRate(1000));
    clock.run();
    std::this_thread::sleep_for(50ms);
    const auto ran = clock.now().millisecondsSince1970 - 5000;
    EXPECT_GE(ran, 50 * 1000) << "a thousand times as fast";
    EXPECT_LT(ran, 60 * 60 * 1000);
    // A date ten minutes ahead is reached in about 0.6 s of real time.
    const auto until = clock.realTimeUntil(Date{clock.now().millisecondsSince1970 + 600000});
    ASSERT_TRUE(until);
    EXPECT_NEAR(std::chrono::duration<double>(*until).count(), 0.6, 0.05);

    clock.pause();
    const Date stopped = clock.now();
    std::this_thread::sleep_for(10ms);
    EXPECT_EQ(clock.now(), stopped);
    EXPECT_EQ(clock.status().rate, 1000);
    EXPECT_TRUE(clock.status().paused);
}

struct Seen {
    std::mutex mutex;
    std::vector<ContainerWatcher::Change> changes;

    bool waitFor(const std::string& name, ContainerWatcher::What what) {
        for (int i = 0; i < 500; ++i) {
            {
                std::lock_guard lock(mutex);
                for (const auto& c : changes) {
                    if (c.name == name && c.what == what) return true;
                }
            }
            std::this_thread::sleep_for(10ms);
        }
        return false;
    }
};

TEST(ContainerWatcher, ReportsFinishedChangesAndWaitsForWritersToFinish) {
    test_support::TempFolder folder;
    Seen seen;
    ContainerWatcher watcher(folder.path(), [&](const ContainerWatcher::Change& change) {
        std::lock_guard lock(seen.mutex);
        seen.changes.push_back(change);
    });
    ASSERT_TRUE(watcher.watching()) << watcher.problem();
    EXPECT_TRUE(watcher.waitUntilSettled(10ms, 1s));

    // A writer that has written half a file and holds it open: a reader waits.
    const auto path = folder.path() / "data2.txt";
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(::write(fd, "[\"Fra", 5), 5);
    std::atomic<bool> settled{false};
    std::thread reader([&] { settled = watcher.waitUntilSettled(20ms, 5s); });
    std::this_thread::sleep_for(100ms);
    EXPECT_FALSE(settled) << "a file still open for writing is not read";
    ASSERT_EQ(::write(fd, "nce\"]", 5), 5);
    ::close(fd);
    reader.join();
    EXPECT_TRUE(settled);
    EXPECT_TRUE(seen.waitFor("data2.txt", ContainerWatcher::What::Written));

    // A writer that never closes is waited for as long as the limit, and no longer.
    const int stuck = ::open((folder.path() / "data3.txt").c_str(), O_WRONLY | O_CREAT, 0644);
    ASSERT_EQ(::write(stuck, "[", 1), 1);
    const auto before = std::chrono::steady_clock::now();
    watcher.waitUntilSettled(10ms, 200ms);
    const auto waited = std::chrono::steady_clock::now() - before;
    EXPECT_GE(waited, 190ms);
    EXPECT_LT(waited, 2s);
    ::close(stuck);

    test_support::TempFolder elsewhere;
    elsewhere.write("new.txt", "[]");
    std::filesystem::rename(elsewhere.path() / "new.txt", folder.path() / "data4.txt");
    EXPECT_TRUE(seen.waitFor("data4.txt", ContainerWatcher::What::MovedIn));
    std::filesystem::remove(folder.path() / "data4.txt");
    EXPECT_TRUE(seen.waitFor("data4.txt", ContainerWatcher::What::Removed));

    // The folder goes, and is watched again when it is back.
    const auto kept = folder.path().string() + "-gone";
    std::filesystem::rename(folder.path(), kept);
    EXPECT_TRUE(seen.waitFor("", ContainerWatcher::What::FolderGone));
    std::filesystem::rename(kept, folder.path());
    EXPECT_TRUE(seen.waitFor("", ContainerWatcher::What::FolderBack));
    EXPECT_TRUE(watcher.watching());
}

TEST(PictureCache, DropsStalePicturesAndKeepsWithinItsBytes) {
    PictureCache cache(1000);
    std::uint64_t id = 1;
    const auto store = [&](std::string kind, std::uint64_t generation, std::size_t bytes) {
        Picture picture;
        picture.bytes.assign(bytes, 'x');
        PictureKey key{"screen", kind, "systemSmall", generation, 0, "look", ""};
        cache.insert(std::make_shared<const StoredPicture>(StoredPicture{id++, key, std::move(picture)}));
        return key;
    };
    const auto a1 = store("A", 1, 100);
    const auto a2 = store("A", 2, 100);
    const auto b1 = store("B", 1, 100);
    EXPECT_TRUE(cache.find(a1));
    EXPECT_EQ(cache.findId(2)->key, a2);

    cache.dropOlderThan("A", 2);
    EXPECT_FALSE(cache.find(a1));
    EXPECT_FALSE(cache.findId(1));
    EXPECT_TRUE(cache.find(a2));
    EXPECT_TRUE(cache.find(b1)) << "another widget's pictures stay";

    // Past its bytes the least recently used go first.
    cache.find(a2);
    store("C", 1, 850);
    EXPECT_LE(cache.bytes(), 1000u);
    EXPECT_FALSE(cache.find(b1));
    EXPECT_TRUE(cache.find(a2));
    // A picture larger than the whole cache is still kept, alone.
    const auto huge = store("D", 1, 5000);
    EXPECT_TRUE(cache.find(huge));
    EXPECT_EQ(cache.size(), 1u);
}

}  // namespace
