#include <gtest/gtest.h>
#include <zlib.h>

#include <algorithm>
#include <cstring>
#include <string_view>
#include <filesystem>
#include <string>

#include "platform/foundation/Files.hpp"
#include "platform/imaging/Image.hpp"
#include "platform/imaging/Pixels.hpp"
#include "platform/toolkit/paint/PngFile.hpp"

using namespace platform::toolkit;
using platform::imaging::Image;
using platform::imaging::makePixelBuffer;
using platform::imaging::PixelBuffer;

namespace {

void put(PixelBuffer& p, int x, int y, std::uint32_t argb) {
    std::memcpy(&p.data[static_cast<std::size_t>(y) * p.stride + static_cast<std::size_t>(x) * 4], &argb, 4);
}

/// A PNG file whose header claims `width` x `height`, with sound CRCs throughout.
std::string withClaimedSize(std::string png, std::uint32_t width, std::uint32_t height) {
    for (int i = 0; i < 4; ++i) {
        png[16 + i] = static_cast<char>(width >> (24 - 8 * i));
        png[20 + i] = static_cast<char>(height >> (24 - 8 * i));
    }
    const uLong crc = crc32(crc32(0L, Z_NULL, 0), reinterpret_cast<const Bytef*>(png.data() + 12), 17);
    for (int i = 0; i < 4; ++i) png[29 + i] = static_cast<char>(crc >> (24 - 8 * i));
    return png;
}

}  // namespace

// Every premultiplied pixel survives the trip through straight alpha in the file: for each
// alpha, the channels at full strength, part strength and nothing.
TEST(PngFile, PremultipliedPixelsComeBackExactly) {
    PixelBuffer pixels = makePixelBuffer(256, 3);
    for (std::uint32_t a = 0; a < 256; ++a) {
        put(pixels, static_cast<int>(a), 0, a << 24 | a << 16 | a << 8 | a);
        put(pixels, static_cast<int>(a), 1, a << 24 | (a * 3 / 4) << 16 | (a / 3) << 8 | (a * 5 / 7));
        put(pixels, static_cast<int>(a), 2, a << 24);
    }
    const std::string png = encodePng(pixels);
    ASSERT_FALSE(png.empty());
    const auto back = decodePng(png);
    ASSERT_TRUE(back);
    EXPECT_EQ(back->width, 256);
    EXPECT_EQ(back->height, 3);
    EXPECT_EQ(back->stride, 256 * 4);
    EXPECT_EQ(back->data, pixels.data);
}

// PngSuite names its damaged files with a leading x. Every other file, of every colour type,
// depth and interlacing, reads as the same pixels the image decoder gives at its stored size.
TEST(PngFile, ReadsEverySoundPngSuiteFileAsTheImageDecoderDoes) {
    int read = 0;
    for (const auto& entry : std::filesystem::directory_iterator(ROAMLET_TESTDATA_DIR "/pngsuite")) {
        const std::string name = entry.path().filename().string();
        if (entry.path().extension() != ".png") continue;
        SCOPED_TRACE(name);
        const auto bytes = platform::foundation::readWholeFile(entry.path(), 1u << 20).bytes;
        ASSERT_TRUE(bytes);
        const auto pixels = decodePng(*bytes);
        if (name.starts_with("x")) {
            EXPECT_FALSE(pixels);
            continue;
        }
        ASSERT_TRUE(pixels);
        const auto image = Image::fromData(*bytes);
        ASSERT_TRUE(image);
        const auto decoded = image->pixels(image->width(), image->height());
        ASSERT_TRUE(decoded);
        EXPECT_EQ(pixels->width, decoded->width);
        EXPECT_EQ(pixels->height, decoded->height);
        EXPECT_EQ(pixels->data, decoded->data);
        ++read;
    }
    EXPECT_GT(read, 0) << "no PngSuite files found";
}

TEST(PngFile, RefusesWhatIsNotAWholeSoundPicture) {
    PixelBuffer pixels = makePixelBuffer(4, 4);
    put(pixels, 1, 2, 0xff336699u);
    const std::string png = encodePng(pixels);
    ASSERT_TRUE(decodePng(png));
    std::string badPixelChunk = png;
    badPixelChunk[png.find("IDAT") + 6] ^= 0x20;
    std::string badEndChunk = png;
    badEndChunk.back() ^= 0x01;
    const struct {
        const char* what;
        std::string bytes;
    } cases[] = {
        {"nothing", ""},
        {"text", "not a picture at all"},
        {"the signature alone", png.substr(0, 8)},
        {"cut inside the header", png.substr(0, 20)},
        {"cut inside the pixels", png.substr(0, png.find("IDAT") + 10)},
        {"cut before the end chunk", png.substr(0, png.size() - 12)},
        {"cut inside the end chunk", png.substr(0, png.size() - 1)},
        {"damaged pixel data", badPixelChunk},
        {"damaged end chunk", badEndChunk},
        {"wider than any side read", withClaimedSize(png, maxPngSide + 1, 1)},
        {"more pixels than read in all", withClaimedSize(png, maxPngSide, maxPngPixels / maxPngSide + 1)},
    };
    for (const auto& c : cases) EXPECT_FALSE(decodePng(c.bytes)) << c.what;
}

