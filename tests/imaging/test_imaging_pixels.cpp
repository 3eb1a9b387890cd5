// Scaling and turning premultiplied pixels, and reading the EXIF orientation.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "platform/imaging/Exif.hpp"
#include "platform/imaging/Pixels.hpp"

using namespace platform::imaging;

namespace {

// Words are ARGB pixels in row order, copied as one block, so this relies on rows lying end to end
// without padding. The length comes from the words, not from the buffer, so a caller must pass no
// more than width * height of them.
PixelBuffer fromWords(int width, int height, const std::vector<std::uint32_t>& words) {
    PixelBuffer b = makePixelBuffer(width, height);
    std::memcpy(b.data.data(), words.data(), words.size() * 4);
    return b;
}

// At alpha 255 premultiplied and plain values coincide, so expected levels can be worked out as
// ordinary averages.
std::uint32_t grey(std::uint32_t v) { return packArgb(255, v, v, v); }

TEST(AxisWeights, EveryDestinationTakesWholeWeightFromInsideTheSource) {
    // The pairs cover equal sizes, whole and fractional ratios in both directions, and a single
    // pixel on either side.
    const std::pair<int, int> cases[] = {{1, 1}, {7, 7}, {10, 3}, {3, 2}, {4000, 1092}, {1092, 4000}, {2, 9}, {1, 5}, {5, 1}};
    for (auto [source, destination] : cases) {
        SCOPED_TRACE(std::to_string(source) + " -> " + std::to_string(destination));
        AxisWeights w(source, destination);
        ASSERT_EQ(w.destination(), destination);
        for (int d = 0; d < destination; ++d) {
            // Fatal, because a range reaching outside 0..source names pixels that do not exist,
            // and the sum below would then mean nothing.
            ASSERT_GE(w.first(d), 0);
            ASSERT_LE(w.first(d) + w.count(d), source);
            double sum = 0;
            for (int k = 0; k < w.count(d); ++k) sum += w.weights(d)[k];
            // Weights that did not add up to one would make a flat area brighter or darker. The
            // tolerance absorbs rounding.
            EXPECT_NEAR(sum, 1.0, 1e-5) << "at " << d;
        }
    }
}

TEST(Resize, AveragesTheCoveredAreaWhenShrinking) {
    struct Case {
        const char* name;
        int sw, sh;
        std::vector<std::uint32_t> source;
        int dw, dh;
        std::vector<std::uint32_t> expected;
    };
    // For 3 to 2, the first output covers inputs 0 to 1.5: (0 * 1 + 90 * 0.5) / 1.5 = 30, and the
    // second (90 * 0.5 + 180 * 1) / 1.5 = 150. Red next to blue gives 255 / 2 = 127.5 in both
    // channels, which must round up to 128; the same happens to alpha in the half transparent
    // case.
    const Case cases[] = {
        {"2x2 to 1x1", 2, 2, {grey(0), grey(100), grey(200), grey(60)}, 1, 1, {grey(90)}},
        {"4 to 2", 4, 1, {grey(0), grey(0), grey(255), grey(255)}, 2, 1, {grey(0), grey(255)}},
        // Each output covers one and a half inputs.
        {"3 to 2", 3, 1, {grey(0), grey(90), grey(180)}, 2, 1, {grey(30), grey(150)}},
        {"columns only", 2, 1, {packArgb(255, 255, 0, 0), packArgb(255, 0, 0, 255)}, 1, 1, {packArgb(255, 128, 0, 128)}},
        // Averaging premultiplied values: a transparent neighbour does not darken the colour.
        {"half transparent", 2, 1, {packArgb(255, 200, 100, 0), 0}, 1, 1, {packArgb(128, 100, 50, 0)}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const PixelBuffer out = resize(fromWords(c.sw, c.sh, c.source), c.dw, c.dh);
        ASSERT_EQ(out.width, c.dw);
        ASSERT_EQ(out.height, c.dh);
        // Expected pixels are listed row by row: with dw = 4, index 6 is column 2 of row 1.
        for (int i = 0; i < c.dw * c.dh; ++i) EXPECT_EQ(pixelAt(out, i % c.dw, i / c.dw), c.expected[static_cast<std::size_t>(i)]) << i;
    }
}

TEST(Resize, KeepsAFlatColourFlatAtAnySize) {
    // Translucent, with each colour channel below alpha, so it is a valid premultiplied value. The
    // comparison is exact: rounding has to give back 200, 150, 20 and 90 whatever weights are
    // used, including sizes that shrink one axis while growing the other.
    const std::uint32_t colour = packArgb(200, 150, 20, 90);
    const PixelBuffer flat = fromWords(7, 5, std::vector<std::uint32_t>(35, colour));
    for (auto [w, h] : std::vector<std::pair<int, int>>{{1, 1}, {3, 2}, {7, 5}, {20, 13}, {5, 9}, {100, 1}}) {
        const PixelBuffer out = resize(flat, w, h);
        ASSERT_EQ(out.stride, w * 4);
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) ASSERT_EQ(pixelAt(out, x, y), colour) << w << "x" << h << " at " << x << "," << y;
    }
}

TEST(Resize, GrowsByInterpolatingBetweenNeighbours) {
    // Centres at 0.25 and 0.75 of the way fall on the edge pixels' plateau and in between.
    const std::vector<std::uint32_t> ramp = {grey(0), grey(50), grey(150), grey(200)};
    struct Case {
        const char* name;
        int sw, sh;
        std::vector<std::uint32_t> source;
        int dw, dh;
        std::vector<std::uint32_t> expected;
    };
    // Going from 2 to 4 pixels, the sampling positions are -0.25, 0.25, 0.75 and 1.25, held to
    // 0..1, so 0 and 200 give 0, 50, 150, 200. A single row has no neighbour to blend with: 10 and
    // 30 average to 20 across and all five rows repeat it. Both ways, the pixel at 1,1 is 100 *
    // 0.1875 * 2 + 200 * 0.0625 = 50.
    const Case cases[] = {
        {"across", 2, 1, {grey(0), grey(200)}, 4, 1, ramp},
        {"down", 1, 2, {grey(0), grey(200)}, 1, 4, ramp},
        {"down, shrinking across", 2, 2, {grey(0), grey(0), grey(200), grey(200)}, 1, 4, ramp},
        {"one row to many", 2, 1, {grey(10), grey(30)}, 1, 5, std::vector<std::uint32_t>(5, grey(20))},
        {"both ways", 2, 2, {grey(0), grey(100), grey(100), grey(200)}, 4, 4,
         {grey(0), grey(25), grey(75), grey(100),
          grey(25), grey(50), grey(100), grey(125),
          grey(75), grey(100), grey(150), grey(175),
          grey(100), grey(125), grey(175), grey(200)}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const PixelBuffer out = resize(fromWords(c.sw, c.sh, c.source), c.dw, c.dh);
        ASSERT_EQ(out.width, c.dw);
        ASSERT_EQ(out.height, c.dh);
        for (int i = 0; i < c.dw * c.dh; ++i) EXPECT_EQ(pixelAt(out, i % c.dw, i / c.dw), c.expected[static_cast<std::size_t>(i)]) << i;
    }
}

/// Weights of one axis worked out plainly in double precision: the covered area when
/// shrinking, the two nearest centres when growing.
std::vector<std::vector<double>> plainWeights(int source, int destination) {
    // Indexed by destination, then source. It starts at zero, so source pixels outside a
    // destination's reach add nothing to the sum.
    std::vector<std::vector<double>> w(static_cast<std::size_t>(destination), std::vector<double>(static_cast<std::size_t>(source)));
    const double scale = static_cast<double>(source) / destination;
    for (int d = 0; d < destination; ++d) {
        auto& row = w[static_cast<std::size_t>(d)];
        // Equal sizes take this branch too: each pixel then covers exactly itself with weight 1.
        // The weight is the overlap of source pixel s..s+1 with the destination's span, never
        // below zero. For 3 to 2 and d = 0 the span is 0..1.5, giving 1 / 1.5, 0.5 / 1.5 and 0.
        if (destination <= source) {
            for (int s = 0; s < source; ++s)
                row[static_cast<std::size_t>(s)] = std::max(0.0, std::min(s + 1.0, (d + 1) * scale) - std::max<double>(s, d * scale)) / scale;
        } else {
            // Maps the destination's centre to source coordinates in which pixel s has its centre
            // at s. For 3 to 11 and d = 4 this is 4.5 * 3 / 11 - 0.5 = 0.727, so pixel 0 gets
            // 0.273 and pixel 1 gets 0.727. The clamp makes positions beyond the outermost centres
            // take the edge pixel alone.
            const double pos = std::clamp((d + 0.5) * scale - 0.5, 0.0, source - 1.0);
            const int s0 = static_cast<int>(pos);
            row[static_cast<std::size_t>(s0)] += 1 - (pos - s0);
            // At the last centre pos is source - 1 and there is no next pixel; its share would be
            // zero anyway.
            if (s0 + 1 < source) row[static_cast<std::size_t>(s0 + 1)] += pos - s0;
        }
    }
    return w;
}

TEST(Resize, AgreesWithAPlainWeightedSumInEveryChannel) {
    // Widths that leave a remainder after groups of four pixels, shrinking and growing.
    const struct {
        int sw, sh, dw, dh;
    } cases[] = {{13, 5, 7, 3}, {150, 4, 109, 3}, {37, 11, 5, 2}, {9, 3, 9, 3}, {3, 2, 11, 5}, {16, 16, 6, 9}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.sw) + "x" + std::to_string(c.sh) + " -> " + std::to_string(c.dw) + "x" + std::to_string(c.dh));
        std::vector<std::uint32_t> words(static_cast<std::size_t>(c.sw) * static_cast<std::size_t>(c.sh));
        // Restarted for each case, so its pixels do not depend on the cases before it.
        std::uint32_t seed = 12345;
        for (auto& word : words) {
            // Shifting binds tighter than masking, so this takes bits 16 to 23 of the new seed.
            // Unsigned arithmetic makes the overflow in the multiplication well defined.
            auto next = [&seed] { return (seed = seed * 1103515245u + 12345u) >> 16 & 0xff; };
            const std::uint32_t a = next() | (next() & 1 ? 0xff : 0);  // many opaque, some translucent
            // Scales each channel by alpha; the division rounds down, so a channel cannot exceed
            // alpha. With a = 100, a raw 200 becomes 200 * 100 / 255 = 78. The checks against
            // alpha further down need input that keeps this rule.
            word = packArgb(a, next() * a / 255, next() * a / 255, next() * a / 255);
        }
        const PixelBuffer out = resize(fromWords(c.sw, c.sh, words), c.dw, c.dh);
        // The two axes are independent, so the weight of a source pixel is the product of its row
        // and column weights.
        const auto across = plainWeights(c.sw, c.dw), down = plainWeights(c.sh, c.dh);
        for (int y = 0; y < c.dh; ++y) {
            for (int x = 0; x < c.dw; ++x) {
                const std::uint32_t got = pixelAt(out, x, y);
                for (int shift : {24, 16, 8, 0}) {
                    double sum = 0;
                    for (int sy = 0; sy < c.sh; ++sy)
                        for (int sx = 0; sx < c.sw; ++sx)
                            sum += down[static_cast<std::size_t>(y)][static_cast<std::size_t>(sy)] *
                                   across[static_cast<std::size_t>(x)][static_cast<std::size_t>(sx)] *
                                   (words[static_cast<std::size_t>(sy * c.sw + sx)] >> shift & 0xff);
                    // One level of slack, since the result is in whole levels and the sum is not.
                    ASSERT_NEAR(static_cast<double>(got >> shift & 0xff), sum, 1.0) << "at " << x << "," << y << " bits " << shift;
                }
                // The slack above would let a channel end up one level over alpha, which is no
                // valid premultiplied colour, so this is checked exactly.
                ASSERT_LE(got >> 16 & 0xff, got >> 24);
                ASSERT_LE(got >> 8 & 0xff, got >> 24);
                ASSERT_LE(got & 0xff, got >> 24);
            }
        }
    }
}

