// `serve`: the widgets live on a local web page, as a phone's home and lock screens show them.
#include <CLI/CLI.hpp>

#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>

#include <cstring>
#include <iostream>
#include <memory>
#include <string>
#include <thread>

#include "platform/host/Commands.hpp"
#include "platform/host/serve/Server.hpp"

extern char** environ;

namespace platform::host {

namespace {

struct ServeOptions {
    std::optional<std::string> container;
    std::string bind = "127.0.0.1";
    int port = 8642;
    std::string systemVersion;
    std::string appearance = "light";
    std::string device;
    bool open = false;
};

/// Opens the page in the desktop's browser without a shell: the address is one argument.
void openInBrowser(const std::string& url) {
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    sigset_t none;
    sigemptyset(&none);
    posix_spawnattr_setsigmask(&attributes, &none);  // the browser must not inherit our blocked signals
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGMASK);
    std::string program = "xdg-open";
    std::string address = url;
    char* argv[] = {program.data(), address.data(), nullptr};
    pid_t child = 0;
    const int error = posix_spawnp(&child, "xdg-open", nullptr, &attributes, argv, environ);
    posix_spawnattr_destroy(&attributes);
    if (error != 0) {
        printError("cannot open a browser (xdg-open: " + std::string(std::strerror(error)) + "); open " + url + " yourself");
        return;
    }
    std::thread([child] { waitpid(child, nullptr, 0); }).detach();
}

int runServe(const Extension& extension, const ServeOptions& options) {
    std::string bind = options.bind == "localhost" ? "127.0.0.1" : options.bind;
    if (!serve::isAddressLiteral(bind)) {
        printError("--bind takes an IP address such as 127.0.0.1, ::1 or 0.0.0.0, not \"" + options.bind + "\"");
        return 2;
    }
    const toolkit::DeviceProfile* device = &toolkit::defaultDevice();
    if (!options.device.empty()) {
        device = toolkit::findDevice(options.device);
        if (!device) {
            std::string known;
            for (const auto& d : toolkit::deviceProfiles()) known += (known.empty() ? "" : ", ") + std::string(d.name);
            printError("unknown device \"" + options.device + "\" (known devices: " + known + ")");
            return 2;
        }
    }

    serve::SessionOptions session;
    session.body = extension.body;
    session.files = resolveContainerOnce(extension, options.container);
    session.appName = extension.appName;
    session.inspectContainer = extension.inspectContainer;
    session.systemVersion = systemVersionFrom(options.systemVersion);
    session.look.device = device;
    session.look.appearance = options.appearance == "dark" ? toolkit::Appearance::Dark : toolkit::Appearance::Light;

    serve::ServerOptions server;
    server.bind = bind;
    server.port = options.port;

    // Every thread started from here on leaves SIGINT and SIGTERM to this one, which waits for them.
    sigset_t stopSignals;
    sigemptyset(&stopSignals);
    sigaddset(&stopSignals, SIGINT);
    sigaddset(&stopSignals, SIGTERM);
    pthread_sigmask(SIG_BLOCK, &stopSignals, nullptr);

    serve::Server running(std::move(session), server);
    if (!running.start()) {
        printError(running.problem() + (options.port != 0 ? " (--port 0 picks a free port)" : ""));
        return 1;
    }
    printError("serving the widgets at " + running.url() + " (Ctrl-C stops)");
    if (!serve::isLoopbackAddress(bind)) {
        printError("listening on " + bind + ": anyone who can reach this machine can see the widgets and press the controls");
    }
    if (options.open) openInBrowser(running.url());

    int signal = 0;
    sigwait(&stopSignals, &signal);
    printError("stopping");
    running.stop();
    return 0;
}

}  // namespace

HostCommand serveCommand(Extension extension) {
    return {
        "serve",
        "Serve a local web page where the widgets live: timelines followed, taps, controls and switches",
        [extension = std::move(extension)](CLI::App& command) -> std::function<int()> {
            auto options = std::make_shared<ServeOptions>();
            command.add_option("--container", options->container,
                               "Directory to use as the shared container (one that does not exist stands for none)");
            command.add_option("--bind", options->bind,
                               "Address to listen on (default " + options->bind + ", this machine only; 0.0.0.0 for every network)");
            command.add_option("--port", options->port, "Port to listen on; 0 picks a free one (default " +
                                                             std::to_string(options->port) + ")")
                ->check(CLI::Range(0, 65535));
            addSystemVersionOption(command, options->systemVersion);
            command.add_option("--appearance", options->appearance, "light or dark (default " + options->appearance + ")")
                ->check(CLI::IsMember({"light", "dark"}));
            command.add_option("--device", options->device,
                               "Screen whose widget sizes to use, such as 393x852 (default " +
                                   std::string(toolkit::defaultDevice().name) + ")");
            command.add_flag("--open", options->open, "Open the page in the desktop's browser (with xdg-open)");
            return [extension, options] { return runServe(extension, *options); };
        },
    };
}

}  // namespace platform::host
