// PNG files with libspng. Writing: Cairo's own writer tries every row filter, which costs several
// times more for no smaller file on what widgets show.
#include "platform/toolkit/paint/PngFile.hpp"

#include <spng.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

#include "platform/imaging/Pixels.hpp"

namespace platform::toolkit {

namespace {

struct ContextFree {
    void operator()(spng_ctx* ctx) const { spng_ctx_free(ctx); }
};
using ContextPtr = std::unique_ptr<spng_ctx, ContextFree>;

// IEND: no data, and so always the same CRC.
constexpr std::string_view endChunk{"\0\0\0\0IEND\xae\x42\x60\x82", 12};

}  // namespace

std::optional<imaging::PixelBuffer> decodePng(std::string_view bytes) {
    ContextPtr ctx(spng_ctx_new(0));
    if (!ctx) return std::nullopt;
    spng_set_image_limits(ctx.get(), maxPngSide, maxPngSide);
    spng_set_crc_action(ctx.get(), SPNG_CRC_ERROR, SPNG_CRC_ERROR);  // a damaged chunk of any kind
    if (spng_set_png_buffer(ctx.get(), bytes.data(), bytes.size()) != 0) return std::nullopt;
    spng_ihdr ihdr{};
    if (spng_get_ihdr(ctx.get(), &ihdr) != 0) return std::nullopt;
    const int width = static_cast<int>(ihdr.width), height = static_cast<int>(ihdr.height);
    if (static_cast<long long>(width) * height > maxPngPixels) return std::nullopt;
    std::size_t size = 0;
    if (spng_decoded_image_size(ctx.get(), SPNG_FMT_RGBA8, &size) != 0) return std::nullopt;
    std::vector<std::uint8_t> rgba(size);
    // Reading on to the end checks the last image chunk's CRC, which the pixels alone do not
    // reach; libspng does not check the closing chunk's own CRC, so that is looked for whole.
    if (spng_decode_image(ctx.get(), rgba.data(), rgba.size(), SPNG_FMT_RGBA8, SPNG_DECODE_TRNS) != 0 ||
        spng_decode_chunks(ctx.get()) != 0 || bytes.find(endChunk) == std::string_view::npos)
        return std::nullopt;
    imaging::PixelBuffer out = imaging::makePixelBuffer(width, height);
    std::vector<std::uint32_t> row(static_cast<std::size_t>(width));
    for (int y = 0; y < height; ++y) {
        imaging::premultiplyRgba(rgba.data() + static_cast<std::size_t>(y) * static_cast<std::size_t>(width) * 4, width,
                                 row.data());
        std::memcpy(out.data.data() + static_cast<std::size_t>(y) * static_cast<std::size_t>(out.stride), row.data(),
                    row.size() * 4);
    }
    return out;
}

std::string encodePng(const imaging::PixelBuffer& pixels, int compression) {
    if (pixels.width <= 0 || pixels.height <= 0 || pixels.stride < pixels.width * 4 ||
        pixels.data.size() < static_cast<std::size_t>(pixels.stride) * static_cast<std::size_t>(pixels.height))
        return {};
    // Premultiplied native-endian ARGB to straight RGBA bytes.
    const auto width = static_cast<std::size_t>(pixels.width);
    std::vector<std::uint8_t> rgba(width * static_cast<std::size_t>(pixels.height) * 4);
    for (int y = 0; y < pixels.height; ++y) {
        const std::uint8_t* in = pixels.data.data() + static_cast<std::size_t>(y) * pixels.stride;
        std::uint8_t* out = rgba.data() + static_cast<std::size_t>(y) * width * 4;
        for (std::size_t x = 0; x < width; ++x, in += 4, out += 4) {
            std::uint32_t v;
            std::memcpy(&v, in, 4);
            const std::uint32_t a = v >> 24;
            const auto straight = [a](std::uint32_t c) {
                return static_cast<std::uint8_t>(a == 255 ? c : a == 0 ? 0 : (c * 255 + a / 2) / a);
            };
            out[0] = straight((v >> 16) & 0xff);
            out[1] = straight((v >> 8) & 0xff);
            out[2] = straight(v & 0xff);
            out[3] = static_cast<std::uint8_t>(a);
        }
    }
    ContextPtr ctx(spng_ctx_new(SPNG_CTX_ENCODER));
    if (!ctx) return {};
    spng_set_option(ctx.get(), SPNG_ENCODE_TO_BUFFER, 1);
    spng_set_option(ctx.get(), SPNG_IMG_COMPRESSION_LEVEL, std::clamp(compression, 0, 9));
    spng_set_option(ctx.get(), SPNG_FILTER_CHOICE, SPNG_FILTER_CHOICE_NONE);
    spng_ihdr ihdr{};
    ihdr.width = static_cast<std::uint32_t>(pixels.width);
    ihdr.height = static_cast<std::uint32_t>(pixels.height);
    ihdr.bit_depth = 8;
    ihdr.color_type = SPNG_COLOR_TYPE_TRUECOLOR_ALPHA;
    if (spng_set_ihdr(ctx.get(), &ihdr) != 0) return {};
    if (spng_encode_image(ctx.get(), rgba.data(), rgba.size(), SPNG_FMT_PNG, SPNG_ENCODE_FINALIZE) != 0) return {};
    std::size_t length = 0;
    int error = 0;
    void* buffer = spng_get_png_buffer(ctx.get(), &length, &error);
    if (!buffer || error != 0) {
        std::free(buffer);
        return {};
    }
    std::string out(static_cast<const char*>(buffer), length);
    std::free(buffer);
    return out;
}

}  // namespace platform::toolkit