TEST(Resampler, LeavesRowsThatNeverArrivedTransparent) {
    // Each output row covers two source rows. The two rows pushed complete output row 0, while row
    // 1 gets nothing and must read as zero.
    Resampler r(4, 4, 2, 2);
    const std::vector<std::uint32_t> row(4, grey(255));
    r.pushRow(row.data());
    r.pushRow(row.data());
    const PixelBuffer out = std::move(r).finish();
    EXPECT_EQ(pixelAt(out, 0, 0), grey(255));
    EXPECT_EQ(pixelAt(out, 1, 1), 0u);
}

// A decode publishing its rows: a reader waiting for a row gets it as soon as it is final,
// with the bytes the finished picture has there; turned pictures and buffers of another size
// hand on nothing before the end; a decode given up on leaves its pixels to the readers.
TEST(DecodingRows, HandsOnEachRowAsSoonAsItIsFinal) {
    std::vector<std::uint32_t> words;
    // The low byte holds i, so no two pixels are equal. From i = 52 on, i * 5 passes 255, but the
    // extra bit falls into alpha, which is already all ones.
    for (std::uint32_t i = 0; i < 8 * 12; ++i) words.push_back(0xFF000000u | (i * 5) << 16 | (i * 3) << 8 | i);
    // Smaller in both directions, unchanged, and narrower but taller; in the last, one pushed row
    // can complete several output rows.
    for (const auto& size : {std::pair{4, 5}, std::pair{8, 12}, std::pair{6, 20}}) {
        const int w = size.first, h = size.second;
        SCOPED_TRACE(std::to_string(w) + "x" + std::to_string(h));
        DecodingRows rows(w, h);
        Resampler r(8, 12, w, h);
        r.publishTo(&rows);
        std::vector<int> seen;
        // The reader asks for rows 1 to h in turn and may be told of more than it asked for. A
        // failed fatal check leaves just this lambda, not the test, and the count of seen at the
        // end then falls short.
        std::thread reader([&] {
            for (int want = 1; want <= h; ++want) {
                const auto ready = rows.waitFor(want);
                ASSERT_FALSE(ready.ended);
                ASSERT_GE(ready.rows, want);
                seen.push_back(ready.rows);
            }
        });
        for (int y = 0; y < 12; ++y) r.pushRow(words.data() + static_cast<std::size_t>(y) * 8);
        // Neither finish nor end has been called yet, so the pushes alone must make the last row
        // final. Otherwise the reader would wait here for good.
        reader.join();
        const auto before = rows.waitFor(h);
        const auto whole = std::make_shared<const PixelBuffer>(std::move(r).finish());
        // The rows were made where the finished pixels are.
        EXPECT_EQ(before.data, whole->data.data());
        EXPECT_EQ(before.stride, whole->stride);
        rows.end(whole);
        // Row h + 1 does not exist, so only the end of the decode can answer this wait.
        const auto after = rows.waitFor(h + 1);
        EXPECT_TRUE(after.ended);
        EXPECT_EQ(after.whole, whole);
        EXPECT_EQ(seen.size(), static_cast<std::size_t>(h));
    }
    {
        DecodingRows rows(4, 3);
        // Turning by Down keeps the size at 4 x 3, so it is the turn alone that holds the rows
        // back here. The other resampler is unturned but one pixel too wide for the rows object.
        Resampler turned(8, 6, 4, 3, Orientation::Down);
        turned.publishTo(&rows);
        Resampler other(8, 6, 5, 3);
        other.publishTo(&rows);
        for (int y = 0; y < 6; ++y) {
            turned.pushRow(words.data() + static_cast<std::size_t>(y) * 8);
            other.pushRow(words.data() + static_cast<std::size_t>(y) * 8);
        }
        // Ended without a picture, so the wait for three rows returns with none instead of
        // blocking.
        rows.end(nullptr);
        const auto ready = rows.waitFor(3);
        EXPECT_TRUE(ready.ended);
        EXPECT_EQ(ready.rows, 0);
        EXPECT_EQ(ready.data, nullptr);
    }
    {
        // Given up on half-way: the rows read stay readable until the rows object goes.
        DecodingRows rows(8, 12);
        const std::uint8_t* data = nullptr;
        {
            Resampler r(8, 12, 8, 12);
            r.publishTo(&rows);
            for (int y = 0; y < 6; ++y) r.pushRow(words.data() + static_cast<std::size_t>(y) * 8);
            // At equal size six pushed rows complete six output rows, so this wait on the pushing
            // thread returns. The resampler is destroyed at the closing brace, and data must
            // outlive it.
            data = rows.waitFor(6).data;
        }
        rows.end(nullptr);
        std::uint32_t first = 0;
        std::memcpy(&first, data, 4);
        EXPECT_EQ(first, words[0]);
    }
}

