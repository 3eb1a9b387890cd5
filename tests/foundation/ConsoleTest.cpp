#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <set>
#include <sstream>
#include <thread>

#include <fcntl.h>
#include <unistd.h>

#include "platform/foundation/Console.hpp"

using namespace platform::foundation;

namespace {

// Standard error is sent to a file while threads print; every line must arrive whole.
TEST(StandardConsole, WritesWholeLinesToStandardErrorFromManyThreads) {
    char path[] = "/tmp/roamlet-console-XXXXXX";
    int file = mkstemp(path);
    ASSERT_GE(file, 0);
    std::fflush(stderr);
    int saved = dup(2);
    ASSERT_GE(saved, 0);
    ASSERT_GE(dup2(file, 2), 0);

    constexpr int threads = 8, linesPerThread = 200;
    std::vector<std::thread> workers;
    for (int t = 0; t < threads; ++t)
        workers.emplace_back([t] {
            for (int i = 0; i < linesPerThread; ++i)
                standardConsole().print("thread " + std::to_string(t) + " line " + std::to_string(i) +
                                        std::string(100, static_cast<char>('a' + t)));
        });
    for (auto& w : workers) w.join();
    standardConsole().print("error decoding data");

    std::fflush(stderr);
    dup2(saved, 2);
    close(saved);
    close(file);

    std::ifstream in(path);
    std::string line;
    std::set<std::string> lines;
    int count = 0;
    while (std::getline(in, line)) {
        lines.insert(line);
        ++count;
    }
    std::remove(path);
    EXPECT_EQ(count, threads * linesPerThread + 1);
    EXPECT_EQ(lines.size(), static_cast<std::size_t>(count)) << "a torn line would show as a different one";
    for (int t = 0; t < threads; ++t)
        EXPECT_TRUE(lines.count("thread " + std::to_string(t) + " line 7" + std::string(100, static_cast<char>('a' + t))));
    EXPECT_TRUE(lines.count("error decoding data"));
}

TEST(RecordingConsole, KeepsLinesInOrder) {
    RecordingConsole console;
    console.print("one");
    console.print("");
    console.print("three");
    EXPECT_EQ(console.lines(), (std::vector<std::string>{"one", "", "three"}));
}

}  // namespace
