// Setting long texts as widgets show them: a list of names and one long word, measured and drawn
// at a widget's width. Each text is set afresh (the lines as shown are not kept), so the times are
// those of a first measurement; they should stay flat as the texts grow.
#include <benchmark/benchmark.h>

#include <string>

#include "platform/toolkit/paint/CairoCanvas.hpp"

using namespace platform::toolkit;

namespace {

std::string names(std::int64_t count) {
    std::string out;
    for (std::int64_t i = 1; i <= count; ++i) out += (i > 1 ? ", Country " : "Country ") + std::to_string(i);
    return out;
}

std::string word(std::int64_t bytes) {
    const std::string part = "Llanfairpwllgwyngyllgogerychwyrndrobwllllantysiliogogogoch";
    std::string out;
    while (static_cast<std::int64_t>(out.size()) < bytes) out += part;
    out.resize(static_cast<std::size_t>(bytes));
    return out;
}

TextRun run(std::string text) {
    return {std::move(text), {15, FontWeight::Regular, FontDesign::Rounded, FontWidth::Standard, 0},
            TextAlignment::Leading, std::nullopt};
}

// Five lines of a medium widget's width; with no height, as tall as any text is set.
void setText(benchmark::State& state, const std::string& text, std::optional<double> width,
             std::optional<double> height) {
    const PangoTextMeasurer& measurer = defaultTextMeasurer();
    const TextRun r = run(text);
    for (auto _ : state) benchmark::DoNotOptimize(measurer.shownLines(r, width, height));
    state.counters["bytes"] = static_cast<double>(text.size());
}

void BM_NamesInFiveLines(benchmark::State& state) { setText(state, names(state.range(0)), 306, 5 * 18); }
void BM_NamesNoHeight(benchmark::State& state) { setText(state, names(state.range(0)), 306, std::nullopt); }
void BM_NamesUnwrapped(benchmark::State& state) { setText(state, names(state.range(0)), std::nullopt, std::nullopt); }
void BM_WordInFiveLines(benchmark::State& state) { setText(state, word(state.range(0)), 306, 5 * 18); }
void BM_WordNoHeightNoWidth(benchmark::State& state) { setText(state, word(state.range(0)), 0.0, std::nullopt); }

// The names drawn in a large widget's text box at three pixels a point.
void BM_DrawNames(benchmark::State& state) {
    DisplayList list;
    list.size = {338, 354};
    list.commands.push_back(DrawText{{16, 16, 306, 10 * 18}, run(names(state.range(0))), Color::black()});
    CanvasOptions options;
    options.scale = 3;
    for (auto _ : state) benchmark::DoNotOptimize(defaultCanvas().renderPixels(list, options));
}

}  // namespace

BENCHMARK(BM_NamesInFiveLines)->RangeMultiplier(10)->Range(100, 100000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_NamesNoHeight)->RangeMultiplier(10)->Range(100, 100000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_NamesUnwrapped)->RangeMultiplier(10)->Range(100, 100000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_WordInFiveLines)->RangeMultiplier(10)->Range(100, 1000000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_WordNoHeightNoWidth)->RangeMultiplier(10)->Range(100, 1000000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_DrawNames)->RangeMultiplier(10)->Range(100, 100000)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
