// Cost of the container reads: one large photo in an image list against a plain read of the
// same file, a list of 200 names, and files far past their ceilings.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>  // jpeglib.h needs FILE and size_t declared first
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <jpeglib.h>

#include "data/Read.hpp"
#include "platform/foundation/Files.hpp"

namespace {

class SilentConsole : public platform::foundation::Console {
public:
    void print(std::string_view) override {}
};

/// A 4000 × 3000 JPEG of smooth gradients with grain, so that it compresses as a photo does
/// (a few megabytes) rather than as a flat picture.
std::string syntheticPhoto() {
    constexpr int width = 4000;
    constexpr int height = 3000;
    jpeg_compress_struct info{};
    jpeg_error_mgr errors{};
    info.err = jpeg_std_error(&errors);
    jpeg_create_compress(&info);
    unsigned char* buffer = nullptr;
    unsigned long size = 0;
    jpeg_mem_dest(&info, &buffer, &size);
    info.image_width = width;
    info.image_height = height;
    info.input_components = 3;
    info.in_color_space = JCS_RGB;
    jpeg_set_defaults(&info);
    jpeg_set_quality(&info, 90, TRUE);
    jpeg_start_compress(&info, TRUE);
    std::vector<unsigned char> row(width * 3);
    unsigned state = 12345;
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            state = state * 1103515245u + 12345u;
            const int grain = static_cast<int>((state >> 16) % 27) - 13;
            auto channel = [&](int base) {
                return static_cast<unsigned char>(std::clamp(base + grain, 0, 255));
            };
            row[x * 3 + 0] = channel(x * 255 / width);
            row[x * 3 + 1] = channel(y * 255 / height);
            row[x * 3 + 2] = channel(((x + y) / 16) % 256);
        }
        JSAMPROW rows[] = {row.data()};
        jpeg_write_scanlines(&info, rows, 1);
    }
    jpeg_finish_compress(&info);
    std::string jpeg(reinterpret_cast<const char*>(buffer), size);
    jpeg_destroy_compress(&info);
    std::free(buffer);
    return jpeg;
}

std::string base64(std::string_view bytes) {
    constexpr std::string_view alphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string out;
    out.reserve((bytes.size() + 2) / 3 * 4);
    std::size_t i = 0;
    for (; i + 3 <= bytes.size(); i += 3) {
        const unsigned v = static_cast<unsigned char>(bytes[i]) << 16 |
                           static_cast<unsigned char>(bytes[i + 1]) << 8 | static_cast<unsigned char>(bytes[i + 2]);
        out += alphabet[v >> 18];
        out += alphabet[(v >> 12) & 63];
        out += alphabet[(v >> 6) & 63];
        out += alphabet[v & 63];
    }
    if (const std::size_t rest = bytes.size() - i; rest > 0) {
        unsigned v = static_cast<unsigned char>(bytes[i]) << 16;
        if (rest == 2) v |= static_cast<unsigned char>(bytes[i + 1]) << 8;
        out += alphabet[v >> 18];
        out += alphabet[(v >> 12) & 63];
        out += rest == 2 ? alphabet[(v >> 6) & 63] : '=';
        out += '=';
    }
    return out;
}

/// A container folder with the benchmark files, made once and removed at exit.
struct Fixture {
    std::filesystem::path folder;
    std::size_t photoFileBytes = 0;

    Fixture() {
        std::string pattern = (std::filesystem::temp_directory_path() / "roamlet-bench-XXXXXX").string();
        if (!mkdtemp(pattern.data())) std::abort();
        folder = pattern;
        const std::string photo = "[\"" + base64(syntheticPhoto()) + "\"]";
        photoFileBytes = photo.size();
        write("data7.txt", photo);
        std::string names = "[";
        for (int i = 0; i < 200; ++i) {
            if (i > 0) names += ", ";
            names += "\"Country number " + std::to_string(i) + " of the world\"";
        }
        write("data2.txt", names + "]");
        // Files far past their ceilings, sparse so that they take no disk: refused from their size.
        write("data1.txt", "");
        std::filesystem::resize_file(folder / "data1.txt", std::uintmax_t{100} << 30);
        write("data3.txt", "");
        std::filesystem::resize_file(folder / "data3.txt", 200'000'000);
    }
    ~Fixture() {
        std::error_code ignored;
        std::filesystem::remove_all(folder, ignored);
    }
    void write(const char* name, const std::string& bytes) const {
        std::ofstream(folder / name, std::ios::binary) << bytes;
    }
};

const Fixture& fixture() {
    static const Fixture instance;
    return instance;
}

void PlainReadOfPhotoFile(benchmark::State& state) {
    const auto path = fixture().folder / "data7.txt";
    for (auto _ : state) {
        auto bytes = platform::foundation::readWholeFile(path, data::maxImageFileBytes);
        benchmark::DoNotOptimize(bytes);
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * fixture().photoFileBytes));
}
BENCHMARK(PlainReadOfPhotoFile)->Unit(benchmark::kMillisecond);

void ReadFirstImageOfPhotoFile(benchmark::State& state) {
    const data::Container container = fixture().folder;
    SilentConsole console;
    for (auto _ : state) {
        auto image = data::readFirstImage(container, "data7.txt", console);
        if (image.status != data::ReadStatus::Value) state.SkipWithError("the photo did not decode");
        benchmark::DoNotOptimize(image);
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * fixture().photoFileBytes));
}
BENCHMARK(ReadFirstImageOfPhotoFile)->Unit(benchmark::kMillisecond);

void ReadStringListOf200Names(benchmark::State& state) {
    const data::Container container = fixture().folder;
    SilentConsole console;
    for (auto _ : state) {
        auto names = data::readStringList(container, "data2.txt", console);
        if (names.value.size() != 200) state.SkipWithError("the list did not decode");
        benchmark::DoNotOptimize(names);
    }
}
BENCHMARK(ReadStringListOf200Names)->Unit(benchmark::kMicrosecond);

// What a hostile file costs: a 100 GiB text and a 200 MB list are refused before a byte is read.
void ReadTextOf100GiBSparseFile(benchmark::State& state) {
    const data::Container container = fixture().folder;
    for (auto _ : state) {
        auto text = data::readText(container, "data1.txt");
        if (text.reason != data::ReadReason::TooLarge) state.SkipWithError("the file was not refused");
        benchmark::DoNotOptimize(text);
    }
}
BENCHMARK(ReadTextOf100GiBSparseFile)->Unit(benchmark::kMicrosecond);

void ReadStringListOf200MBFile(benchmark::State& state) {
    const data::Container container = fixture().folder;
    SilentConsole console;
    for (auto _ : state) {
        auto list = data::readStringList(container, "data3.txt", console);
        if (list.reason != data::ReadReason::TooLarge) state.SkipWithError("the file was not refused");
        benchmark::DoNotOptimize(list);
    }
}
BENCHMARK(ReadStringListOf200MBFile)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