TEST(Orient, MovesTheStoredCornersWhereEachOrientationSays) {
    // Stored 3 x 2 picture: top-left 1, top-right 2, bottom-left 3.
    const PixelBuffer stored = fromWords(3, 2, {1, 0, 2, 3, 0, 0});
    enum Corner { TL, TR, BL, BR };
    struct Case {
        Orientation orientation;
        Corner topLeft, topRight, bottomLeft;  // where stored corners 1, 2, 3 end up
    };
    // Example for Right, a clockwise quarter turn: the 3 x 2 picture becomes 2 x 3, stored corner
    // 1 moves to the top right, 2 to the bottom right and 3 to the top left.
    const Case cases[] = {
        {Orientation::Up, TL, TR, BL},           {Orientation::UpMirrored, TR, TL, BR},
        {Orientation::Down, BR, BL, TR},         {Orientation::DownMirrored, BL, BR, TL},
        {Orientation::LeftMirrored, TL, BL, TR}, {Orientation::Right, TR, BR, TL},
        {Orientation::RightMirrored, BR, TR, BL}, {Orientation::Left, BL, TL, BR},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.orientation));
        const PixelBuffer out = orient(stored, c.orientation);
        const bool swapped = swapsAxes(c.orientation);
        ASSERT_EQ(out.width, swapped ? 2 : 3);
        ASSERT_EQ(out.height, swapped ? 3 : 2);
        // Uses the turned picture's own size, so the corners are right for swapped axes as well.
        auto at = [&](Corner corner) {
            const int x = corner == TR || corner == BR ? out.width - 1 : 0;
            const int y = corner == BL || corner == BR ? out.height - 1 : 0;
            return pixelAt(out, x, y);
        };
        EXPECT_EQ(at(c.topLeft), 1u);
        EXPECT_EQ(at(c.topRight), 2u);
        EXPECT_EQ(at(c.bottomLeft), 3u);
    }
}

