// Golden-image comparison: one tolerance for every painting test, failure pictures in the build
// tree, re-blessing with UPDATE_GOLDEN=1.
#pragma once

#include <filesystem>
#include <string>

#include "platform/imaging/Image.hpp"

namespace paint_fixtures {

/// A pixel differs when any channel (alpha included) is more than this far from the golden's.
inline constexpr int goldenChannelTolerance = 16;
/// A picture matches while at most this share of its pixels differ.
inline constexpr double goldenDifferingShare = 0.002;

struct GoldenResult {
    bool matches = false;
    std::string message;  ///< what differed and where the new and diff pictures were written
};

/// Compares `png` with the picture in `golden`. On a mismatch writes <outputStem>.new.png and
/// <outputStem>.diff.png. With UPDATE_GOLDEN=1 writes the golden instead and matches.
GoldenResult compareWithGoldenFile(const std::filesystem::path& golden, const std::filesystem::path& outputStem,
                                   const std::string& png);

/// Compares `png` with tests/golden/toolkit/<name>.png, writing failure pictures to the build tree.
GoldenResult compareWithGolden(const std::string& name, const std::string& png);

/// Per-channel comparison of two pictures of the same size: the share of differing pixels.
double differingShare(const platform::imaging::PixelBuffer& a, const platform::imaging::PixelBuffer& b,
                      int tolerance, platform::imaging::PixelBuffer* diff = nullptr);

}  // namespace paint_fixtures
