// Small helpers of the data tests: a console that records, a temporary container folder,
// and tiny pictures as base64.
#pragma once

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>
#include <vector>

#include "platform/foundation/Console.hpp"
#include "tests/support/TempFolder.hpp"

namespace data::testing {

using platform::foundation::RecordingConsole;
using test_support::TempFolder;
using test_support::jsonList;

/// PNG pictures of 2 × 3, 1 × 1 and 4 × 1 red pixels.
inline constexpr std::string_view png2x3 =
    "iVBORw0KGgoAAAANSUhEUgAAAAIAAAADCAIAAAA2iEnWAAAAEElEQVR4nGM4IScHRAwoFABEDQYZFCZhYwAAAABJRU5ErkJggg==";
inline constexpr std::string_view png1x1 =
    "iVBORw0KGgoAAAANSUhEUgAAAAEAAAABCAIAAACQd1PeAAAADElEQVR4nGM4IScHAAK2AQU0pnWqAAAAAElFTkSuQmCC";
inline constexpr std::string_view png4x1 =
    "iVBORw0KGgoAAAANSUhEUgAAAAQAAAABCAIAAAB2XpiaAAAADUlEQVR4nGM4IScHRwAdHQQRcFW/GQAAAABJRU5ErkJggg==";

}  // namespace data::testing
