// Vector output: the pictures it embeds, as files of their own and as what they draw.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "platform/foundation/Base64.hpp"
#include "platform/toolkit/paint/CairoCanvas.hpp"
#include "platform/toolkit/paint/PngFile.hpp"
#include "tests/toolkit/paint/Fixtures.hpp"
#include "tests/toolkit/paint/JpegFixture.hpp"

using namespace platform::toolkit;
using platform::imaging::Image;
using platform::imaging::PixelBuffer;

namespace {

struct Embedded {
    int width = 0, height = 0;  // as the document gives them
    PixelBuffer pixels;          // as the PNG file holds them
};

// Every picture embedded in a document, decoded; a picture that does not decode fails the test.
std::vector<Embedded> embeddedPictures(const std::string& svg) {
    std::vector<Embedded> out;
    const auto attribute = [&svg](std::size_t from, const std::string& name) {
        const std::size_t at = svg.find(" " + name + "=\"", from);
        return at == std::string::npos ? 0 : std::stoi(svg.substr(at + name.size() + 3));
    };
    const std::string prefix = "data:image/png;base64,";
    for (std::size_t at = svg.find("<image"); at != std::string::npos; at = svg.find("<image", at + 1)) {
        Embedded e;
        e.width = attribute(at, "width");
        e.height = attribute(at, "height");
        const std::size_t data = svg.find(prefix, at);
        EXPECT_NE(data, std::string::npos);
        if (data == std::string::npos) break;
        const std::size_t begin = data + prefix.size(), end = svg.find('"', begin);
        const auto bytes = platform::foundation::decodeBase64(std::string_view(svg).substr(begin, end - begin));
        EXPECT_TRUE(bytes.has_value());
        if (!bytes) break;
        auto pixels = decodePng(*bytes);
        EXPECT_TRUE(pixels.has_value());
        if (!pixels) break;
        e.pixels = std::move(*pixels);
        out.push_back(std::move(e));
    }
    return out;
}

std::uint32_t at(const PixelBuffer& p, int x, int y) {
    std::uint32_t v;
    std::memcpy(&v, &p.data[static_cast<std::size_t>(y) * p.stride + static_cast<std::size_t>(x) * 4], 4);
    return v;
}

std::size_t count(const std::string& text, const std::string& what) {
    std::size_t n = 0;
    for (std::size_t i = text.find(what); i != std::string::npos; i = text.find(what, i + 1)) ++n;
    return n;
}

CanvasOptions atScale(int scale) {
    CanvasOptions o;
    o.scale = scale;
    return o;
}

}  // namespace

TEST(SvgOutput, APictureDrawnTwiceIsEmbeddedOnceWithItsExactPixels) {
    auto photo = Image::fromData(paint_fixtures::photoJpeg(300, 200));
    ASSERT_TRUE(photo.has_value());
    DisplayList list;
    list.size = {200, 100};
    list.commands.push_back(DrawImage{{0, 0, 90, 60}, *photo});
    list.commands.push_back(DrawImage{{100, 20, 90, 60}, *photo});
    auto svg = defaultCanvas().renderSvg(list, atScale(2));
    ASSERT_EQ(svg.status, RenderStatus::Rendered) << svg.message;
    const auto pictures = embeddedPictures(svg.bytes);
    ASSERT_EQ(pictures.size(), 1u);
    EXPECT_EQ(count(svg.bytes, "xlink:href=\"#image"), 2u);  // drawn twice from the one picture
    // The file holds the very pixels the raster painter draws from, at the drawn size.
    const auto drawn = photo->pixels(180, 120);
    ASSERT_TRUE(drawn);
    const PixelBuffer& got = pictures[0].pixels;
    ASSERT_EQ(got.width, 180);
    ASSERT_EQ(got.height, 120);
    EXPECT_EQ(pictures[0].width, 180);
    int differing = 0;
    for (int y = 0; y < got.height; ++y)
        for (int x = 0; x < got.width; ++x) differing += at(got, x, y) != at(*drawn, x, y);
    EXPECT_EQ(differing, 0);
}

