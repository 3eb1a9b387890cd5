// HEIF/HEIC through libheif. libheif can only decode a picture whole, at full size, so
// pictures are accepted only up to a pixel count whose whole decode fits a widget process.
#include <memory>
#include <optional>
#include <vector>

#include <libheif/heif.h>

#include "platform/imaging/Codec.hpp"
#include "platform/imaging/Pixels.hpp"

namespace platform::imaging {

namespace {

/// A whole decode holds the decoder's YUV planes (1.5 bytes a pixel) and RGBA (4 bytes a
/// pixel) at once: 4 megapixels come to about 22 MB, the most a widget process can spare.
constexpr long long maxHeifPixels = 4'000'000;

struct ContextDeleter {
    void operator()(heif_context* c) const { heif_context_free(c); }
};
struct HandleDeleter {
    void operator()(heif_image_handle* h) const { heif_image_handle_release(h); }
};
struct ImageDeleter {
    void operator()(heif_image* i) const { heif_image_release(i); }
};

struct Opened {
    std::unique_ptr<heif_context, ContextDeleter> context;
    std::unique_ptr<heif_image_handle, HandleDeleter> handle;
};

std::optional<Opened> open(std::string_view bytes) {
    Opened o;
    o.context.reset(heif_context_alloc());
    if (!o.context) return std::nullopt;
    heif_context_set_maximum_image_size_limit(o.context.get(), maxImageSide);
    if (heif_context_read_from_memory_without_copy(o.context.get(), bytes.data(), bytes.size(), nullptr).code !=
        heif_error_Ok)
        return std::nullopt;
    heif_image_handle* handle = nullptr;
    if (heif_context_get_primary_image_handle(o.context.get(), &handle).code != heif_error_Ok) return std::nullopt;
    o.handle.reset(handle);
    return o;
}

bool matches(std::string_view bytes) {
    return bytes.size() >= 12 && bytes.substr(4, 4) == "ftyp" &&
           heif_check_filetype(reinterpret_cast<const std::uint8_t*>(bytes.data()),
                               static_cast<int>(std::min<std::size_t>(bytes.size(), 1 << 20))) ==
               heif_filetype_yes_supported;
}

std::optional<ImageInfo> inspect(std::string_view bytes) {
    auto opened = open(bytes);
    if (!opened) return std::nullopt;
    // Sizes are after the container's own rotation and mirroring, which decoding applies.
    const int w = heif_image_handle_get_width(opened->handle.get());
    const int h = heif_image_handle_get_height(opened->handle.get());
    if (w <= 0 || h <= 0 || static_cast<long long>(w) * h > maxHeifPixels) return std::nullopt;
    return ImageInfo{w, h, Orientation::Up};
}

std::optional<PixelBuffer> decode(std::string_view bytes, const ImageInfo& info, int width, int height,
                                  DecodeStats* stats) {
    auto opened = open(bytes);
    if (!opened) return std::nullopt;
    heif_image* raw = nullptr;
    if (heif_decode_image(opened->handle.get(), &raw, heif_colorspace_RGB, heif_chroma_interleaved_RGBA, nullptr)
            .code != heif_error_Ok)
        return std::nullopt;
    std::unique_ptr<heif_image, ImageDeleter> image(raw);
    const int w = heif_image_get_width(raw, heif_channel_interleaved);
    const int h = heif_image_get_height(raw, heif_channel_interleaved);
    int stride = 0;
    const std::uint8_t* plane = heif_image_get_plane_readonly(raw, heif_channel_interleaved, &stride);
    if (!plane || w != info.storedWidth || h != info.storedHeight) return std::nullopt;
    if (stats) *stats = {w, h, 1, 1};

    Resampler resampler(w, h, std::min(width, w), std::min(height, h));
    std::vector<std::uint32_t> argb(static_cast<std::size_t>(w));
    for (int y = 0; y < h; ++y) {
        premultiplyRgba(plane + static_cast<std::size_t>(y) * static_cast<std::size_t>(stride), w, argb.data());
        resampler.pushRow(argb.data());
    }
    return std::move(resampler).finish();
}

}  // namespace

const Codec& heifCodec() {
    static const Codec codec{"HEIF", matches, inspect, decode};
    return codec;
}

}  // namespace platform::imaging
