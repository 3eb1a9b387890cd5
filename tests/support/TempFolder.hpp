// Test fixtures shared across folders: a temporary folder to use as a container, and JSON lists.
#pragma once

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <initializer_list>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace test_support {

using Files = std::vector<std::pair<std::string, std::string>>;  ///< file name, bytes

/// A fresh folder under the system's temporary directory, removed with everything in it.
class TempFolder {
public:
    TempFolder() {
        std::string pattern = (std::filesystem::temp_directory_path() / "roamlet-test-XXXXXX").string();
        if (!mkdtemp(pattern.data())) throw std::runtime_error("cannot create a temporary folder");
        path_ = pattern;
    }
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;
    ~TempFolder() {
        std::error_code ignored;
        std::filesystem::remove_all(path_, ignored);
    }

    const std::filesystem::path& path() const { return path_; }

    void write(std::string_view name, std::string_view bytes) const {
        std::ofstream out(path_ / name, std::ios::binary | std::ios::trunc);
        out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    }
    void write(const Files& files) const {
        for (const auto& [name, bytes] : files) write(name, bytes);
    }
    void makeFolder(std::string_view name) const { std::filesystem::create_directory(path_ / name); }
    void clear() const {
        for (const auto& item : std::filesystem::directory_iterator(path_)) std::filesystem::remove_all(item.path());
    }

private:
    std::filesystem::path path_;
};

/// A JSON array of the given strings, written without escapes (base64 and plain names need none).
inline std::string jsonList(std::initializer_list<std::string_view> items) {
    std::string out = "[";
    for (auto item : items) {
        if (out.size() > 1) out += ", ";
        out += '"';
        out += item;
        out += '"';
    }
    return out + "]";
}

}  // namespace test_support
