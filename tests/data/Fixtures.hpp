// Small helpers shared by the data tests: a console that records, a temporary container folder,
// and tiny pictures as base64.
#pragma once

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>
#include <vector>

#include "platform/foundation/Console.hpp"

namespace data::testing {

class RecordingConsole : public platform::foundation::Console {
public:
    void print(std::string_view line) override { lines.emplace_back(line); }
    std::vector<std::string> lines;
};

/// A fresh folder under the system's temporary directory, removed with everything in it.
class TempFolder {
public:
    TempFolder() {
        std::string pattern = (std::filesystem::temp_directory_path() / "roamlet-data-XXXXXX").string();
        if (!mkdtemp(pattern.data())) std::abort();
        path_ = pattern;
    }
    ~TempFolder() {
        std::error_code ignored;
        std::filesystem::remove_all(path_, ignored);
    }
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;

    const std::filesystem::path& path() const { return path_; }

    void write(std::string_view name, std::string_view bytes) const {
        std::ofstream out(path_ / name, std::ios::binary | std::ios::trunc);
        out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    }
    void makeFolder(std::string_view name) const { std::filesystem::create_directory(path_ / name); }

private:
    std::filesystem::path path_;
};

/// PNG pictures of 2 × 3, 1 × 1 and 4 × 1 red pixels.
inline constexpr std::string_view png2x3 =
    "iVBORw0KGgoAAAANSUhEUgAAAAIAAAADCAIAAAA2iEnWAAAAEElEQVR4nGM4IScHRAwoFABEDQYZFCZhYwAAAABJRU5ErkJggg==";
inline constexpr std::string_view png1x1 =
    "iVBORw0KGgoAAAANSUhEUgAAAAEAAAABCAIAAACQd1PeAAAADElEQVR4nGM4IScHAAK2AQU0pnWqAAAAAElFTkSuQmCC";
inline constexpr std::string_view png4x1 =
    "iVBORw0KGgoAAAANSUhEUgAAAAQAAAABCAIAAAB2XpiaAAAADUlEQVR4nGM4IScHRwAdHQQRcFW/GQAAAABJRU5ErkJggg==";

/// A JSON array of the given strings, written without escapes (the strings hold none).
inline std::string jsonList(std::initializer_list<std::string_view> strings) {
    std::string out = "[";
    for (auto s : strings) {
        if (out.size() > 1) out += ", ";
        out += '"';
        out += s;
        out += '"';
    }
    return out + "]";
}

}  // namespace data::testing
