// Throughput of the decoders that run on every image-list read.
#include <benchmark/benchmark.h>

#include <random>

#include "platform/foundation/Base64.hpp"
#include "platform/foundation/Json.hpp"
#include "platform/foundation/Utf8.hpp"

using namespace platform::foundation;

namespace {

std::string randomBytes(std::size_t size) {
    std::mt19937_64 random(42);
    std::string bytes(size, '\0');
    for (char& b : bytes) b = static_cast<char>(random());
    return bytes;
}

std::string encode(std::string_view bytes) {
    static constexpr char alphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string out;
    out.reserve((bytes.size() + 2) / 3 * 4);
    for (std::size_t i = 0; i < bytes.size(); i += 3) {
        std::uint32_t v = 0;
        std::size_t n = std::min<std::size_t>(3, bytes.size() - i);
        for (std::size_t k = 0; k < 3; ++k) v = v << 8 | (k < n ? static_cast<unsigned char>(bytes[i + k]) : 0u);
        for (std::size_t k = 0; k < 4; ++k) out.push_back(k <= n ? alphabet[(v >> (18 - 6 * k)) & 63] : '=');
    }
    return out;
}

// A 5 MB base64 text, as one photo of an image list; bytes/s counts the text read.
void Base64Decode5MB(benchmark::State& state) {
    const std::string text = encode(randomBytes(5 * 1000 * 1000 * 3 / 4));
    for (auto _ : state) {
        auto bytes = decodeBase64(text);
        benchmark::DoNotOptimize(bytes);
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * static_cast<std::int64_t>(text.size()));
}
BENCHMARK(Base64Decode5MB)->Unit(benchmark::kMillisecond);

// The same text with a foreign character at its end: the whole text is checked first.
void Base64RejectAtTheEnd5MB(benchmark::State& state) {
    std::string text = encode(randomBytes(5 * 1000 * 1000 * 3 / 4));
    text[text.size() - 10] = '\n';
    for (auto _ : state) benchmark::DoNotOptimize(decodeBase64(text));
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * static_cast<std::int64_t>(text.size()));
}
BENCHMARK(Base64RejectAtTheEnd5MB)->Unit(benchmark::kMillisecond);

// An image-list file: a JSON array holding one 5 MB base64 string.
void JsonParseImageList5MB(benchmark::State& state) {
    const std::string json = "[\"" + encode(randomBytes(5 * 1000 * 1000 * 3 / 4)) + "\"]";
    for (auto _ : state) {
        auto parsed = parseJson(json);
        benchmark::DoNotOptimize(parsed);
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * static_cast<std::int64_t>(json.size()));
}
BENCHMARK(JsonParseImageList5MB)->Unit(benchmark::kMillisecond);

// A string list of 200 country names.
void JsonParseStringList200(benchmark::State& state) {
    std::string json = "[";
    for (int i = 0; i < 200; ++i) json += (i ? ",\"Country " : "\"Country ") + std::to_string(i) + " d'\\u00e9t\\u00e9\"";
    json += "]";
    for (auto _ : state) {
        auto parsed = parseJson(json);
        benchmark::DoNotOptimize(parsed);
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * static_cast<std::int64_t>(json.size()));
}
BENCHMARK(JsonParseStringList200);

void Utf8Validate5MB(benchmark::State& state) {
    std::string text;
    while (text.size() < 5'000'000) text += "Côte d'Ivoire, 日本, Ελλάδα, France. ";
    for (auto _ : state) benchmark::DoNotOptimize(isValidUtf8(text));
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * static_cast<std::int64_t>(text.size()));
}
BENCHMARK(Utf8Validate5MB)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
