#include "tests/toolkit/paint/Fixtures.hpp"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "platform/toolkit/paint/PngFile.hpp"

namespace paint_fixtures {

std::string landscapePng(int width, int height) {
    platform::imaging::PixelBuffer px;
    px.width = width;
    px.height = height;
    px.stride = width * 4;
    px.data.resize(static_cast<std::size_t>(px.stride) * height);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            const double fy = double(y) / height, fx = double(x) / width;
            double r = 90 + 120 * fy, g = 160 + 60 * fy, b = 235 - 40 * fy;  // sky
            const double sun = std::hypot(x - 0.7 * width, y - 0.3 * height) / height;
            if (sun < 0.12) r = 255, g = 214, b = 90;
            const double ridge = 0.62 + 0.08 * std::sin(fx * 9.0) + 0.04 * std::sin(fx * 23.0);
            if (fy > ridge) r = 40 + 30 * fy, g = 110 - 20 * fy, b = 70;
            const auto byte = [](double v) { return static_cast<std::uint32_t>(std::clamp(v, 0.0, 255.0)); };
            const std::uint32_t argb = 0xff000000u | (byte(r) << 16) | (byte(g) << 8) | byte(b);
            std::memcpy(&px.data[static_cast<std::size_t>(y) * px.stride + x * 4], &argb, 4);
        }
    }
    return encodePng(px);
}

namespace {

const LinearGradient homeBackground = LinearGradient::colors({Color::named("top"), Color::named("bottom")});

ResolvedFont font(double size, FontWeight weight, FontDesign design = FontDesign::Rounded) {
    return {size, weight, design, FontWidth::Standard, 0};
}

}  // namespace

DisplayList badgeWidget() {
    DisplayList list;
    list.size = {158, 158};
    list.commands.push_back(FillShape{{0, 0, 158, 158}, ShapeGeometry::rectangle(), homeBackground});
    list.commands.push_back(DrawSymbol{{12, 10, 20.4, 19.2}, "globe.desk.fill", font(17, FontWeight::Regular),
                                       Color::named("iconCol")});
    list.commands.push_back(DrawText{{15, 52, 120, 20.29}, {"3 continents", font(17, FontWeight::Semibold), TextAlignment::Leading, std::nullopt},
                                     Color::white().withOpacity(0.9)});
    const Rect badge{15, 98, 128, 46.25};
    BeginGroup group;
    group.clip = std::pair{badge, ShapeGeometry::roundedRectangle(12, CornerStyle::Continuous)};
    list.commands.push_back(group);
    list.commands.push_back(FillShape{badge, ShapeGeometry::rectangle(),
                                      LinearGradient::colors({Color::named("mainTint"), Color::named("lighterMainTint")})});
    TextRun run{"25% seen", font(22, FontWeight::Bold), TextAlignment::Center, std::nullopt};
    list.commands.push_back(DrawText{{25, 108, 108, 26.25}, run, Color::white()});
    list.commands.push_back(EndGroup{});
    return list;
}

DisplayList rotatedPhotoCard() {
    DisplayList list;
    list.size = {160, 160};
    list.commands.push_back(FillShape{{0, 0, 160, 160}, ShapeGeometry::rectangle(), Color::named("mapBG")});
    const Rect card{30, 25, 100, 110};
    BeginGroup group;
    group.clip = std::pair{card, ShapeGeometry::roundedRectangle(12, CornerStyle::Continuous)};
    group.rotation = Rotation{5, card.center()};
    group.shadow = Shadow{Color::rgb(0, 0, 0, 0.22), 12, 0, 10};
    list.commands.push_back(group);
    // An aspect-filled photo overflowing its card on both sides, cut by the clip.
    auto image = platform::imaging::Image::fromData(landscapePng(400, 300));
    list.commands.push_back(DrawImage{{6.67, 25, 146.67, 110}, image.value_or(platform::imaging::Image{})});
    list.commands.push_back(EndGroup{});
    return list;
}

DisplayList gaugeRing() {
    DisplayList list;
    list.size = {72, 72};
    const Point center{36, 36};
    const double radius = 32, width = 4.6;
    // Open at the bottom: from 7:30 clockwise to 4:30.
    const double start = 225 - 360, end = 135;
    list.commands.push_back(StrokeArc{center, radius, width, start, end, true, Color::primary().withOpacity(0.3)});
    const double value = 0.25;
    list.commands.push_back(
        StrokeArc{center, radius, width, start, start + (end - start) * value, true, Color::primary()});
    list.commands.push_back(DrawText{{14, 25.26, 44, 21.48},
                                     {"25%", font(18, FontWeight::Semibold), TextAlignment::Center, std::nullopt},
                                     Color::primary()});
    list.commands.push_back(DrawSymbol{{30, 56, 12, 11.3}, "globe.desk.fill", font(10, FontWeight::Regular),
                                       Color::white()});
    return list;
}

}  // namespace paint_fixtures
