// Image costs on a 12-megapixel photo-like JPEG: creating from bytes against reading the
// file, drawing at a widget's size, and what an image keeps.
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <vector>

#include <benchmark/benchmark.h>

#include "platform/imaging/Codec.hpp"
#include "platform/imaging/DecodeAhead.hpp"
#include "platform/imaging/Image.hpp"
#include "tests/imaging/Encode.hpp"

using platform::imaging::Image;

namespace {

// 160 x 160 points at scale 3.
constexpr int drawn = 480;

const std::string& photoBytes() {
    static const std::string bytes = imaging_test::twelveMegapixelJpeg();
    return bytes;
}

/// The photo as the host app stores it: base64 text in a file.
const std::filesystem::path& photoFile() {
    static const std::filesystem::path path = [] {
        static constexpr char alphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
        const std::string& b = photoBytes();
        std::string text;
        text.reserve((b.size() + 2) / 3 * 4);
        for (std::size_t i = 0; i < b.size(); i += 3) {
            const std::uint32_t n = static_cast<unsigned char>(b[i]) << 16 |
                                    (i + 1 < b.size() ? static_cast<unsigned char>(b[i + 1]) << 8 : 0) |
                                    (i + 2 < b.size() ? static_cast<unsigned char>(b[i + 2]) : 0);
            text += alphabet[n >> 18 & 63];
            text += alphabet[n >> 12 & 63];
            text += i + 1 < b.size() ? alphabet[n >> 6 & 63] : '=';
            text += i + 2 < b.size() ? alphabet[n & 63] : '=';
        }
        const auto p = std::filesystem::temp_directory_path() / "roamlet_bench_photo.b64";
        std::ofstream(p, std::ios::binary) << "[\"" << text << "\"]";
        return p;
    }();
    return path;
}

void BM_ReadBase64PhotoFile(benchmark::State& state) {
    const auto& path = photoFile();
    for (auto _ : state) {
        std::ifstream in(path, std::ios::binary);
        std::ostringstream s;
        s << in.rdbuf();
        std::string text = s.str();
        benchmark::DoNotOptimize(text);
    }
    state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(std::filesystem::file_size(path)));
}
BENCHMARK(BM_ReadBase64PhotoFile)->Unit(benchmark::kMillisecond);

void BM_FromDataJpeg12MP(benchmark::State& state) {
    const std::string& bytes = photoBytes();
    for (auto _ : state) {
        auto image = Image::fromData(bytes);
        benchmark::DoNotOptimize(image);
    }
    state.counters["encoded_bytes"] = static_cast<double>(bytes.size());
}
BENCHMARK(BM_FromDataJpeg12MP)->Unit(benchmark::kMillisecond);

void BM_FromDataPng2MP(benchmark::State& state) {
    static const std::string bytes = imaging_test::encodePng(imaging_test::photo(1600, 1200));
    for (auto _ : state) {
        auto image = Image::fromData(bytes);
        benchmark::DoNotOptimize(image);
    }
    state.counters["encoded_bytes"] = static_cast<double>(bytes.size());
}
BENCHMARK(BM_FromDataPng2MP)->Unit(benchmark::kMillisecond);

void BM_FromDataWebp2MP(benchmark::State& state) {
    static const std::string bytes = imaging_test::encodeWebp(imaging_test::photo(1600, 1200), false);
    for (auto _ : state) benchmark::DoNotOptimize(Image::fromData(bytes));
    state.counters["encoded_bytes"] = static_cast<double>(bytes.size());
}
BENCHMARK(BM_FromDataWebp2MP)->Unit(benchmark::kMillisecond);

void BM_FromDataHeif2MP(benchmark::State& state) {
    static const std::string bytes = imaging_test::encodeHeif(imaging_test::photo(1600, 1200), 320);
    if (bytes.empty()) {
        state.SkipWithError("no HEVC encoder");
        return;
    }
    for (auto _ : state) benchmark::DoNotOptimize(Image::fromData(bytes));
    state.counters["encoded_bytes"] = static_cast<double>(bytes.size());
}
BENCHMARK(BM_FromDataHeif2MP)->Unit(benchmark::kMillisecond);

