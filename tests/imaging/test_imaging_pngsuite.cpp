// Every picture of PngSuite: the valid ones decode at their exact size, the corrupt ones give
// nothing.
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/imaging/Image.hpp"
#include "platform/imaging/Pixels.hpp"

using platform::imaging::Image;

namespace {

const std::string suiteDir = std::string(ROAMLET_TESTDATA_DIR) + "/pngsuite/";

std::string readFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

struct Row {
    std::string file;
    bool valid = false;
    int width = 0, height = 0;
};

std::vector<Row> expectedRows() {
    std::istringstream lines(readFile(suiteDir + "expected.tsv"));
    std::vector<Row> rows;
    std::string line;
    std::getline(lines, line);  // header
    while (std::getline(lines, line)) {
        std::istringstream fields(line);
        Row r;
        std::string expected, w, h;
        std::getline(fields, r.file, '\t');
        std::getline(fields, expected, '\t');
        std::getline(fields, w, '\t');
        std::getline(fields, h, '\t');
        r.valid = expected == "image";
        if (r.valid) r.width = std::stoi(w), r.height = std::stoi(h);
        rows.push_back(r);
    }
    return rows;
}

TEST(PngSuite, ValidFilesDecodeAtTheirSizeAndCorruptOnesGiveNothing) {
    const auto rows = expectedRows();
    ASSERT_EQ(rows.size(), 175u);
    for (const auto& row : rows) {
        SCOPED_TRACE(row.file);
        const std::string bytes = readFile(suiteDir + row.file);
        ASSERT_FALSE(bytes.empty());
        const auto image = Image::fromData(bytes);
        ASSERT_EQ(image.has_value(), row.valid);
        if (!row.valid) continue;
        EXPECT_EQ(image->width(), row.width);
        EXPECT_EQ(image->height(), row.height);
        const auto pixels = image->pixels(row.width, row.height);
        ASSERT_NE(pixels, nullptr);
        EXPECT_EQ(pixels->width, row.width);
        EXPECT_EQ(pixels->height, row.height);
    }
}

// A picture that says it is opaque gives only fully opaque pixels, at its size and reduced;
// those with an alpha channel or a transparent colour do not say so.
TEST(PngSuite, PicturesWithoutTransparencyAreOpaque) {
    int opaque = 0;
    for (const auto& row : expectedRows()) {
        if (!row.valid) continue;
        SCOPED_TRACE(row.file);
        const auto image = Image::fromData(readFile(suiteDir + row.file));
        ASSERT_TRUE(image);
        const bool transparency = row.file.substr(4, 1) == "4" || row.file.substr(4, 1) == "6" ||
                                  row.file.starts_with("tb") || row.file.starts_with("tm") ||
                                  row.file.starts_with("tp1");
        if (transparency) {
            EXPECT_FALSE(image->opaque());
            continue;
        }
        if (!image->opaque()) continue;
        ++opaque;
        for (const auto& [w, h] : {std::pair{row.width, row.height}, std::pair{7, 5}}) {
            const auto pixels = image->pixels(w, h);
            ASSERT_TRUE(pixels);
            for (int y = 0; y < pixels->height; ++y) {
                for (int x = 0; x < pixels->width; ++x) ASSERT_EQ(platform::imaging::pixelAt(*pixels, x, y) >> 24, 255u);
            }
        }
    }
    EXPECT_GT(opaque, 100);
}

// Each interlaced file of the basic set holds the same picture as its plain twin, so the
// pass-by-pass decode must give the very same pixels, at full size and reduced.
TEST(PngSuite, InterlacedFilesDecodeToTheSamePixelsAsTheirPlainTwins) {
    for (const char* name : {"0g01", "0g02", "0g04", "0g08", "0g16", "2c08", "2c16", "3p01", "3p02", "3p04",
                             "3p08", "4a08", "4a16", "6a08", "6a16"}) {
        SCOPED_TRACE(name);
        const auto plain = Image::fromData(readFile(suiteDir + "basn" + name + ".png"));
        const auto interlaced = Image::fromData(readFile(suiteDir + "basi" + name + ".png"));
        ASSERT_TRUE(plain && interlaced);
        for (int size : {32, 13}) {
            const auto a = plain->pixels(size, size), b = interlaced->pixels(size, size);
            ASSERT_TRUE(a && b);
            EXPECT_EQ(a->data, b->data) << "at " << size;
        }
    }
}

// Premultiplied ARGB: a fully transparent pixel is all zero, and no channel exceeds alpha.
TEST(PngSuite, AlphaIsPremultiplied) {
    const auto image = Image::fromData(readFile(suiteDir + "basn6a08.png"));
    ASSERT_TRUE(image);
    const auto pixels = image->pixels(32, 32);
    ASSERT_TRUE(pixels);
    bool sawTransparent = false, sawPartial = false;
    for (int y = 0; y < 32; ++y) {
        for (int x = 0; x < 32; ++x) {
            const std::uint32_t p = platform::imaging::pixelAt(*pixels, x, y);
            const std::uint32_t a = p >> 24;
            EXPECT_LE((p >> 16) & 0xff, a);
            EXPECT_LE((p >> 8) & 0xff, a);
            EXPECT_LE(p & 0xff, a);
            sawTransparent |= a == 0;
            sawPartial |= a > 0 && a < 255;
            if (a == 0) {
                EXPECT_EQ(p, 0u);
            }
        }
    }
    EXPECT_TRUE(sawTransparent && sawPartial);
}

}  // namespace
