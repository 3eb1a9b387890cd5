// The page's files, built into the program: the only files the server serves.
#pragma once

#include <string_view>

namespace platform::host::serve {

struct PageAsset {
    std::string_view path;  ///< as requested, such as "/page.js"
    std::string_view contentType;
    std::string_view bytes;
};

/// The asset at exactly that path, or nothing.
const PageAsset* findPageAsset(std::string_view path);

}  // namespace platform::host::serve
