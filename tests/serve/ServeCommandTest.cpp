// `roamlet-widgets serve` from the command line: what it refuses before it listens.
#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "tests/support/TempFolder.hpp"

namespace {

struct Outcome {
    int status = -1;
    std::string err;
};

Outcome run(const std::vector<std::string>& args) {
    test_support::TempFolder scratch;
    std::string command = "'" + std::string(ROAMLET_WIDGETS_EXE) + "' serve";
    for (const auto& arg : args) command += " '" + arg + "'";  // the cases hold no quote
    command += " </dev/null >/dev/null 2>'" + (scratch.path() / "err").string() + "'";
    const int raw = std::system(command.c_str());
    std::ifstream in(scratch.path() / "err");
    std::stringstream err;
    err << in.rdbuf();
    return {WIFEXITED(raw) ? WEXITSTATUS(raw) : -1, err.str()};
}

TEST(ServeCommand, RefusesWhatItCannotServeInOneLine) {
    struct Case {
        std::vector<std::string> args;
        int status;
        std::string says;
    };
    const std::vector<Case> cases = {
        {{"--bind", "example.com"}, 2, "--bind takes an IP address"},
        {{"--bind", "127.0.0.1:80"}, 2, "--bind takes an IP address"},
        {{"--device", "1x1"}, 2, "unknown device \"1x1\""},
        {{"--appearance", "sepia"}, 2, "--appearance"},
        {{"--port", "70000"}, 2, "--port"},
        {{"--system-version", "18.x"}, 2, "not a system version"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.args.front() + " " + c.args.back());
        const Outcome result = run(c.args);
        EXPECT_EQ(result.status, c.status);
        EXPECT_NE(result.err.find(c.says), std::string::npos) << result.err;
        EXPECT_EQ(std::count(result.err.begin(), result.err.end(), '\n'), 1) << result.err;
    }
}

TEST(ServeCommand, SaysSoWhenThePortIsTaken) {
    const int taken = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ASSERT_EQ(::bind(taken, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    ASSERT_EQ(::listen(taken, 1), 0);
    socklen_t length = sizeof address;
    ::getsockname(taken, reinterpret_cast<sockaddr*>(&address), &length);
    const std::string port = std::to_string(ntohs(address.sin_port));

    const Outcome result = run({"--port", port, "--container", "/nonexistent"});
    ::close(taken);
    EXPECT_EQ(result.status, 1);
    EXPECT_NE(result.err.find("cannot listen on 127.0.0.1:" + port), std::string::npos) << result.err;
}

}  // namespace

namespace {

// SIGTERM ends the server cleanly, with status 0, once it has said where it listens.
TEST(ServeCommand, StopsCleanlyOnSigterm) {
    test_support::TempFolder scratch;
    const std::string err = (scratch.path() / "err").string();
    const std::string command = "'" + std::string(ROAMLET_WIDGETS_EXE) + "' serve --port 0 </dev/null >/dev/null 2>'" +
                                err + "' & pid=$!; for i in $(seq 100); do grep -q 'serving the widgets' '" + err +
                                "' && break; sleep 0.1; done; kill -TERM $pid; wait $pid";
    const std::string script = (scratch.path() / "stop.sh").string();
    std::ofstream(script) << command << "\n";
    const int raw = std::system(("bash '" + script + "'").c_str());
    std::ifstream in(err);
    std::stringstream said;
    said << in.rdbuf();
    ASSERT_TRUE(WIFEXITED(raw)) << said.str();
    EXPECT_EQ(WEXITSTATUS(raw), 0) << said.str();
    EXPECT_NE(said.str().find("stopping"), std::string::npos) << said.str();
}

}  // namespace
