// Pictures made by the tests themselves, encoded with each format library's own encoder.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace imaging_test {

/// Straight (not premultiplied) RGBA bytes, rows of width * 4.
struct Rgba {
    int width = 0;
    int height = 0;
    std::vector<std::uint8_t> data;

    std::uint8_t* at(int x, int y) { return &data[(static_cast<std::size_t>(y) * width + x) * 4]; }
};

/// Every pixel the same colour.
Rgba solid(int width, int height, std::uint32_t rgba);

/// Left half `left`, right half `right`; colours as 0xRRGGBBAA.
Rgba halves(int width, int height, std::uint32_t left, std::uint32_t right);

/// Photo-like content: smooth gradients, some texture and a little noise, so that a JPEG of it
/// compresses about as a camera picture does. Writes one row of RGB bytes.
void photoRow(int width, int height, int y, std::uint8_t* rgb);

/// `photoRow` content as an opaque RGBA picture.
Rgba photo(int width, int height);

using RowSource = std::function<void(int y, std::uint8_t* rgb)>;

/// `orientation` 0 writes no EXIF block; 1 to 8 write one with that orientation.
std::string encodeJpeg(int width, int height, const RowSource& rows, int quality = 90, int orientation = 0,
                       bool progressive = false);
std::string encodeJpeg(const Rgba& picture, int quality = 90, int orientation = 0, bool progressive = false);
/// The same JPEG rewritten as progressive, without decoding it (coefficients are copied).
std::string toProgressive(const std::string& jpeg);
/// One flat colour given as raw samples: 1 (grey) or 4 (CMYK as Adobe writes it, inverted) per pixel.
std::string encodeJpegSamples(int width, int height, const std::vector<std::uint8_t>& pixelSamples);
std::string encodePng(const Rgba& picture, bool interlaced = false);
std::string encodeWebp(const Rgba& picture, bool lossless);
/// Empty when libheif has no HEVC encoder here. A thumbnail fitting `thumbnailSide` is
/// embedded when that is not 0.
std::string encodeHeif(const Rgba& picture, int thumbnailSide = 0);

/// A 12-megapixel (4000 x 3000) photo-like JPEG.
std::string twelveMegapixelJpeg();

/// Standard base64 with padding.
std::string toBase64(std::string_view bytes);

}  // namespace imaging_test
