// The folder of data the program reads at run time (named colours, symbols, fonts), found from
// where the running program lives, so it does not matter which folder it is started from.
#pragma once

#include <filesystem>
#include <string>

namespace platform::foundation {

/// `<folder of the running program>/../share/roamlet-widgets`: where an installation puts the
/// data, and where the build tree stages it beside the programs it builds. Looked up once.
/// Throws std::runtime_error naming the folder it looked for when that is not a directory.
const std::filesystem::path& dataFolder();

/// A data file (`relative` to the data folder) read whole. Throws std::runtime_error naming the
/// file when the folder is missing or the file cannot be read.
std::string readDataFile(const std::filesystem::path& relative);

}  // namespace platform::foundation