TEST(Orient, ResamplerTurnsAsItWritesExactlyAsOrientAfterwards) {
    // A picture whose every pixel differs, shrunk (7 x 5 to 4 x 3) and grown (to 9 x 6).
    std::vector<std::uint32_t> words;
    for (std::uint32_t i = 0; i < 35; ++i) words.push_back(0xFF000000u | (i * 7) << 16 | (i * 3) << 8 | i);
    const PixelBuffer source = fromWords(7, 5, words);
    for (const auto& [w, h] : {std::pair{4, 3}, std::pair{9, 6}}) {
        // The eight values an EXIF orientation can have, which the enum shares.
        for (int o = 1; o <= 8; ++o) {
            const auto orientation = static_cast<Orientation>(o);
            SCOPED_TRACE(std::to_string(w) + "x" + std::to_string(h) + " orientation " + std::to_string(o));
            // Here w and h are the size before turning. For orientations that swap the axes, 4 x 3
            // comes out 3 wide and 4 high, just as when the resized picture is turned afterwards.
            Resampler r(7, 5, w, h, orientation);
            for (int y = 0; y < 5; ++y) r.pushRow(words.data() + static_cast<std::size_t>(y) * 7);
            const PixelBuffer turned = std::move(r).finish();
            const PixelBuffer expected = orient(resize(source, w, h), orientation);
            ASSERT_EQ(turned.width, expected.width);
            ASSERT_EQ(turned.height, expected.height);
            EXPECT_EQ(turned.data, expected.data);
        }
    }
}

