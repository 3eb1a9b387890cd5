#include <gtest/gtest.h>

#include <cstring>
#include <tuple>

#include "platform/imaging/DecodeAhead.hpp"
#include "platform/toolkit/paint/CairoCanvas.hpp"
#include "platform/toolkit/paint/EarlyPictures.hpp"
#include "platform/toolkit/paint/Replay.hpp"
#include "tests/toolkit/paint/Fixtures.hpp"
#include "tests/toolkit/paint/Golden.hpp"
#include "tests/toolkit/paint/JpegFixture.hpp"

using namespace platform::toolkit;
using platform::imaging::Image;
using platform::imaging::PixelBuffer;

namespace {

struct Argb {
    int a, r, g, b;
};

Argb pixel(const PixelBuffer& p, int x, int y) {
    std::uint32_t v;
    std::memcpy(&v, &p.data[static_cast<std::size_t>(y) * p.stride + static_cast<std::size_t>(x) * 4], 4);
    return {int(v >> 24), int((v >> 16) & 0xff), int((v >> 8) & 0xff), int(v & 0xff)};
}

CanvasOptions options(std::optional<WidgetFamily> family, int scale = 3, Appearance appearance = Appearance::Light) {
    CanvasOptions o;
    o.family = family;
    o.scale = scale;
    o.appearance = appearance;
    return o;
}

DisplayList filled(Size size, Paint paint) {
    DisplayList list;
    list.size = size;
    list.commands.push_back(FillShape{{0, 0, size.width, size.height}, ShapeGeometry::rectangle(), std::move(paint)});
    return list;
}

}  // namespace

