// Opens the text and drawing libraries at the program's first call into them, and points the
// stand-ins of GraphicsLibraries.S at their functions. The first call is usually made by the
// thread that sets the fonts up, while the process reads its container.
#include <dlfcn.h>

#include <cstdio>
#include <cstdlib>
#include <mutex>

extern "C" {
// From GraphicsLibraries.S: a slot for each function, and its name at the same place.
[[gnu::visibility("hidden")]] extern void* roamlet_graphics_slots[];
[[gnu::visibility("hidden")]] extern void* roamlet_graphics_slots_end[];
[[gnu::visibility("hidden")]] extern const char* const roamlet_graphics_names[];

[[gnu::visibility("hidden")]] void roamlet_graphics_bind() noexcept;
}

namespace {

// Pango's Cairo library needs all the others (Pango, its FreeType part, Cairo, fontconfig,
// GObject and GLib), and a name is looked up through it in each of them.
constexpr const char* library = "libpangocairo-1.0.so.0";

[[noreturn]] void cannotDraw(const char* what, const char* detail) noexcept {
    std::fprintf(stderr, "roamlet-widgets: %s: %s\n", what, detail ? detail : "unknown error");
    std::_Exit(127);  // as when a library the program needs is missing at its start
}

void bindAll() noexcept {
    // Kept open for the process's life, as a library linked in would be.
    void* handle = dlopen(library, RTLD_NOW | RTLD_LOCAL);
    if (!handle) cannotDraw("cannot open the text and drawing libraries", dlerror());
    const std::size_t count = static_cast<std::size_t>(roamlet_graphics_slots_end - roamlet_graphics_slots);
    for (std::size_t i = 0; i < count; ++i) {
        void* function = dlsym(handle, roamlet_graphics_names[i]);
        if (!function) cannotDraw("the text and drawing libraries lack a function", roamlet_graphics_names[i]);
        __atomic_store_n(&roamlet_graphics_slots[i], function, __ATOMIC_RELEASE);
    }
}

}  // namespace

extern "C" void roamlet_graphics_bind() noexcept {
    static std::once_flag once;
    std::call_once(once, bindAll);
}
