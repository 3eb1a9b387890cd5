#include "platform/host/serve/HttpListener.hpp"

#include <dlfcn.h>

#include <filesystem>
#include <system_error>

#ifndef ROAMLET_MODULES_FROM_PROGRAM
#error "ROAMLET_MODULES_FROM_PROGRAM (the module folder relative to the program's folder) is not set"
#endif

namespace platform::host::serve {

namespace {

using MakeListener = HttpListener* (*)(const HttpListenerOptions*, HttpHandlers*);

struct Module {
    MakeListener make = nullptr;
    std::string problem;
};

Module openModule() {
    std::error_code error;
    const std::filesystem::path program = std::filesystem::read_symlink("/proc/self/exe", error);
    if (error) return {nullptr, "cannot tell where the program is (/proc/self/exe: " + error.message() + ")"};
    const auto path = (program.parent_path() / ROAMLET_MODULES_FROM_PROGRAM / "roamlet-http.so").lexically_normal();
    void* handle = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!handle) return {nullptr, std::string("cannot open the web server module: ") + dlerror()};
    auto* make = reinterpret_cast<MakeListener>(dlsym(handle, "roamlet_make_http_listener"));
    if (!make) return {nullptr, "the web server module " + path.string() + " has no listener"};
    return {make, {}};  // kept open for the life of the process
}

}  // namespace

std::unique_ptr<HttpListener> makeHttpListener(const HttpListenerOptions& options, HttpHandlers handlers,
                                               std::string& problem) {
    static const Module module = openModule();
    if (!module.make) {
        problem = module.problem;
        return nullptr;
    }
    return std::unique_ptr<HttpListener>(module.make(&options, &handlers));
}

}  // namespace platform::host::serve
