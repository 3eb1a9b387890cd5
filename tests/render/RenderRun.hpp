// Running the program as a user would, on the fixture container whose pictures the goldens hold.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

namespace render_tests {

struct Outcome {
    int status = -1;
    std::string out, err;
};

std::string slurp(const std::filesystem::path& path);

/// Runs `program` with `args` in `folder`, with no app groups to find, so only --container gives
/// data. Standard output and error go through stdout.txt and stderr.txt in `folder`.
Outcome runIn(const std::filesystem::path& folder, const std::filesystem::path& program,
              const std::vector<std::string>& args);

/// The sample container copied into `folder`/container with one (country, flag) pair, so the
/// random pick is fixed: the United Kingdom, whose shown name and link both differ from the name.
std::filesystem::path makeFixtureContainer(const std::filesystem::path& folder);

/// Every picture `render --scale 1` draws from the fixture container, each with a golden.
const std::vector<std::string>& everyPictureAt1x();

}  // namespace render_tests
