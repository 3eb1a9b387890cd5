// Shared libraries opened when first needed rather than when the program starts: loading a
// library costs a short-lived process more than most of its work.
#pragma once

namespace platform::foundation {

/// The functions of a library opened at run time; it stays open for the process's life.
class LibrarySymbols {
public:
    /// Opens the library named `name` (a soname); nothing is complete when it cannot be.
    explicit LibrarySymbols(const char* name);

    /// Sets `function` to the library's function `name`; a missing one leaves it null and the
    /// set incomplete.
    template <class Function>
    void load(Function*& function, const char* name) {
        function = reinterpret_cast<Function*>(find(name));
        complete_ = complete_ && function != nullptr;
    }

    /// True when the library opened and every function asked for was there.
    bool complete() const { return complete_; }

private:
    void* find(const char* name) const;

    void* handle_ = nullptr;
    bool complete_ = false;
};

}  // namespace platform::foundation
