#include "platform/foundation/SharedLibrary.hpp"

#include <dlfcn.h>

namespace platform::foundation {

LibrarySymbols::LibrarySymbols(const char* name)
    : handle_(dlopen(name, RTLD_NOW | RTLD_LOCAL)), complete_(handle_ != nullptr) {}

void* LibrarySymbols::find(const char* name) const { return handle_ ? dlsym(handle_, name) : nullptr; }

}  // namespace platform::foundation