TEST(CairoCanvas, MatchesGoldenPictures) {
    const struct {
        const char* name;
        DisplayList list;
        CanvasOptions options;
    } cases[] = {
        {"badge-small-light", paint_fixtures::badgeWidget(), options(WidgetFamily::systemSmall)},
        {"badge-small-dark", paint_fixtures::badgeWidget(), options(WidgetFamily::systemSmall, 2, Appearance::Dark)},
        {"photo-card-rotated-shadow", paint_fixtures::rotatedPhotoCard(), options(std::nullopt, 2)},
        {"gauge-accessory-circular", paint_fixtures::gaugeRing(), options(WidgetFamily::accessoryCircular)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto png = defaultCanvas().renderPng(c.list, c.options);
        ASSERT_EQ(png.status, RenderStatus::Rendered) << png.message;
        auto result = paint_fixtures::compareWithGolden(c.name, png.bytes);
        EXPECT_TRUE(result.matches) << result.message;
    }
}

TEST(CairoCanvas, SizesFollowFamilyDeviceAndScale) {
    const struct {
        const char* name;
        WidgetFamily family;
        const char* device;
        int scale;
        int width, height;
    } cases[] = {
        {"small at 3x", WidgetFamily::systemSmall, "393x852", 3, 474, 474},
        {"medium at 3x", WidgetFamily::systemMedium, "393x852", 3, 1014, 474},
        {"large at 3x", WidgetFamily::systemLarge, "393x852", 3, 1014, 1062},
        {"rectangular", WidgetFamily::accessoryRectangular, "393x852", 3, 480, 216},
        {"inline", WidgetFamily::accessoryInline, "393x852", 1, 234, 26},
        {"large on a big phone", WidgetFamily::systemLarge, "430x932", 3, 1092, 1146},
        {"small on a small phone at 2x", WidgetFamily::systemSmall, "375x667", 2, 296, 296},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        CanvasOptions o = options(c.family, c.scale);
        o.device = findDevice(c.device);
        ASSERT_NE(o.device, nullptr);
        auto r = defaultCanvas().renderPixels(filled({1, 1}, Color::white()), o);
        ASSERT_EQ(r.status, RenderStatus::Rendered);
        EXPECT_EQ(r.pixels.width, c.width);
        EXPECT_EQ(r.pixels.height, c.height);
    }
    EXPECT_EQ(findDevice("100x100"), nullptr);
    EXPECT_EQ(familyNamed("systemLarge"), WidgetFamily::systemLarge);
    EXPECT_EQ(familyNamed("systemHuge"), std::nullopt);
}

TEST(CairoCanvas, RejectsCanvasesItCannotPaint) {
    const struct {
        const char* name;
        DisplayList list;
        int scale;
        RenderStatus status;
    } cases[] = {
        {"scale 0", filled({10, 10}, Color::white()), 0, RenderStatus::InvalidScale},
        {"scale 4", filled({10, 10}, Color::white()), 4, RenderStatus::InvalidScale},
        {"no area", filled({0, 10}, Color::white()), 2, RenderStatus::InvalidCanvas},
        {"negative", filled({-5, 10}, Color::white()), 2, RenderStatus::InvalidCanvas},
        {"not finite", filled({infinity, 10}, Color::white()), 2, RenderStatus::InvalidCanvas},
        {"absurdly large", filled({100000, 10}, Color::white()), 2, RenderStatus::InvalidCanvas},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto png = defaultCanvas().renderPng(c.list, options(std::nullopt, c.scale));
        EXPECT_EQ(png.status, c.status);
        EXPECT_FALSE(png.message.empty());
        EXPECT_TRUE(png.bytes.empty());
        EXPECT_EQ(defaultCanvas().renderSvg(c.list, options(std::nullopt, c.scale)).status, c.status);
    }
}

TEST(CairoCanvas, HomeScreenWidgetsAreMaskedWithRoundedCorners) {
    auto r = defaultCanvas().renderPixels(filled({158, 158}, Color::named("bottom")), options(WidgetFamily::systemSmall));
    ASSERT_EQ(r.status, RenderStatus::Rendered);
    EXPECT_EQ(pixel(r.pixels, 0, 0).a, 0);
    EXPECT_EQ(pixel(r.pixels, 473, 473).a, 0);
    EXPECT_EQ(pixel(r.pixels, 237, 0).a, 255);  // the middle of an edge is not cut
    EXPECT_EQ(pixel(r.pixels, 237, 237).a, 255);
    // A plain canvas keeps its corners.
    auto plain = defaultCanvas().renderPixels(filled({158, 158}, Color::named("bottom")), options(std::nullopt));
    EXPECT_EQ(pixel(plain.pixels, 0, 0).a, 255);
}

TEST(CairoCanvas, LockScreenFamiliesDrawWhiteOfVaryingStrength) {
    DisplayList list = filled({72, 72}, Color::clear());
    list.commands.push_back(FillShape{{0, 0, 36, 72}, ShapeGeometry::rectangle(), Color::primary()});
    list.commands.push_back(FillShape{{36, 0, 36, 72}, ShapeGeometry::rectangle(), Color::named("mainTint")});
    auto r = defaultCanvas().renderPixels(list, options(WidgetFamily::accessoryCircular, 1, Appearance::Light));
    ASSERT_EQ(r.status, RenderStatus::Rendered);
    // Primary is white on the lock screen, whatever the appearance; a colour becomes its brightness.
    const Argb primary = pixel(r.pixels, 10, 36), tint = pixel(r.pixels, 60, 36);
    EXPECT_EQ(primary.a, 255);
    EXPECT_EQ(primary.r, 255);
    EXPECT_GT(tint.a, 40);
    EXPECT_LT(tint.a, 160);
    EXPECT_EQ(tint.r, tint.a);  // white, premultiplied
    EXPECT_EQ(tint.g, tint.a);
    EXPECT_EQ(tint.b, tint.a);
}

TEST(CairoCanvas, DecodesALargePhotoAtItsDrawnSize) {
    const std::string jpeg = paint_fixtures::photoJpeg(4000, 3000);
    auto image = Image::fromData(jpeg);
    ASSERT_TRUE(image.has_value());
    const std::size_t before = image->retainedBytes();

    DisplayList list;
    list.size = {100, 75};
    list.commands.push_back(DrawImage{{0, 0, 100, 75}, *image});
    auto r = defaultCanvas().renderPixels(list, options(std::nullopt, 3));
    ASSERT_EQ(r.status, RenderStatus::Rendered);

    // What the image holds afterwards is about one 300 x 225 picture, not 4000 x 3000 (48 MB).
    const std::size_t drawn = 300 * 225 * 4;
    EXPECT_LE(image->retainedBytes(), before + 2 * drawn);
    // And it is the photo: orange on the left, blue on the right, edge to edge.
    const Argb left = pixel(r.pixels, 5, 100), right = pixel(r.pixels, 294, 100);
    EXPECT_EQ(left.a, 255);
    EXPECT_GT(left.r, 180);
    EXPECT_LT(left.b, 90);
    EXPECT_EQ(right.a, 255);
    EXPECT_GT(right.b, 130);
    EXPECT_LT(right.r, 70);
}

TEST(CairoCanvas, BrokenCommandsDrawNothingAndNeverCrash) {
    DisplayList list = filled({40, 40}, Color::white());
    list.commands.push_back(EndGroup{});  // an end with no beginning
    list.commands.push_back(FillShape{{0, 0, infinity, 10}, ShapeGeometry::rectangle(), Color::black()});
    list.commands.push_back(FillShape{{0, 0, 10, 10}, ShapeGeometry::rectangle(), LinearGradient{}});
    list.commands.push_back(DrawImage{{0, 0, 1e9, 1e9}, Image{}});
    list.commands.push_back(DrawSymbol{{0, 0, 20, 20}, "", {17}, Color::black()});
    list.commands.push_back(StrokeArc{{20, 20}, -5, 2, 0, 90, true, Color::black()});
    BeginGroup unclosed;
    unclosed.opacity = std::nan("");
    unclosed.shadow = Shadow{Color::black(), std::nan(""), 0, 0};
    list.commands.push_back(unclosed);
    list.commands.push_back(DrawText{{2, 2, 36, 20}, {"\xff ok", {17}, TextAlignment::Leading, std::nullopt}, Color::black()});
    for (const bool svg : {false, true}) {
        auto r = svg ? defaultCanvas().renderSvg(list, options(std::nullopt, 2))
                     : defaultCanvas().renderPng(list, options(std::nullopt, 2));
        EXPECT_EQ(r.status, RenderStatus::Rendered) << r.message;
        EXPECT_FALSE(r.bytes.empty());
    }
}

TEST(CairoCanvas, UnknownSymbolsDrawAPlaceholder) {
    DisplayList list = filled({24, 24}, Color::white());
    list.commands.push_back(DrawSymbol{{2, 2, 20, 20}, "no.such.symbol", {17}, Color::black()});
    auto r = defaultCanvas().renderPixels(list, options(std::nullopt, 2));
    ASSERT_EQ(r.status, RenderStatus::Rendered);
    int dark = 0;
    for (int y = 0; y < r.pixels.height; ++y)
        for (int x = 0; x < r.pixels.width; ++x) dark += pixel(r.pixels, x, y).r < 128;
    EXPECT_GT(dark, 40);                             // something is drawn
    EXPECT_GT(pixel(r.pixels, 24, 24).r, 200);       // but its middle is open
}

TEST(CairoCanvas, SvgHoldsTheSamePicture) {
    auto svg = defaultCanvas().renderSvg(paint_fixtures::badgeWidget(), options(WidgetFamily::systemSmall, 3));
    ASSERT_EQ(svg.status, RenderStatus::Rendered) << svg.message;
    EXPECT_NE(svg.bytes.find("<svg"), std::string::npos);
    EXPECT_NE(svg.bytes.find("width=\"474"), std::string::npos);
    EXPECT_NE(svg.bytes.find("linearGradient"), std::string::npos);
    // Photos and shadows travel as embedded pictures (test_paint_svg.cpp).
}

TEST(CairoCanvas, ShadowsFallBelowTheirGroupAndFollowItsShape) {
    // A white card with a dark shadow 10 points down, on white: below the card it is darker than
    // above it, and the card itself stays white.
    DisplayList list = filled({100, 100}, Color::white());
    BeginGroup group;
    group.clip = std::pair{Rect{30, 30, 40, 40}, ShapeGeometry::roundedRectangle(12, CornerStyle::Continuous)};
    group.shadow = Shadow{Color::rgb(0, 0, 0, 0.5), 4, 0, 10};
    list.commands.push_back(group);
    list.commands.push_back(FillShape{{0, 0, 100, 100}, ShapeGeometry::rectangle(), Color::white()});
    list.commands.push_back(EndGroup{});
    auto r = defaultCanvas().renderPixels(list, options(std::nullopt, 1));
    ASSERT_EQ(r.status, RenderStatus::Rendered);
    const Argb below = pixel(r.pixels, 50, 74), above = pixel(r.pixels, 50, 27), inside = pixel(r.pixels, 50, 50);
    EXPECT_LT(below.r, 200);
    EXPECT_GT(above.r, 245);
    EXPECT_EQ(inside.r, 255);
    // The shadow is cut from the clipped card, not from the full-canvas fill inside it.
    EXPECT_EQ(pixel(r.pixels, 5, 95).r, 255);
}

TEST(CairoCanvas, GroupOpacityFadesTheWholeGroupOnce) {
    // Two overlapping opaque squares in a half-transparent group: the overlap is no darker.
    DisplayList list = filled({40, 20}, Color::white());
    BeginGroup group;
    group.opacity = 0.5;
    list.commands.push_back(group);
    list.commands.push_back(FillShape{{0, 0, 30, 20}, ShapeGeometry::rectangle(), Color::black()});
    list.commands.push_back(FillShape{{10, 0, 30, 20}, ShapeGeometry::rectangle(), Color::black()});
    list.commands.push_back(EndGroup{});
    auto r = defaultCanvas().renderPixels(list, options(std::nullopt, 1));
    ASSERT_EQ(r.status, RenderStatus::Rendered);
    EXPECT_NEAR(pixel(r.pixels, 5, 10).r, 128, 2);
    EXPECT_NEAR(pixel(r.pixels, 20, 10).r, 128, 2);
}

TEST(CairoCanvas, HardClipsLeaveNoPartlyCoveredPixels) {
    // A circle clip drawn with and without antialiasing: only the soft one has in-between alphas.
    for (const bool antialiased : {true, false}) {
        SCOPED_TRACE(antialiased);
        DisplayList list;
        list.size = {20, 20};
        ShapeGeometry circle = ShapeGeometry::circle();
        circle.antialiased = antialiased;
        BeginGroup group;
        group.clip = std::pair{Rect{2.3, 2.3, 15.4, 15.4}, circle};
        list.commands.push_back(group);
        list.commands.push_back(FillShape{{0, 0, 20, 20}, ShapeGeometry::rectangle(), Color::black()});
        list.commands.push_back(EndGroup{});
        auto r = defaultCanvas().renderPixels(list, options(std::nullopt, 2));
        ASSERT_EQ(r.status, RenderStatus::Rendered);
        int partial = 0, full = 0;
        for (int y = 0; y < r.pixels.height; ++y)
            for (int x = 0; x < r.pixels.width; ++x) {
                const int a = pixel(r.pixels, x, y).a;
                partial += a > 0 && a < 255;
                full += a == 255;
            }
        EXPECT_GT(full, 600);
        if (antialiased) {
            EXPECT_GT(partial, 40);
        } else {
            EXPECT_EQ(partial, 0);
        }
    }
}

// Painting in bands of a few rows gives the pixels of painting whole: shadows cut by a band
// (whose blur takes in content outside it), turned photos, clips, text across band edges and
// the home screen's mask, at band heights that fall on and between all of them.
TEST(CairoCanvas, BandsPaintThePixelsOfTheWholeCanvas) {
    DisplayList nested = paint_fixtures::rotatedPhotoCard();
    BeginGroup outer;
    outer.clip = std::pair{Rect{4, 6, 150, 120}, ShapeGeometry::roundedRectangle(12, CornerStyle::Continuous)};
    outer.opacity = 0.8;
    nested.commands.insert(nested.commands.begin(), outer);
    nested.commands.push_back(EndGroup{});
    // Pictures drawn at their own size as the overview sheet draws widgets, which bands read
    // row by row: with and without shadows, on whole and fractional points, one picture twice.
    DisplayList tiles;
    tiles.size = {200, 190};
    tiles.commands.push_back(FillShape{{0, 0, 200, 190}, ShapeGeometry::rectangle(), Color::named("mapBG")});
    {
        const auto badge = defaultCanvas().renderPixels(paint_fixtures::badgeWidget(), options(WidgetFamily::systemSmall, 1));
        const auto tile = Image::adoptData(encodePng(badge.pixels));
        ASSERT_TRUE(tile);
        const double w = badge.pixels.width / 2.0, h = badge.pixels.height / 2.0;
        for (const auto& [at, opacity, shadowed] : {std::tuple{Point{10.25, 12.5}, 1.0, true},
                                                    std::tuple{Point{105, 9}, 0.7, true},
                                                    std::tuple{Point{60, 100}, 1.0, false}}) {
            BeginGroup group;
            group.opacity = opacity;
            if (shadowed) group.shadow = Shadow{Color::rgb(0, 0, 0, 0.22), 7, 0, 4};
            tiles.commands.push_back(group);
            tiles.commands.push_back(DrawImage{{at.x, at.y, w, h}, *tile});
            tiles.commands.push_back(EndGroup{});
        }
    }
    // Photos, which have no transparency: the bands make their cards' shadows from the cards'
    // coverage, before the photos are decoded; a card turned and one upright, one of them faded.
    DisplayList photos;
    photos.size = {220, 200};
    photos.commands.push_back(FillShape{{0, 0, 220, 200}, ShapeGeometry::rectangle(), Color::named("mapBG")});
    {
        const auto photo = Image::fromData(paint_fixtures::photoJpeg(800, 600));
        ASSERT_TRUE(photo && photo->opaque());
        for (const auto& [card, turn, opacity] : {std::tuple{Rect{20, 30, 110, 82.5}, -7.0, 1.0},
                                                  std::tuple{Rect{95.5, 90.25, 100, 75}, 0.0, 0.6}}) {
            BeginGroup group;
            group.clip = std::pair{card, ShapeGeometry::roundedRectangle(10, CornerStyle::Continuous)};
            if (turn != 0) group.rotation = Rotation{turn, card.center()};
            group.opacity = opacity;
            group.shadow = Shadow{Color::rgb(0, 0, 0, 0.3), 10, 0, 6};
            photos.commands.push_back(group);
            photos.commands.push_back(DrawImage{card, *photo});
            photos.commands.push_back(EndGroup{});
        }
    }
    // Lines of text whose marks reach past their own lines, wrapped in a narrow box: a band
    // draws the lines whose ink reaches into it.
    DisplayList lines;
    lines.size = {120, 150};
    lines.commands.push_back(FillShape{{0, 0, 120, 150}, ShapeGeometry::rectangle(), Color::named("mapBG")});
    {
        const ResolvedFont body{17, FontWeight::Regular, FontDesign::Default, FontWidth::Standard, 0};
        const TextRun run{"Ả̂̃ ế̉ ộ̃ Tōkyō 東京 ✈️ Ǻ̈́ ự̣ the end", body, TextAlignment::Leading, std::nullopt};
        lines.commands.push_back(DrawText{{6, 4, 70, 140}, run, Color::white()});
    }
    const struct {
        const char* name;
        DisplayList list;
        CanvasOptions options;
    } cases[] = {
        {"photo cards", photos, options(std::nullopt, 3)},
        {"lines of text with marks past their lines", lines, options(std::nullopt, 3)},
        {"pictures at their own size", tiles, options(std::nullopt, 2)},
        {"badge", paint_fixtures::badgeWidget(), options(WidgetFamily::systemSmall)},
        {"rotated photo card with shadow", paint_fixtures::rotatedPhotoCard(), options(std::nullopt, 2)},
        {"the card inside a clipped, faded group", nested, options(std::nullopt, 3)},
        {"gauge on the lock screen", paint_fixtures::gaugeRing(), options(WidgetFamily::accessoryCircular)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto whole = defaultCanvas().renderPixels(c.list, c.options);
        ASSERT_EQ(whole.status, RenderStatus::Rendered) << whole.message;
        const std::string wholePng = encodePng(whole.pixels);
        for (int rows : {1, 7, 64, 0}) {
            SCOPED_TRACE(rows);
            CanvasOptions banded = c.options;
            banded.bandRows = rows;
            const auto png = defaultCanvas().renderPng(c.list, banded);
            ASSERT_EQ(png.status, RenderStatus::Rendered) << png.message;
            const auto back = decodePng(png.bytes);
            ASSERT_TRUE(back);
            EXPECT_EQ(back->data, decodePng(wholePng)->data);
        }
    }
}

// Bands that reach photos still being decoded draw from the rows made so far, waiting only
// for the rows they sample: the cards come out as painting them after the decode would.
// (Text is set meanwhile, as in a widget.)
TEST(CairoCanvas, BandsDrawPhotosFromTheRowsDecodedSoFar) {
    const std::string jpeg = paint_fixtures::photoJpeg(4000, 3000);
    const auto cards = [](const Image& photo) {
        DisplayList list;
        list.size = {220, 200};
        list.commands.push_back(FillShape{{0, 0, 220, 200}, ShapeGeometry::rectangle(), Color::named("mapBG")});
        for (const auto& [card, turn] : {std::pair{Rect{20, 30, 110, 82.5}, -7.0}, std::pair{Rect{90.5, 95.25, 120, 90}, 0.0}}) {
            BeginGroup group;
            group.clip = std::pair{card, ShapeGeometry::roundedRectangle(10, CornerStyle::Continuous)};
            if (turn != 0) group.rotation = Rotation{turn, card.center()};
            group.shadow = Shadow{Color::rgb(0, 0, 0, 0.3), 10, 0, 6};
            list.commands.push_back(group);
            list.commands.push_back(DrawImage{card, photo});
            list.commands.push_back(EndGroup{});
        }
        // A caption over the cards, set while the photos decode.
        const ResolvedFont caption{15, FontWeight::Semibold, FontDesign::Default, FontWidth::Standard, 0};
        list.commands.push_back(DrawText{{24, 150, 170, 20}, {"A week on the coast", caption, TextAlignment::Leading, std::nullopt},
                                         Color::white()});
        return list;
    };
    for (int rows : {5, 0}) {
        SCOPED_TRACE(rows);
        // A picture of its own each time, nothing of it decoded yet.
        const auto photo = Image::fromData(jpeg);
        ASSERT_TRUE(photo);
        const DisplayList list = cards(*photo);
        auto pictures = picturesDrawn(list, 3);
        ASSERT_EQ(pictures.size(), 2u);
        const auto decoding = platform::imaging::decodeAheadLater(pictures);
        CanvasOptions banded = options(std::nullopt, 3);
        banded.bandRows = rows;
        const auto png = defaultCanvas().renderPng(list, banded);
        ASSERT_EQ(png.status, RenderStatus::Rendered) << png.message;
        decoding.wait();
        const auto whole = defaultCanvas().renderPixels(list, options(std::nullopt, 3));
        ASSERT_EQ(whole.status, RenderStatus::Rendered) << whole.message;
        const auto back = decodePng(png.bytes);
        ASSERT_TRUE(back);
        EXPECT_EQ(back->data, decodePng(encodePng(whole.pixels))->data);
    }
}

// The vector blend of turned pictures gives the scalar blend's every bit.
TEST(CairoCanvas, BilinearBlendIsTheScalarBlend) {
    using platform::toolkit::detail::bilinear;
    using platform::toolkit::detail::mix;
    std::uint32_t state = 12345;
    const auto next = [&state] { return state = state * 1664525u + 1013904223u; };
    for (int i = 0; i < 20000; ++i) {
        // Two rows of two texels, some at the extremes of every channel.
        std::uint32_t texels[4];
        for (auto& t : texels) t = i % 7 == 0 ? (next() & 1 ? 0xffffffffu : 0u) : next();
        const std::uint32_t wx = i % 11 == 0 ? 0 : next() % 256, wy = i % 13 == 0 ? 255 : next() % 256;
        std::uint8_t rows[16];
        std::memcpy(rows, &texels[0], 4);
        std::memcpy(rows + 4, &texels[1], 4);
        std::memcpy(rows + 8, &texels[2], 4);
        std::memcpy(rows + 12, &texels[3], 4);
        ASSERT_EQ(bilinear(rows, 8, wx, wy), mix(mix(texels[0], texels[1], wx), mix(texels[2], texels[3], wx), wy))
            << i;
    }
}
