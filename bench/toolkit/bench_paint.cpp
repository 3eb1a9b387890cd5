// Painting a large widget with three 12-megapixel photos at scale 3: once decoding them for every
// paint, once with each photo already decoded at the size it is drawn.
#include <benchmark/benchmark.h>

#include <vector>

#include "platform/toolkit/paint/CairoCanvas.hpp"
#include "tests/toolkit/paint/JpegFixture.hpp"

using namespace platform::toolkit;
using platform::imaging::Image;

namespace {

const std::vector<std::string>& photos() {
    static const std::vector<std::string> bytes = {
        paint_fixtures::photoJpeg(4000, 3000, 90),
        paint_fixtures::photoJpeg(4000, 3000, 85),
        paint_fixtures::photoJpeg(4032, 3024, 80),
    };
    return bytes;
}

ResolvedFont rounded(double size, FontWeight weight) { return {size, weight, FontDesign::Rounded, FontWidth::Standard, 0}; }

// The memories collage of a large widget: three turned, clipped, shadowed cards and two lines.
DisplayList collage(const std::vector<Image>& images) {
    DisplayList list;
    list.size = {338, 354};
    list.commands.push_back(FillShape{{0, 0, 338, 354}, ShapeGeometry::rectangle(),
                                      LinearGradient::colors({Color::named("top"), Color::named("bottom")})});
    struct Card {
        Rect frame;
        double radius, degrees, shadowOpacity, shadowRadius, shadowY;
    };
    const Card cards[] = {
        {{34, 18, 120, 150}, 12, 5, 0.22, 12, 10},
        {{184, 30, 120, 150}, 12, -3, 0.22, 12, 10},
        {{89, 60, 160, 150}, 20, 0, 0.26, 14, 12},
    };
    for (std::size_t i = 0; i < 3; ++i) {
        const Card& c = cards[i];
        // Aspect-filled 4:3 photo, cut to the card's rounded corners.
        const double w = c.frame.height * 4 / 3;
        const Rect photo{c.frame.center().x - w / 2, c.frame.y, w, c.frame.height};
        BeginGroup group;
        group.clip = std::pair{photo, ShapeGeometry::roundedRectangle(c.radius, CornerStyle::Continuous)};
        if (c.degrees != 0) group.rotation = Rotation{c.degrees, c.frame.center()};
        group.shadow = Shadow{Color::rgb(0, 0, 0, c.shadowOpacity), c.shadowRadius, 0, c.shadowY};
        list.commands.push_back(group);
        list.commands.push_back(DrawImage{photo, images[i]});
        list.commands.push_back(EndGroup{});
    }
    list.commands.push_back(DrawText{{20, 270, 298, 20.29},
                                     {"Lisbon by the sea", rounded(17, FontWeight::Bold), TextAlignment::Leading, std::nullopt},
                                     Color::white()});
    list.commands.push_back(DrawText{{20, 291, 298, 40.58},
                                     {"Trams, tiles and the long evening light over the river.",
                                      rounded(17, FontWeight::Regular), TextAlignment::Leading, std::nullopt},
                                     Color::white().withOpacity(0.7)});
    return list;
}

CanvasOptions large() {
    CanvasOptions o;
    o.family = WidgetFamily::systemLarge;
    o.scale = 3;
    return o;
}

std::vector<Image> freshImages() {
    std::vector<Image> images;
    for (const std::string& bytes : photos()) images.push_back(Image::fromData(bytes).value_or(Image{}));
    return images;
}

void BM_PaintLargeDecodingPhotos(benchmark::State& state) {
    photos();
    for (auto _ : state) {
        // New images each time: nothing decoded before the paint.
        const DisplayList list = collage(freshImages());
        auto png = defaultCanvas().renderPixels(list, large());
        benchmark::DoNotOptimize(png.pixels.data.data());
    }
}

void BM_PaintLargeReusingDecodedPhotos(benchmark::State& state) {
    const DisplayList list = collage(freshImages());
    defaultCanvas().renderPixels(list, large());  // decodes each photo once, at its drawn size
    for (auto _ : state) {
        auto png = defaultCanvas().renderPixels(list, large());
        benchmark::DoNotOptimize(png.pixels.data.data());
    }
}

void BM_PaintLargeToPngFile(benchmark::State& state) {
    const DisplayList list = collage(freshImages());
    defaultCanvas().renderPng(list, large());
    for (auto _ : state) {
        auto png = defaultCanvas().renderPng(list, large());
        benchmark::DoNotOptimize(png.bytes.data());
    }
}

// For comparison: what one of the three photos costs to decode at its drawn size alone.
void BM_DecodeOnePhotoAtDrawnSize(benchmark::State& state) {
    photos();
    for (auto _ : state) {
        const Image image = Image::fromData(photos().front()).value_or(Image{});
        auto pixels = image.pixels(600, 450);
        benchmark::DoNotOptimize(pixels.get());
    }
}

}  // namespace

BENCHMARK(BM_DecodeOnePhotoAtDrawnSize)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PaintLargeDecodingPhotos)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PaintLargeReusingDecodedPhotos)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PaintLargeToPngFile)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
