// WebP through libwebp: the RIFF header and bitstream header are checked without decoding,
// and pixels are decoded already scaled by libwebp's own area-averaging rescaler. Lossy
// pictures decode in strips; lossless ones (and the alpha plane of lossy ones) are decoded
// whole first, so those past the decode budget have no pixels.
#include <algorithm>
#include <cstring>
#include <optional>

#include <webp/decode.h>

#include "platform/imaging/Codec.hpp"
#include "platform/imaging/Pixels.hpp"

namespace platform::imaging {

namespace {

bool matches(std::string_view bytes) {
    return bytes.size() >= 12 && bytes.substr(0, 4) == "RIFF" && bytes.substr(8, 4) == "WEBP";
}

std::optional<ImageInfo> inspect(std::string_view bytes) {
    WebPBitstreamFeatures features;
    if (WebPGetFeatures(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size(), &features) !=
        VP8_STATUS_OK)
        return std::nullopt;
    // Animations need the demuxer; they are not pictures this decoder draws.
    if (features.has_animation) return std::nullopt;
    ImageInfo info{features.width, features.height, Orientation::Up};
    // As `decode` measures it, plus libwebp's own output.
    const double pixelCount = static_cast<double>(features.width) * features.height;
    const double whole = features.format == 2 ? 4.5 * pixelCount : features.has_alpha ? pixelCount : 0;
    info.workingBytes = static_cast<std::size_t>(std::min(whole, static_cast<double>(decodeMemoryBudget))) + (256u << 10);
    return info;
}

std::optional<PixelBuffer> decode(std::string_view bytes, const ImageInfo& info, int width, int height,
                                  DecodeStats* stats, DecodingRows* /*rows: made whole, handed on at the end*/) {
    WebPDecoderConfig config;
    if (!WebPInitDecoderConfig(&config) ||
        WebPGetFeatures(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size(), &config.input) !=
            VP8_STATUS_OK)
        return std::nullopt;
    // Measured: lossless takes about 4.5 bytes a pixel, a lossy alpha plane 1.
    const double pixelCount = static_cast<double>(info.storedWidth) * info.storedHeight;
    const double wholeBytes = config.input.format == 2 ? 4.5 * pixelCount : config.input.has_alpha ? pixelCount : 0;
    if (wholeBytes > static_cast<double>(decodeMemoryBudget)) return std::nullopt;
    const int dw = std::min(width, info.storedWidth), dh = std::min(height, info.storedHeight);
    if (dw != info.storedWidth || dh != info.storedHeight) {
        config.options.use_scaling = 1;
        config.options.scaled_width = dw;
        config.options.scaled_height = dh;
    }
    config.output.colorspace = MODE_rgbA;  // premultiplied
    const VP8StatusCode status =
        WebPDecode(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size(), &config);
    struct Release {
        WebPDecBuffer* buffer;
        ~Release() { WebPFreeDecBuffer(buffer); }
    } release{&config.output};
    if (status != VP8_STATUS_OK || config.output.width != dw || config.output.height != dh) return std::nullopt;
    if (stats) *stats = {dw, dh, 1, 1};

    PixelBuffer out = makePixelBuffer(dw, dh);
    const WebPRGBABuffer& rgba = config.output.u.RGBA;
    for (int y = 0; y < dh; ++y) {
        const std::uint8_t* in = rgba.rgba + static_cast<std::size_t>(y) * static_cast<std::size_t>(rgba.stride);
        std::uint8_t* line = out.data.data() + static_cast<std::size_t>(y) * static_cast<std::size_t>(out.stride);
        for (int x = 0; x < dw; ++x, in += 4) {
            const std::uint32_t word = packArgb(in[3], in[0], in[1], in[2]);
            std::memcpy(line + static_cast<std::size_t>(x) * 4, &word, 4);
        }
    }
    return out;
}

}  // namespace

const Codec& webpCodec() {
    static const Codec codec{"WebP", matches, inspect, decode, nullptr};
    return codec;
}

}  // namespace platform::imaging