// Builds the smallest block with one directory entry: 6 bytes of header, 8 of TIFF header, a
// 2-byte entry count, the 12-byte entry and a zero link to a next directory, 32 bytes in all.
// Offsets count from the byte order mark, so the default 8 points just behind the TIFF header.
std::string exif(bool bigEndian, std::uint16_t tag, std::uint16_t type, std::uint16_t value, std::uint32_t ifdOffset = 8) {
    // The length is given because the text contains zero bytes, at which it would otherwise end.
    std::string s("Exif\0\0", 6);
    auto put16 = [&](std::uint16_t v) {
        s += static_cast<char>(bigEndian ? v >> 8 : v & 0xff);
        s += static_cast<char>(bigEndian ? v & 0xff : v >> 8);
    };
    auto put32 = [&](std::uint32_t v) {
        bigEndian ? (put16(static_cast<std::uint16_t>(v >> 16)), put16(static_cast<std::uint16_t>(v)))
                  : (put16(static_cast<std::uint16_t>(v)), put16(static_cast<std::uint16_t>(v >> 16)));
    };
    s += bigEndian ? "MM" : "II";
    put16(42);
    put32(ifdOffset);
    put16(1);
    put16(tag);
    put16(type);
    put32(1);
    // A 16-bit value sits in the first two bytes of the four-byte value field in either byte
    // order; the next two are padding.
    put16(value);
    put16(0);
    put32(0);
    return s;
}