TEST(SvgOutput, AShadowIsOneSmallPictureOfItsColourWithNoMask) {
    // A card with a wide, coloured, half-transparent shadow: what the raster painter lets
    // through its mask, as one picture at a fraction of the device's resolution.
    DisplayList list;
    list.size = {160, 160};
    BeginGroup group;
    group.clip = std::pair{Rect{40, 40, 80, 80}, ShapeGeometry::roundedRectangle(12, CornerStyle::Continuous)};
    group.shadow = Shadow{Color::rgb(0.2, 0.4, 0.6, 0.5), 12, 0, 6};
    list.commands.push_back(group);
    list.commands.push_back(FillShape{{0, 0, 160, 160}, ShapeGeometry::rectangle(), Color::white()});
    list.commands.push_back(EndGroup{});
    auto svg = defaultCanvas().renderSvg(list, atScale(3));
    ASSERT_EQ(svg.status, RenderStatus::Rendered) << svg.message;
    EXPECT_EQ(svg.bytes.find("<mask"), std::string::npos);
    const auto pictures = embeddedPictures(svg.bytes);
    ASSERT_EQ(pictures.size(), 1u);
    const PixelBuffer& shadow = pictures[0].pixels;
    // Blurred by 36 device pixels, it is kept at one pixel for every twelve and enlarged.
    EXPECT_LT(shadow.width, 60);
    EXPECT_NE(svg.bytes.find("matrix(12,0,0,12,"), std::string::npos);
    int strongest = 0;
    for (int y = 0; y < shadow.height; ++y) {
        for (int x = 0; x < shadow.width; ++x) {
            const std::uint32_t v = at(shadow, x, y);
            const int a = static_cast<int>(v >> 24);
            strongest = std::max(strongest, a);
            if (a < 64) continue;  // too faint for its colour to be exact
            SCOPED_TRACE(std::to_string(x) + "," + std::to_string(y));
            // Premultiplied: the colour over the alpha is the tint's.
            EXPECT_NEAR(((v >> 16) & 0xff) * 255.0 / a, 51, 3);
            EXPECT_NEAR(((v >> 8) & 0xff) * 255.0 / a, 102, 3);
            EXPECT_NEAR((v & 0xff) * 255.0 / a, 153, 3);
        }
    }
    // Under the card's middle the coverage is whole: the tint's own alpha.
    EXPECT_NEAR(strongest, 128, 2);
}

TEST(SvgOutput, TurnedPhotosAndShadowsTravelAsPictures) {
    auto card = defaultCanvas().renderSvg(paint_fixtures::rotatedPhotoCard(), atScale(2));
    ASSERT_EQ(card.status, RenderStatus::Rendered) << card.message;
    const auto pictures = embeddedPictures(card.bytes);
    ASSERT_EQ(pictures.size(), 2u);  // the shadow, then the turned photo
    EXPECT_EQ(card.bytes.find("<mask"), std::string::npos);
    // The turned photo covers what its card's clip shows (the card turned: about 218 pixels
    // wide), not the sides it overflows by (the photo turned: about 311).
    const PixelBuffer& photo = pictures[1].pixels;
    EXPECT_GT(photo.width, 200);
    EXPECT_LT(photo.width, 240);
    EXPECT_EQ(at(photo, photo.width / 2, photo.height / 2) >> 24, 255u);
}

TEST(SvgOutput, StreamsTheDocumentToItsSinkAndFailsWhenTheSinkRefuses) {
    std::string streamed;
    std::size_t parts = 0;
    const auto card = defaultCanvas().renderSvg(paint_fixtures::rotatedPhotoCard(), atScale(2), [&](std::string_view part) {
        streamed += part;
        ++parts;
        return true;
    });
    ASSERT_EQ(card.status, RenderStatus::Rendered) << card.message;
    EXPECT_TRUE(card.bytes.empty()) << "the bytes went to the sink alone";
    EXPECT_EQ(streamed.rfind("<?xml", 0), 0u);
    EXPECT_NE(streamed.find("</svg>"), std::string::npos);
    EXPECT_EQ(embeddedPictures(streamed).size(), 2u);
    EXPECT_GT(parts, 1u);

    const auto refused =
        defaultCanvas().renderSvg(paint_fixtures::rotatedPhotoCard(), atScale(2), [](std::string_view) { return false; });
    EXPECT_NE(refused.status, RenderStatus::Rendered);
    EXPECT_EQ(refused.message, "cannot write the SVG file");
}