TEST(PngFile, WritesNothingForAMalformedBuffer) {
    const PixelBuffer sound = makePixelBuffer(3, 2);
    PixelBuffer empty = makePixelBuffer(0, 0);
    PixelBuffer narrowRows = sound;
    narrowRows.stride = 8;
    PixelBuffer shortData = sound;
    shortData.data.resize(shortData.data.size() - 1);
    EXPECT_FALSE(encodePng(sound).empty());
    for (const PixelBuffer* p : {&empty, &narrowRows, &shortData}) EXPECT_TRUE(encodePng(*p).empty());
}

// The writer at each setting, fed whole or in uneven runs of rows (as bands arrive), gives
// files that read back as the same pixels: a photograph-like picture (noise, whose rows are
// filtered) above flat drawing (whose rows are not), tall enough to take several strips.
TEST(PngFile, EverySettingAndEveryWayOfFeedingRowsReadsBackTheSamePixels) {
    PixelBuffer pixels = makePixelBuffer(301, 1500);
    std::uint32_t seed = 12345;
    for (int y = 0; y < pixels.height; ++y) {
        for (int x = 0; x < pixels.width; ++x) {
            seed = seed * 1664525u + 1013904223u;
            const std::uint32_t a = y < 700 ? 255 : (x * 255 / pixels.width);
            const std::uint32_t c = y < 700 ? (seed >> 24) : ((x / 40 + y / 30) % 2 ? a : a / 2);
            put(pixels, x, y, a << 24 | (c * a / 255) << 16 | ((c ^ 0x5a) * a / 255) << 8 | (y % 256 * a / 255));
        }
    }
    for (const PngCompression setting : {PngCompression::Fast, PngCompression::Small}) {
        for (const int run : {0, 1, 13, 700}) {
            SCOPED_TRACE(testing::Message() << "setting " << static_cast<int>(setting) << ", runs of " << run);
            std::string png;
            if (run == 0) {
                png = encodePng(pixels, setting);
            } else {
                PngWriter writer(pixels.width, pixels.height, [&png](std::string_view bytes) {
                    png += bytes;
                    return true;
                }, setting);
                for (int y = 0; y < pixels.height; y += run)
                    ASSERT_TRUE(writer.writeRows(pixels.data.data() + static_cast<std::size_t>(y) * pixels.stride, pixels.stride,
                                                 std::min(run, pixels.height - y)));
                ASSERT_TRUE(writer.finish());
            }
            const auto back = decodePng(png);
            ASSERT_TRUE(back);
            EXPECT_EQ(back->data, pixels.data);
        }
    }
    EXPECT_LE(encodePng(pixels, PngCompression::Small).size(), encodePng(pixels, PngCompression::Fast).size());

    // Straight from memory whose rows are further apart than a row, as a surface's may be.
    const std::size_t padded = static_cast<std::size_t>(pixels.stride) + 12;
    std::vector<std::uint8_t> memory(padded * static_cast<std::size_t>(pixels.height), 0xee);
    for (int y = 0; y < pixels.height; ++y)
        std::copy_n(pixels.data.data() + static_cast<std::size_t>(y) * pixels.stride, pixels.stride,
                    memory.data() + static_cast<std::size_t>(y) * padded);
    const auto back = decodePng(encodePng(memory.data(), pixels.width, pixels.height,
                                          static_cast<std::ptrdiff_t>(padded)));
    ASSERT_TRUE(back);
    EXPECT_EQ(back->data, pixels.data);
    EXPECT_TRUE(encodePng(memory.data(), pixels.width, pixels.height, pixels.stride - 4).empty());
}

TEST(PngFile, AWriterRefusesTooManyRowsTooFewAndASinkThatFails) {
    const PixelBuffer row = makePixelBuffer(5, 1);
    const auto sink = [](std::string_view) { return true; };
    PngWriter tooMany(5, 2, sink);
    EXPECT_TRUE(tooMany.writeRows(row.data.data(), row.stride, 1));
    EXPECT_TRUE(tooMany.writeRows(row.data.data(), row.stride, 1));
    EXPECT_FALSE(tooMany.writeRows(row.data.data(), row.stride, 1));
    EXPECT_FALSE(tooMany.finish());
    PngWriter tooFew(5, 3, sink);
    EXPECT_TRUE(tooFew.writeRows(row.data.data(), row.stride, 1));
    EXPECT_FALSE(tooFew.finish());
    PngWriter refused(5, 1, [](std::string_view) { return false; });
    refused.writeRows(row.data.data(), row.stride, 1);
    EXPECT_FALSE(refused.finish());
    PngWriter empty(0, 4, sink);
    EXPECT_FALSE(empty.finish());
}

TEST(PngFile, CompressionSettingsByName) {
    EXPECT_EQ(pngCompressionNamed("fast"), PngCompression::Fast);
    EXPECT_EQ(pngCompressionNamed("small"), PngCompression::Small);
    EXPECT_FALSE(pngCompressionNamed("best"));
}