TEST(ExifOrientation, ReadsTheTagAndRejectsWhatIsMalformed) {
    struct Case {
        const char* name;
        std::string block;
        std::optional<Orientation> expected;
    };
    const std::string good = exif(false, 0x0112, 3, 6);
    // An offset of 0xFFFFFFFF would wrap to a small number if a few bytes were added in 32 bits,
    // and so slip past a check against the end. The cut block keeps 22 of 32 bytes; the entry
    // spans bytes 16 to 27, so it ends within the entry's count.
    const Case cases[] = {
        {"little endian", good, Orientation::Right},
        {"big endian", exif(true, 0x0112, 3, 8), Orientation::Left},
        {"other tag only", exif(false, 0x010F, 3, 6), std::nullopt},
        {"wrong type", exif(false, 0x0112, 4, 6), std::nullopt},
        {"value 0", exif(false, 0x0112, 3, 0), std::nullopt},
        {"value 9", exif(false, 0x0112, 3, 9), std::nullopt},
        {"directory past the end", exif(false, 0x0112, 3, 6, 4000), std::nullopt},
        {"directory offset near 4 GB", exif(false, 0x0112, 3, 6, 0xFFFFFFFF), std::nullopt},
        {"cut inside the entry", good.substr(0, good.size() - 10), std::nullopt},
        {"no Exif header", good.substr(6), std::nullopt},
        {"not TIFF", std::string("Exif\0\0XX*\0\x08\0\0\0", 14), std::nullopt},
        {"empty", "", std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(exifOrientation(c.block), c.expected);
    }
}

}  // namespace
