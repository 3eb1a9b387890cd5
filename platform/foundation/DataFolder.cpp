#include "platform/foundation/DataFolder.hpp"

#include <optional>
#include <stdexcept>
#include <system_error>
#include <utility>

#include "platform/foundation/Files.hpp"

#ifndef ROAMLET_DATA_FROM_PROGRAM
#error "ROAMLET_DATA_FROM_PROGRAM (the data folder relative to the program's folder) is not set"
#endif

namespace platform::foundation {

namespace {

namespace fs = std::filesystem;

struct Lookup {
    std::optional<fs::path> folder;
    std::string problem;  ///< why there is no folder
};

Lookup lookUp() {
    std::error_code error;
    // The link names the program's own file whichever way it was started (a relative path, a
    // symbolic link, the search path).
    const fs::path program = fs::read_symlink("/proc/self/exe", error);
    if (error) return {std::nullopt, "cannot tell where the program is (/proc/self/exe: " + error.message() + ")"};
    const fs::path folder = (program.parent_path() / ROAMLET_DATA_FROM_PROGRAM).lexically_normal();
    if (!fs::is_directory(folder, error)) {
        return {std::nullopt, "the program's data folder " + folder.string() +
                                  " is missing: its named colours, symbols and fonts are installed there with it"};
    }
    return {folder, {}};
}

}  // namespace

const fs::path& dataFolder() {
    static const Lookup lookup = lookUp();
    if (!lookup.folder) throw std::runtime_error(lookup.problem);
    return *lookup.folder;
}

std::string readDataFile(const fs::path& relative) {
    const fs::path path = dataFolder() / relative;
    auto bytes = readWholeFile(path);
    if (!bytes) throw std::runtime_error("cannot read the program's data file " + path.string());
    return std::move(*bytes);
}

}  // namespace platform::foundation