// The JPEG decoder alone, straight to 480 x 480 (DCT scale 2/8).
void BM_DecodeJpeg12MPAt480(benchmark::State& state) {
    const std::string& bytes = photoBytes();
    const auto info = platform::imaging::jpegCodec().inspect(bytes);
    for (auto _ : state) {
        auto pixels = platform::imaging::jpegCodec().decode(bytes, *info, drawn, drawn, nullptr, nullptr);
        benchmark::DoNotOptimize(pixels);
    }
}
BENCHMARK(BM_DecodeJpeg12MPAt480)->Unit(benchmark::kMillisecond);

// A new image's first draw: decodes to the largest drawn size, keeps that, scales to 480.
void BM_PixelsFirstDraw480(benchmark::State& state) {
    const std::string& bytes = photoBytes();
    for (auto _ : state) {
        state.PauseTiming();
        auto image = Image::fromData(bytes);
        state.ResumeTiming();
        benchmark::DoNotOptimize(image->pixels(drawn, drawn));
    }
}
BENCHMARK(BM_PixelsFirstDraw480)->Unit(benchmark::kMillisecond);

// Later draws at another size come from the kept pixels; the same size again is cached.
void BM_PixelsNewSizeFromKeptPixels(benchmark::State& state) {
    auto image = Image::fromData(photoBytes());
    image->pixels(drawn, drawn);
    int flip = 0;
    for (auto _ : state) benchmark::DoNotOptimize(image->pixels(flip++ % 2 ? drawn : drawn / 2, drawn));
}
BENCHMARK(BM_PixelsNewSizeFromKeptPixels)->Unit(benchmark::kMillisecond);

void BM_PixelsRepeatedDraw480(benchmark::State& state) {
    auto image = Image::fromData(photoBytes());
    image->pixels(drawn, drawn);
    for (auto _ : state) benchmark::DoNotOptimize(image->pixels(drawn, drawn));
}
BENCHMARK(BM_PixelsRepeatedDraw480);

// A memory collage's three photos at a large card's size (600 x 450): drawn one after another,
// or decoded ahead side by side.
void BM_ThreePhotosOneAfterAnother(benchmark::State& state) {
    for (auto _ : state) {
        state.PauseTiming();
        std::vector<Image> photos;
        for (int i = 0; i < 3; ++i) photos.push_back(*Image::fromData(photoBytes()));
        state.ResumeTiming();
        for (const Image& photo : photos) benchmark::DoNotOptimize(photo.pixels(600, 450));
    }
}
BENCHMARK(BM_ThreePhotosOneAfterAnother)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_ThreePhotosDecodedAhead(benchmark::State& state) {
    for (auto _ : state) {
        state.PauseTiming();
        std::vector<platform::imaging::PixelRequest> requests;
        for (int i = 0; i < 3; ++i) requests.push_back({*Image::fromData(photoBytes()), 600, 450});
        state.ResumeTiming();
        platform::imaging::decodeAhead(requests);
        for (const auto& r : requests) benchmark::DoNotOptimize(r.image.pixels(600, 450));
    }
}
BENCHMARK(BM_ThreePhotosDecodedAhead)->Unit(benchmark::kMillisecond)->UseRealTime();

// Not a timing: what one 12-megapixel image keeps before and after drawing, as counters.
void BM_RetainedBytes(benchmark::State& state) {
    const std::string& bytes = photoBytes();
    std::size_t created = 0, drawnOnce = 0;
    for (auto _ : state) {
        auto image = Image::fromData(bytes);
        created = image->retainedBytes();
        image->pixels(drawn, drawn);
        drawnOnce = image->retainedBytes();
    }
    state.counters["encoded"] = static_cast<double>(bytes.size());
    state.counters["kept_after_create"] = static_cast<double>(created);
    state.counters["kept_after_draw480"] = static_cast<double>(drawnOnce);
    state.counters["largest_drawn_pixels"] = 1092.0 * 819.0 * 4.0;
    state.counters["whole_picture_pixels"] = 4000.0 * 3000.0 * 4.0;
}
BENCHMARK(BM_RetainedBytes)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace

BENCHMARK_MAIN();
