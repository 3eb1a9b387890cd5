// Images made from bytes the tests encode themselves: round trips per format, damaged and
// unknown bytes, orientation, decoding at the drawn size, what an image keeps, the cache.
#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>
#include <zlib.h>

#include "platform/foundation/Files.hpp"
#include "platform/imaging/Codec.hpp"
#include "platform/imaging/DecodeAhead.hpp"
#include "platform/imaging/Image.hpp"
#include "platform/imaging/Pixels.hpp"
#include "tests/imaging/Encode.hpp"
#include "tests/support/TempFolder.hpp"

using namespace platform::imaging;
using namespace imaging_test;

namespace {

constexpr std::uint32_t red = 0xE02010FF, blue = 0x1030D0FF;

/// True when the premultiplied pixel is within `tolerance` of the straight RGBA colour.
bool near(std::uint32_t argb, std::uint32_t rgba, int tolerance) {
    const int channels[][2] = {{static_cast<int>(argb >> 24), static_cast<int>(rgba & 0xff)},
                               {static_cast<int>((argb >> 16) & 0xff), static_cast<int>(rgba >> 24)},
                               {static_cast<int>((argb >> 8) & 0xff), static_cast<int>((rgba >> 16) & 0xff)},
                               {static_cast<int>(argb & 0xff), static_cast<int>((rgba >> 8) & 0xff)}};
    for (const auto& c : channels)
        if (std::abs(c[0] - c[1]) > tolerance) return false;
    return true;
}

struct Format {
    const char* name;
    std::function<std::string(const Rgba&)> encode;
    int tolerance;  ///< lossy formats drift a little
};

const Format formats[] = {
    {"JPEG", [](const Rgba& p) { return encodeJpeg(p); }, 12},
    {"JPEG progressive", [](const Rgba& p) { return encodeJpeg(p, 90, 0, true); }, 12},
    {"PNG", [](const Rgba& p) { return encodePng(p); }, 1},
    {"WebP lossy", [](const Rgba& p) { return encodeWebp(p, false); }, 12},
    {"WebP lossless", [](const Rgba& p) { return encodeWebp(p, true); }, 1},
    {"HEIF", [](const Rgba& p) { return encodeHeif(p); }, 16},
};

/// A 12-megapixel photo-like JPEG, made once.
const std::string& largeJpeg() {
    static const std::string bytes = twelveMegapixelJpeg();
    return bytes;
}

TEST(Formats, RoundTripAtTheirOwnSizeSmallerAndLarger) {
    const Rgba picture = halves(64, 48, red, blue);
    for (const auto& f : formats) {
        SCOPED_TRACE(f.name);
        const std::string bytes = f.encode(picture);
        if (bytes.empty()) {
            ADD_FAILURE() << "no encoder";
            continue;
        }
        const auto image = Image::fromData(bytes);
        ASSERT_TRUE(image);
        EXPECT_EQ(image->width(), 64);
        EXPECT_EQ(image->height(), 48);
        for (auto [w, h] : std::vector<std::pair<int, int>>{{64, 48}, {16, 12}, {30, 40}, {128, 96}}) {
            SCOPED_TRACE(std::to_string(w) + "x" + std::to_string(h));
            const auto pixels = image->pixels(w, h);
            ASSERT_TRUE(pixels);
            ASSERT_EQ(pixels->width, w);
            ASSERT_EQ(pixels->height, h);
            EXPECT_EQ(pixels->stride, w * 4);
            EXPECT_TRUE(near(pixelAt(*pixels, 1, h / 2), red, f.tolerance)) << std::hex << pixelAt(*pixels, 1, h / 2);
            EXPECT_TRUE(near(pixelAt(*pixels, w - 2, h / 2), blue, f.tolerance))
                << std::hex << pixelAt(*pixels, w - 2, h / 2);
        }
    }
}

TEST(Formats, TranslucencySurvivesPremultiplied) {
    const Rgba picture = halves(8, 8, 0xFF000080, 0x00000000);
    for (const auto& f : {formats[2], formats[4]}) {
        SCOPED_TRACE(f.name);
        const auto image = Image::fromData(f.encode(picture));
        ASSERT_TRUE(image);
        const auto pixels = image->pixels(8, 8);
        ASSERT_TRUE(pixels);
        EXPECT_EQ(pixelAt(*pixels, 0, 0), packArgb(0x80, 0x80, 0, 0));
        EXPECT_EQ(pixelAt(*pixels, 7, 7), 0u);
    }
}

/// The JPEG with its frame header claiming another size.
std::string withJpegSize(std::string jpeg, int width, int height) {
    const auto sof = jpeg.find("\xFF\xC0");
    jpeg[sof + 5] = static_cast<char>(height >> 8), jpeg[sof + 6] = static_cast<char>(height);
    jpeg[sof + 7] = static_cast<char>(width >> 8), jpeg[sof + 8] = static_cast<char>(width);
    return jpeg;
}

TEST(Formats, UnknownOrBrokenHeadersGiveNothing) {
    const std::string jpeg = encodeJpeg(halves(16, 16, red, blue));
    const std::string png = encodePng(halves(16, 16, red, blue));
    const std::string webp = encodeWebp(halves(16, 16, red, blue), false);
    std::string pngBadCrc = png;
    pngBadCrc[pngBadCrc.size() - 20] ^= 0x01;  // inside IDAT: its CRC no longer matches
    std::string pngNoEnd = png.substr(0, png.size() - 12);
    const struct {
        const char* name;
        std::string bytes;
    } cases[] = {
        {"empty", ""},
        {"text", "hello, world"},
        {"GIF", "GIF89a\x01\0\x01\0\0\0\0;"},
        {"JPEG signature only", "\xFF\xD8\xFF"},
        {"JPEG cut inside its header", jpeg.substr(0, 40)},
        {"JPEG of height 0", withJpegSize(jpeg, 16, 0)},
        {"PNG signature only", png.substr(0, 8)},
        {"PNG with a wrong IDAT CRC", pngBadCrc},
        {"PNG without IEND", pngNoEnd},
        {"RIFF but not WebP", "RIFF\x10\0\0\0WAVEfmt "},
        {"WebP cut inside its header", webp.substr(0, 20)},
        {"HEIF brand with no boxes", std::string("\0\0\0\x18" "ftypheic\0\0\0\0mif1heic", 24)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_FALSE(Image::fromData(c.bytes));
    }
}

// A file cut short, or damaged after its header, must never break a later drawing: either
// no image, or pixels of the size asked for, or none.
TEST(Formats, TruncatedOrDamagedFilesNeverBreakDrawing) {
    const Rgba picture = photo(96, 64);
    for (const auto& f : formats) {
        SCOPED_TRACE(f.name);
        const std::string whole = f.encode(picture);
        if (whole.empty()) continue;
        for (int percent = 5; percent < 100; percent += 5) {
            SCOPED_TRACE(percent);
            const std::size_t cut = whole.size() * static_cast<std::size_t>(percent) / 100;
            std::string damaged = whole;
            for (std::size_t i = cut; i < damaged.size(); i += 7) damaged[i] = static_cast<char>(damaged[i] ^ 0x5A);
            for (const std::string& bytes : {whole.substr(0, cut), damaged}) {
                const auto image = Image::fromData(bytes);
                if (!image) continue;
                for (auto [w, h] : std::vector<std::pair<int, int>>{{96, 64}, {20, 20}}) {
                    const auto pixels = image->pixels(w, h);
                    if (pixels) {
                        EXPECT_EQ(pixels->width, w);
                        EXPECT_EQ(pixels->height, h);
                        EXPECT_EQ(pixels->data.size(), static_cast<std::size_t>(w * h * 4));
                    }
                }
            }
        }
    }
}

// Damage to any single byte of a header is caught at creation or, at worst, when drawing.
TEST(Formats, AnyDamagedHeaderByteNeverBreaksDrawing) {
    const Rgba picture = photo(24, 16);
    for (const auto& f : formats) {
        SCOPED_TRACE(f.name);
        const std::string whole = f.encode(picture);
        if (whole.empty()) continue;
        for (std::size_t i = 0; i < std::min<std::size_t>(whole.size(), 400); ++i) {
            for (unsigned char flip : {0x01, 0x80, 0xFF}) {
                std::string damaged = whole;
                damaged[i] = static_cast<char>(damaged[i] ^ flip);
                const auto image = Image::fromData(damaged);
                if (!image) continue;
                EXPECT_GT(image->width(), 0);
                const auto pixels = image->pixels(12, 8);
                if (pixels) {
                    EXPECT_EQ(pixels->data.size(), 12u * 8u * 4u) << "byte " << i;
                }
            }
        }
    }
}

// A small file may claim a huge picture: accepted up to a sane size and drawn without
// holding it, refused beyond.
TEST(Formats, HugeClaimedSizesAreBoundedOrRefused) {
    const std::string small = encodeJpeg(solid(16, 16, red));
    const struct {
        const char* name;
        int width, height;
        bool accepted;
    } cases[] = {
        {"12000 x 12000", 12000, 12000, true},
        {"40000 wide", 40000, 100, false},
        {"20000 x 20000", 20000, 20000, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto image = Image::fromData(withJpegSize(small, c.width, c.height));
        ASSERT_EQ(image.has_value(), c.accepted);
        if (!image) continue;
        EXPECT_EQ(image->width(), c.width);
        const auto pixels = image->pixels(120, 120);
        ASSERT_TRUE(pixels);  // the rows after the data ran out come out grey
        EXPECT_EQ(pixels->width, 120);
    }
}

TEST(Formats, JpegCutShortKeepsTheRowsBeforeTheCut) {
    const std::string whole = encodeJpeg(photo(128, 128));
    const auto full = Image::fromData(whole), cut = Image::fromData(whole.substr(0, whole.size() / 2));
    ASSERT_TRUE(full && cut);
    const auto expected = full->pixels(128, 128), got = cut->pixels(128, 128);
    ASSERT_TRUE(expected && got);
    // The top rows came before the cut; the last row did not (the decoder fills it grey).
    for (int x = 0; x < 128; x += 16) {
        EXPECT_EQ(pixelAt(*got, x, 2), pixelAt(*expected, x, 2)) << x;
        EXPECT_EQ(pixelAt(*got, x, 127), packArgb(255, 128, 128, 128)) << x;
    }
}

// Large interlaced PNGs are gathered at a reduced size; they must still match their plain twin.
TEST(Png, LargeInterlacedPictureMatchesItsPlainTwin) {
    const Rgba picture = photo(1600, 1200);
    const auto plain = Image::fromData(encodePng(picture)), interlaced = Image::fromData(encodePng(picture, true));
    ASSERT_TRUE(plain && interlaced);
    const auto a = plain->pixels(1092, 819), b = interlaced->pixels(1092, 819);
    ASSERT_TRUE(a && b);
    ASSERT_EQ(b->width, 1092);
    int worst = 0;
    double total = 0;
    for (int y = 0; y < 819; ++y) {
        for (int x = 0; x < 1092; ++x) {
            const std::uint32_t p = pixelAt(*a, x, y), q = pixelAt(*b, x, y);
            for (int shift : {0, 8, 16, 24}) {
                const int d = std::abs(static_cast<int>((p >> shift) & 0xff) - static_cast<int>((q >> shift) & 0xff));
                worst = std::max(worst, d);
                total += d;
            }
        }
    }
    // Only fine detail softens; the picture is the same.
    EXPECT_LE(worst, 24);
    EXPECT_LE(total / (1092.0 * 819 * 4), 4.0);
}

/// One PNG chunk: length, type, data and CRC.
std::string pngChunk(std::string_view type, std::string_view data) {
    auto bigEndian = [](std::uint32_t v) {
        return std::string{static_cast<char>(v >> 24), static_cast<char>(v >> 16), static_cast<char>(v >> 8),
                           static_cast<char>(v)};
    };
    std::string typeAndData = std::string(type) + std::string(data);
    const auto crc = crc32(0L, reinterpret_cast<const Bytef*>(typeAndData.data()), static_cast<uInt>(typeAndData.size()));
    return bigEndian(static_cast<std::uint32_t>(data.size())) + typeAndData + bigEndian(static_cast<std::uint32_t>(crc));
}

/// `png` with `before` inserted after its header chunk and `after` before its end chunk.
std::string withChunks(const std::string& png, const std::string& before, const std::string& after) {
    constexpr std::size_t headerEnd = 8 + 12 + 13, endChunk = 12;
    return png.substr(0, headerEnd) + before + png.substr(headerEnd, png.size() - headerEnd - endChunk) + after +
           png.substr(png.size() - endChunk);
}

/// zlib data of `size` zero bytes, made a piece at a time.
std::string deflatedZeros(std::size_t size) {
    z_stream stream{};
    deflateInit(&stream, Z_BEST_SPEED);
    const std::string zeros(std::size_t{1} << 16, '\0');
    std::string out;
    char buffer[1 << 16];
    for (std::size_t left = size;;) {
        const std::size_t piece = std::min(left, zeros.size());
        left -= piece;
        stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(zeros.data()));
        stream.avail_in = static_cast<uInt>(piece);
        const int flush = left == 0 ? Z_FINISH : Z_NO_FLUSH;
        int status = Z_OK;
        do {
            stream.next_out = reinterpret_cast<Bytef*>(buffer);
            stream.avail_out = sizeof buffer;
            status = deflate(&stream, flush);
            out.append(buffer, sizeof buffer - stream.avail_out);
        } while (stream.avail_out == 0);
        if (flush == Z_FINISH && status == Z_STREAM_END) break;
    }
    deflateEnd(&stream);
    return out;
}

// A PNG is judged by its pixels: text chunks, however many, and whatever their compressed text
// would inflate to, neither make it no image nor cost the memory they could.
TEST(Png, TextChunksDoNotDecideWhetherItIsAPicture) {
    const std::string png = encodePng(halves(8, 4, red, blue));
    std::string text, compressed, international, unknown, fewer;
    for (int i = 0; i < 2'000; ++i) fewer += pngChunk("tEXt", "Author" + std::string(1, '\0') + "someone");
    for (int i = 0; i < 10'000; ++i) {
        text += pngChunk("tEXt", "Comment" + std::string(1, '\0') + "note " + std::to_string(i));
        compressed += pngChunk("zTXt", "Comment" + std::string(2, '\0') + deflatedZeros(64));
        international += pngChunk("iTXt", "Title" + std::string(5, '\0') + "Titre");
        unknown += pngChunk("prVt", "private " + std::to_string(i));
    }
    const std::string bomb = pngChunk("zTXt", "Raw profile" + std::string(2, '\0') + deflatedZeros(std::size_t{100} << 20));
    const struct {
        const char* name;
        std::string bytes;
    } cases[] = {
        {"2,000 text chunks before the pixels", withChunks(png, fewer, "")},
        {"10,000 text chunks on both sides", withChunks(png, text, text)},
        {"10,000 compressed text chunks", withChunks(png, compressed, "")},
        {"10,000 international text chunks", withChunks(png, international, international)},
        {"10,000 chunks of a private kind", withChunks(png, unknown, unknown)},
        {"compressed texts of 100 MB each", withChunks(png, bomb, bomb)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto image = Image::fromData(c.bytes);
        EXPECT_TRUE(image) << "no image";
        if (!image) continue;
        EXPECT_EQ(image->width(), 8);
        const auto pixels = image->pixels(8, 4);
        EXPECT_TRUE(pixels) << "no pixels";
        if (!pixels) continue;
        EXPECT_TRUE(near(pixelAt(*pixels, 0, 0), red, 1));
        EXPECT_TRUE(near(pixelAt(*pixels, 7, 3), blue, 1));
    }
}

TEST(Jpeg, HonoursTheExifOrientation) {
    // Stored 32 x 16: left half red, right half blue.
    const Rgba stored = halves(32, 16, red, blue);
    const struct {
        int orientation;
        std::uint32_t topLeft, bottomRight;
    } cases[] = {
        {0, red, blue},   // no EXIF block
        {1, red, blue}, {2, blue, red}, {3, blue, red}, {4, red, blue},
        {5, red, blue}, {6, red, blue}, {7, blue, red}, {8, blue, red},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.orientation);
        const auto image = Image::fromData(encodeJpeg(stored, 95, c.orientation));
        ASSERT_TRUE(image);
        const bool turned = c.orientation >= 5;
        EXPECT_EQ(image->width(), turned ? 16 : 32);
        EXPECT_EQ(image->height(), turned ? 32 : 16);
        const auto pixels = image->pixels(image->width(), image->height());
        ASSERT_TRUE(pixels);
        EXPECT_TRUE(near(pixelAt(*pixels, 1, 1), c.topLeft, 12));
        EXPECT_TRUE(near(pixelAt(*pixels, pixels->width - 2, pixels->height - 2), c.bottomRight, 12));
    }
}

// Too large to decode whole in a widget process: drawn from its thumbnail, or not at all.
TEST(Heif, PictureTooLargeToDecodeWholeIsDrawnFromItsThumbnail) {
    const Rgba picture = halves(1500, 1000, red, blue);
    ASSERT_GT(1500LL * 1000, maxHeifWholeDecodePixels);
    const struct {
        const char* name;
        int thumbnailSide;
        bool drawn;
    } cases[] = {{"with a thumbnail", 240, true}, {"without one", 0, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string bytes = encodeHeif(picture, c.thumbnailSide);
        if (bytes.empty()) GTEST_SKIP() << "no HEVC encoder";
        const auto image = Image::fromData(bytes);
        ASSERT_TRUE(image);
        EXPECT_EQ(image->width(), 1500);
        EXPECT_EQ(image->height(), 1000);
        const auto pixels = image->pixels(400, 300);
        ASSERT_EQ(pixels != nullptr, c.drawn);
        if (!pixels) continue;
        EXPECT_EQ(pixels->width, 400);
        EXPECT_TRUE(near(pixelAt(*pixels, 10, 150), red, 16));
        EXPECT_TRUE(near(pixelAt(*pixels, 390, 150), blue, 16));
    }
}

TEST(Jpeg, GreyAndCmykPicturesDecodeToTheirColour) {
    const struct {
        const char* name;
        std::vector<std::uint8_t> samples;
        std::uint32_t expected;  // 0xRRGGBBAA
    } cases[] = {
        {"grey", {0x60}, 0x606060FF},
        {"CMYK red", {255, 0, 0, 255}, 0xFF0000FF},       // inverted: no cyan, full magenta and yellow
        {"CMYK half black", {255, 255, 255, 128}, 0x808080FF},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto image = Image::fromData(encodeJpegSamples(16, 16, c.samples));
        ASSERT_TRUE(image);
        const auto pixels = image->pixels(8, 8);
        ASSERT_TRUE(pixels);
        EXPECT_TRUE(near(pixelAt(*pixels, 4, 4), c.expected, 4)) << std::hex << pixelAt(*pixels, 4, 4);
    }
}


TEST(Jpeg, LargePictureIsDecodedWithTheSmallestDctScaleThatCoversTheRequest) {
    const std::string& bytes = largeJpeg();
    const auto info = jpegCodec().inspect(bytes);
    ASSERT_TRUE(info);
    ASSERT_EQ(info->storedWidth, 4000);
    const struct {
        int width, height;
        int scaleNum;
    } cases[] = {
        {480, 360, 1},    // 500 x 375 covers it
        {480, 480, 2},    // 375 rows would not: 1000 x 750
        {1092, 819, 3},   // the largest drawn size: 1500 x 1125
        {4000, 3000, 8},  // whole
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.width) + "x" + std::to_string(c.height));
        DecodeStats stats;
        const auto pixels = jpegCodec().decode(bytes, *info, c.width, c.height, &stats, nullptr);
        ASSERT_TRUE(pixels);
        EXPECT_EQ(stats.scaleNum, c.scaleNum);
        EXPECT_EQ(stats.scaleDenom, 8);
        EXPECT_EQ(stats.libraryWidth, (4000 * c.scaleNum + 7) / 8);
        EXPECT_EQ(pixels->width, c.width);
        EXPECT_EQ(pixels->height, c.height);
    }
}


// Formats that must be decoded whole get no pixels past the decode budget, safely.
TEST(Formats, PicturesThatMustBeDecodedWholePastTheBudgetHaveNoPixels) {
    const struct {
        const char* name;
        std::function<std::string()> bytes;
        bool drawn;
    } cases[] = {
        {"progressive JPEG, 2 MP", [] { return encodeJpeg(photo(1600, 1200), 90, 0, true); }, true},
        {"progressive JPEG, 12 MP", [] { return toProgressive(largeJpeg()); }, false},
        {"lossless WebP, 2 MP", [] { return encodeWebp(halves(1600, 1200, red, blue), true); }, true},
        {"lossless WebP, 4 MP", [] { return encodeWebp(halves(2000, 2000, red, blue), true); }, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto image = Image::fromData(c.bytes());
        ASSERT_TRUE(image);
        EXPECT_EQ(image->pixels(480, 480) != nullptr, c.drawn);
    }
}

TEST(Image, KeepsWhicheverIsSmallerOfItsBytesAndItsLargestDrawnPixels) {
    // 12 megapixels: at most 1092 x 819 pixels (3.6 MB) are ever drawn, fewer bytes than the file.
    const auto photo = Image::fromData(largeJpeg());
    ASSERT_TRUE(photo);
    EXPECT_EQ(photo->retainedBytes(), largeJpeg().size());  // nothing decoded yet
    const std::size_t largest = 1092u * 819u * 4u;
    ASSERT_LT(largest, largeJpeg().size());
    ASSERT_TRUE(photo->pixels(1092, 819));
    EXPECT_EQ(photo->retainedBytes(), largest);
    ASSERT_TRUE(photo->pixels(480, 360));
    EXPECT_EQ(photo->retainedBytes(), largest + 480u * 360u * 4u);

    // A small flag keeps its bytes, plus the last size drawn.
    const std::string flagBytes = encodePng(halves(120, 80, red, blue));
    const auto flag = Image::fromData(flagBytes);
    ASSERT_TRUE(flag);
    ASSERT_TRUE(flag->pixels(60, 40));
    EXPECT_EQ(flag->retainedBytes(), flagBytes.size() + 60u * 40u * 4u);
}

TEST(Image, RepeatedDrawsAtOneSizeDecodeOnceAcrossThreads) {
    const std::string bytes = encodeJpeg(halves(300, 200, red, blue));
    const auto image = Image::fromData(bytes);
    ASSERT_TRUE(image);
    // Two sizes asked at once from several threads (two drawings of one photo): each size is
    // decoded once, side by side with the other, and gives what a decode of its own gives.
    const std::pair<int, int> sizes[] = {{90, 60}, {45, 30}};
    std::vector<std::shared_ptr<const PixelBuffer>> got(8);
    std::vector<std::thread> threads;
    for (std::size_t i = 0; i < got.size(); ++i)
        threads.emplace_back([&, i] { got[i] = image->pixels(sizes[i % 2].first, sizes[i % 2].second); });
    for (auto& t : threads) t.join();
    for (std::size_t i = 0; i < got.size(); ++i) {
        ASSERT_TRUE(got[i]);
        EXPECT_EQ(got[i], got[i % 2]);
        const auto alone = Image::fromData(bytes)->pixels(sizes[i % 2].first, sizes[i % 2].second);
        EXPECT_EQ(got[i]->data, alone->data);
    }
    EXPECT_NE(got[0], got[1]);
    const Image copy = *image;  // copies share the picture and its cache
    EXPECT_EQ(copy.pixels(90, 60), got[0]);
}

TEST(DecodeAhead, EachPictureGetsThePixelsItsOwnDecodeGives) {
    const std::string bytes[] = {
        encodeJpeg(photo(640, 480), 85, 6),  // turned
        encodeJpeg(photo(600, 400)),
        encodePng(halves(300, 200, red, blue)),
        encodeWebp(photo(320, 240), false),
    };
    const std::pair<int, int> sizes[] = {{120, 160}, {300, 200}, {75, 50}, {160, 120}};
    // Budgets: all at once; one at a time (each alone exceeds it).
    for (const std::size_t budget : {decodeAheadBudget, std::size_t{1}}) {
        SCOPED_TRACE(budget);
        std::vector<PixelRequest> requests;
        for (std::size_t i = 0; i < std::size(bytes); ++i) {
            const auto image = Image::fromData(bytes[i]);
            ASSERT_TRUE(image);
            requests.push_back({*image, sizes[i].first, sizes[i].second});
        }
        requests.push_back({requests[1].image, 30, 20});  // a repeat: its first size counts
        requests.push_back({Image(), 10, 10});
        requests.push_back({requests[2].image, maxPixelRequestSide + 1, 10});
        decodeAhead(requests, budget);
        for (std::size_t i = 0; i < std::size(bytes); ++i) {
            SCOPED_TRACE(i);
            const auto [w, h] = sizes[i];
            ASSERT_TRUE(requests[i].image.hasPixels(w, h));
            const auto ahead = requests[i].image.pixels(w, h);
            const auto alone = Image::fromData(bytes[i])->pixels(w, h);
            ASSERT_TRUE(ahead && alone);
            EXPECT_EQ(ahead->width, w);
            EXPECT_EQ(ahead->height, h);
            EXPECT_EQ(ahead->data, alone->data);
        }
        EXPECT_FALSE(requests[1].image.hasPixels(30, 20));
    }
}

TEST(Image, PixelsStillHeldByADrawingAreFoundAgainAfterAnotherSize) {
    // Drawings painted at once ask one picture for several sizes: what one of them still
    // holds is handed out again rather than decoded again.
    const auto image = Image::fromData(encodeJpeg(photo(600, 400)));
    ASSERT_TRUE(image);
    auto held = image->pixels(300, 200);
    ASSERT_TRUE(held);
    EXPECT_NE(image->pixels(150, 100), held);
    EXPECT_TRUE(image->hasPixels(300, 200));
    EXPECT_EQ(image->pixels(300, 200), held);

    // Decoded ahead: the pixels handed back are those the drawing finds, whatever came between.
    const auto other = Image::fromData(encodeJpeg(photo(640, 480)));
    ASSERT_TRUE(other);
    const auto ahead = decodeAhead({{*image, 90, 60}, {*other, 64, 48}});
    ASSERT_EQ(ahead.size(), 2u);
    ASSERT_TRUE(ahead[0] && ahead[1]);
    image->pixels(30, 20);
    other->pixels(32, 24);
    EXPECT_EQ(image->pixels(90, 60), ahead[0]);
    EXPECT_EQ(other->pixels(64, 48), ahead[1]);

    // Let go by everyone: decoded again when asked.
    held.reset();
    image->pixels(150, 100);
    EXPECT_FALSE(image->hasPixels(300, 200));
}

/// An image kept as base64 text in a buffer of its own.
std::optional<Image> fromText(std::string_view bytes) {
    const std::string text = toBase64(bytes);
    auto buffer = platform::foundation::ByteBuffer::unwritten(text.size());
    std::copy(text.begin(), text.end(), buffer.mutableData());
    const auto shared = std::make_shared<const platform::foundation::ByteBuffer>(std::move(buffer));
    return Image::fromBase64(platform::foundation::SharedSpan(shared, shared->view()), bytes.size());
}

/// `jpeg` with comment segments of `filler` bytes in all put before its first segment and
/// `trailer` bytes after its end (which decoders ignore).
std::string paddedJpeg(const std::string& jpeg, std::size_t filler, std::size_t trailer) {
    std::string out = jpeg.substr(0, 2);
    while (filler > 0) {
        const std::size_t body = std::min<std::size_t>(filler, 65533);
        out += "\xFF\xFE";
        out.push_back(static_cast<char>((body + 2) >> 8));
        out.push_back(static_cast<char>((body + 2) & 0xFF));
        out.append(body, 'c');
        filler -= body;
    }
    return out + jpeg.substr(2) + std::string(trailer, 't');
}

// Kept as text, an image is checked from its header alone where it can be, and decodes again
// for each request: every outcome is that of the same bytes given whole.
TEST(Image, KeptAsTextGivesWhatItsBytesGive) {
    const std::string jpeg = encodeJpeg(photo(96, 64));
    const std::string turned = encodeJpeg(photo(96, 64), 90, 6);
    std::string garbageBetweenSegments = paddedJpeg(jpeg, 10, 0);
    garbageBetweenSegments.insert(garbageBetweenSegments.begin() + 16, 'x');
    struct Case {
        const char* name;
        std::string bytes;
    };
    const Case cases[] = {
        {"JPEG", jpeg},
        {"turned JPEG", turned},
        {"progressive JPEG", encodeJpeg(photo(96, 64), 90, 0, true)},
        {"JPEG whose header reaches past the first bytes looked at", paddedJpeg(turned, 300'000, 1'000'000)},
        {"JPEG with a stray byte between segments", garbageBetweenSegments},
        {"JPEG cut short after its header", paddedJpeg(jpeg, 0, 0).substr(0, jpeg.size() / 2)},
        {"JPEG cut inside its header", paddedJpeg(jpeg, 100'000, 0).substr(0, 90'000)},
        {"JPEG whose frame is damaged", [&] {
             std::string b = paddedJpeg(jpeg, 70'000, 200'000);
             const std::size_t frame = b.find("\xFF\xC0");
             b[frame + 5] = 0;  // no rows
             b[frame + 6] = 0;
             return b;
         }()},
        {"PNG", encodePng(photo(96, 64))},
        {"lossless WebP", encodeWebp(photo(96, 64), true)},
        {"not a picture", std::string(200'000, 'q')},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto whole = Image::fromData(c.bytes);
        const auto text = fromText(c.bytes);
        ASSERT_EQ(text.has_value(), whole.has_value());
        if (!whole) continue;
        EXPECT_EQ(text->width(), whole->width());
        EXPECT_EQ(text->height(), whole->height());
        // A photograph read from its text holds 64 KiB of its bytes at a time while it decodes.
        const std::size_t streamed =
            c.bytes.starts_with("\xFF\xD8") && c.bytes.size() > (64u << 10) ? c.bytes.size() - (64u << 10) : 0;
        EXPECT_EQ(text->decodeBytes(40, 30) + streamed, whole->decodeBytes(40, 30));
        // Only photographs keep their text; other pictures keep their bytes for a painter.
        if (!c.bytes.starts_with("\xFF\xD8")) {
            EXPECT_EQ(text->encodedBytes(), whole->encodedBytes());
        }
        for (int round = 0; round < 2; ++round) {
            for (auto [w, h] : std::vector<std::pair<int, int>>{{96, 64}, {40, 30}}) {
                const auto a = text->pixels(w, h), b = whole->pixels(w, h);
                ASSERT_EQ(a != nullptr, b != nullptr);
                if (a) {
                    EXPECT_EQ(a->data, b->data);
                }
                text->releasePixels();
            }
        }
    }
}

/// Bytes handed out `part` at a time.
class Parts final : public ByteSource {
public:
    Parts(std::string_view bytes, std::size_t part) : bytes_(bytes), part_(part) {}
    std::string_view next() override {
        const std::string_view out = bytes_.substr(at_, part_);
        at_ += out.size();
        return out;
    }

private:
    std::string_view bytes_;
    std::size_t part_;
    std::size_t at_ = 0;
};

// Pulled a part at a time, however small, a JPEG gives the pixels of its whole bytes: segments
// skipped across parts, a progressive picture, a file cut short (its rows up to the cut).
TEST(Jpeg, DecodedFromPartsGivesThePixelsOfItsWholeBytes) {
    const std::string jpeg = encodeJpeg(photo(160, 120), 90, 6);
    const std::string cases[] = {
        jpeg,
        paddedJpeg(jpeg, 140'000, 1'000),
        encodeJpeg(photo(160, 120), 90, 0, true),
        jpeg.substr(0, jpeg.size() * 2 / 3),
        toProgressive(jpeg).substr(0, jpeg.size() / 2),
    };
    for (std::size_t c = 0; c < std::size(cases); ++c) {
        const std::string& bytes = cases[c];
        const auto info = jpegCodec().inspect(bytes);
        ASSERT_TRUE(info) << c;
        for (auto [w, h] : std::vector<std::pair<int, int>>{{120, 160}, {30, 40}}) {
            DecodeStats wholeStats, partStats;
            const auto whole = jpegCodec().decode(bytes, *info, w, h, &wholeStats, nullptr);
            ASSERT_TRUE(whole) << c;
            for (std::size_t part : {std::size_t{1}, std::size_t{7}, std::size_t{4096}, std::size_t{1} << 20}) {
                Parts parts(bytes, part);
                const auto pulled = jpegCodec().decodeFrom(parts, *info, w, h, &partStats, nullptr);
                ASSERT_TRUE(pulled) << c << " in parts of " << part;
                EXPECT_EQ(pulled->data, whole->data) << c << " in parts of " << part;
                EXPECT_EQ(partStats.scaleNum, wholeStats.scaleNum);
            }
        }
        // Bytes whose header no longer agrees with what was inspected give nothing.
        ImageInfo other = *info;
        other.storedWidth += 1;
        Parts parts(bytes, 4096);
        EXPECT_FALSE(jpegCodec().decodeFrom(parts, other, 40, 30, nullptr, nullptr)) << c;
    }
}

/// A file holding the base64 text of `bytes`, mapped, and an image made from it.
struct MappedText {
    test_support::TempFolder folder;
    std::filesystem::path path;
    std::optional<Image> image;

    explicit MappedText(std::string_view bytes) : path(folder.path() / "text") {
        const std::string text = toBase64(bytes);
        folder.write("text", text);
        auto map = platform::foundation::mapWholeFile(path, text.size());
        if (!map.bytes || !map.bytes->mapsFile()) return;
        const auto shared = std::make_shared<const platform::foundation::ByteBuffer>(std::move(*map.bytes));
        image = Image::fromBase64(platform::foundation::SharedSpan(shared, shared->view()), bytes.size());
    }
    /// Another process writes `characters` over the text at `at`.
    void overwrite(std::size_t at, std::string_view characters) const {
        std::fstream file(path, std::ios::in | std::ios::out | std::ios::binary);
        file.seekp(static_cast<std::streamoff>(at));
        file.write(characters.data(), static_cast<std::streamsize>(characters.size()));
    }
};

// A photo kept as a file's text is read as it decodes, a part at a time: its pixels are those
// of its bytes. A text that turns out damaged, wherever the damage lies (past the end of the
// picture too), gives no pixels, as it did when the text was decoded whole first.
TEST(Image, APhotoKeptAsAFilesTextDecodesAsItIsReadAndNotAtAllWhenDamaged) {
    // Several parts of text, and bytes after the picture's end that the decoder never reads.
    const std::string bytes = paddedJpeg(encodeJpeg(photo(800, 600), 95), 0, 50'000);
    const auto whole = Image::fromData(bytes);
    ASSERT_TRUE(whole);
    const std::size_t textSize = toBase64(bytes).size();
    const auto pixelsOf = [](const Image& image) { return image.pixels(400, 300); };
    {
        MappedText sound(bytes);
        ASSERT_TRUE(sound.image);
        const auto a = pixelsOf(*sound.image), b = pixelsOf(*whole);
        ASSERT_TRUE(a && b);
        EXPECT_EQ(a->data, b->data);
    }
    struct Damage {
        const char* name;
        std::function<void(const MappedText&)> apply;
    };
    const Damage damages[] = {
        {"cut short", [](const MappedText& t) { std::filesystem::resize_file(t.path, 100'000); }},
        {"a foreign character past the picture's end",
         [&](const MappedText& t) { t.overwrite(textSize - 100, "-"); }},
        {"a foreign character in the picture", [](const MappedText& t) { t.overwrite(200'000, "\n"); }},
        {"fewer bytes than it stood for", [&](const MappedText& t) { t.overwrite(textSize - 8, "QQ======"); }},
        {"no longer a JPEG", [](const MappedText& t) { t.overwrite(0, "iVBORw0KGgo="); }},
    };
    for (const Damage& d : damages) {
        SCOPED_TRACE(d.name);
        MappedText text(bytes);
        ASSERT_TRUE(text.image);
        d.apply(text);
        EXPECT_EQ(pixelsOf(*text.image), nullptr);
    }
}

TEST(Image, EmptyImageAndUnusableSizesGiveNoPixels) {
    const Image empty;
    EXPECT_TRUE(empty.empty());
    EXPECT_EQ(empty.width(), 0);
    EXPECT_EQ(empty.height(), 0);
    EXPECT_EQ(empty.pixels(10, 10), nullptr);
    EXPECT_EQ(empty.retainedBytes(), 0u);

    const auto image = Image::fromData(encodePng(solid(4, 4, red)));
    ASSERT_TRUE(image);
    for (auto [w, h] : std::vector<std::pair<int, int>>{{0, 4}, {4, 0}, {-1, 4}, {maxPixelRequestSide + 1, 4}, {4, 1 << 30}})
        EXPECT_EQ(image->pixels(w, h), nullptr) << w << "x" << h;
}

}  // namespace
