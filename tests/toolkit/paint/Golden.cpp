#include "tests/toolkit/paint/Golden.hpp"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "platform/foundation/Files.hpp"
#include "platform/toolkit/paint/PngFile.hpp"

namespace paint_fixtures {

namespace {

void writeFile(const std::filesystem::path& path, const std::string& bytes) {
    std::filesystem::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary) << bytes;
}

std::uint32_t at(const platform::imaging::PixelBuffer& p, int x, int y) {
    std::uint32_t v;
    std::memcpy(&v, &p.data[static_cast<std::size_t>(y) * p.stride + static_cast<std::size_t>(x) * 4], 4);
    return v;
}

}  // namespace

double differingShare(const platform::imaging::PixelBuffer& a, const platform::imaging::PixelBuffer& b, int tolerance,
                      platform::imaging::PixelBuffer* diff) {
    if (a.width != b.width || a.height != b.height || a.width <= 0 || a.height <= 0) return 1.0;
    if (diff) {
        diff->width = a.width;
        diff->height = a.height;
        diff->stride = a.width * 4;
        diff->data.assign(static_cast<std::size_t>(diff->stride) * a.height, 0);
    }
    long differing = 0;
    for (int y = 0; y < a.height; ++y) {
        for (int x = 0; x < a.width; ++x) {
            const std::uint32_t pa = at(a, x, y), pb = at(b, x, y);
            int worst = 0;
            for (int shift = 0; shift < 32; shift += 8)
                worst = std::max(worst, std::abs(int((pa >> shift) & 0xff) - int((pb >> shift) & 0xff)));
            const bool differs = worst > tolerance;
            differing += differs;
            if (diff) {
                // Differences in red, the rest as a faint grey of the golden.
                const std::uint32_t grey = ((pb >> 24) & 0xff) / 4;
                const std::uint32_t v = differs ? 0xffff0000u : (0xff000000u | grey << 16 | grey << 8 | grey);
                std::memcpy(&diff->data[static_cast<std::size_t>(y) * diff->stride + static_cast<std::size_t>(x) * 4], &v, 4);
            }
        }
    }
    return double(differing) / (double(a.width) * a.height);
}

GoldenResult compareWithGoldenFile(const std::filesystem::path& golden, const std::filesystem::path& outputStem,
                                   const std::string& png) {
    const std::string name = golden.filename().string();
    GoldenResult result;
    if (const char* update = std::getenv("UPDATE_GOLDEN"); update && std::string(update) == "1") {
        writeFile(golden, png);
        result.matches = true;
        return result;
    }
    const auto actual = platform::toolkit::decodePng(png);
    if (!actual) {
        result.message = name + ": the rendered bytes are not a PNG";
        return result;
    }
    const auto goldenBytes = platform::foundation::readWholeFile(golden);
    const auto expected = goldenBytes ? platform::toolkit::decodePng(*goldenBytes) : std::nullopt;
    const std::string newPicture = outputStem.string() + ".new.png";
    if (!expected) {
        result.message = name + ": no golden at " + golden.string() + " (run with UPDATE_GOLDEN=1 to create it)";
    } else {
        platform::imaging::PixelBuffer diff;
        const double share = differingShare(*actual, *expected, goldenChannelTolerance, &diff);
        if (share <= goldenDifferingShare) {
            result.matches = true;
            return result;
        }
        std::ostringstream m;
        m << name << ": " << share * 100 << " % of pixels differ by more than " << goldenChannelTolerance
          << "/255 (sizes " << actual->width << "x" << actual->height << " and " << expected->width << "x"
          << expected->height << ")";
        result.message = m.str();
        if (share < 1.0) writeFile(outputStem.string() + ".diff.png", platform::toolkit::encodePng(diff));
    }
    writeFile(newPicture, png);
    result.message += "; wrote " + newPicture;
    return result;
}

GoldenResult compareWithGolden(const std::string& name, const std::string& png) {
    return compareWithGoldenFile(std::filesystem::path(ROAMLET_GOLDEN_DIR) / (name + ".png"),
                                 std::filesystem::path(ROAMLET_GOLDEN_OUTPUT_DIR) / name, png);
}

}  // namespace paint_fixtures
