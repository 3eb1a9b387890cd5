// HEIF/HEIC through libheif. libheif can only decode a picture whole, at full size, and
// needs about 14 bytes a pixel to do so (decoder frames, YUV planes, RGBA). A picture larger
// than a widget process can afford to decode whole is drawn from its largest embedded
// thumbnail that can be, scaled up; without one it has no pixels.
#include <algorithm>
#include <memory>
#include <optional>
#include <vector>

#include <libheif/heif.h>

#include "platform/foundation/SharedLibrary.hpp"
#include "platform/imaging/Codec.hpp"
#include "platform/imaging/Pixels.hpp"

namespace platform::imaging {

namespace {

constexpr const char* heifLibraryName = "libheif.so.1";

/// libheif and the video decoders it brings take longer to load than the rest of the program
/// takes to start, and most containers hold no HEIF picture: the library is opened the first
/// time bytes say they may be HEIF. Without it, no bytes are a HEIF picture.
struct Library {
    decltype(&::heif_check_filetype) check_filetype = nullptr;
    decltype(&::heif_context_alloc) context_alloc = nullptr;
    decltype(&::heif_context_free) context_free = nullptr;
    decltype(&::heif_context_get_primary_image_handle) context_get_primary_image_handle = nullptr;
    decltype(&::heif_context_read_from_memory_without_copy) context_read_from_memory_without_copy = nullptr;
    decltype(&::heif_context_set_max_decoding_threads) context_set_max_decoding_threads = nullptr;
    decltype(&::heif_context_set_maximum_image_size_limit) context_set_maximum_image_size_limit = nullptr;
    decltype(&::heif_decode_image) decode_image = nullptr;
    decltype(&::heif_image_get_height) image_get_height = nullptr;
    decltype(&::heif_image_get_plane_readonly) image_get_plane_readonly = nullptr;
    decltype(&::heif_image_get_width) image_get_width = nullptr;
    decltype(&::heif_image_handle_get_height) image_handle_get_height = nullptr;
    decltype(&::heif_image_handle_get_list_of_thumbnail_IDs) image_handle_get_list_of_thumbnail_IDs = nullptr;
    decltype(&::heif_image_handle_get_number_of_thumbnails) image_handle_get_number_of_thumbnails = nullptr;
    decltype(&::heif_image_handle_get_thumbnail) image_handle_get_thumbnail = nullptr;
    decltype(&::heif_image_handle_get_width) image_handle_get_width = nullptr;
    decltype(&::heif_image_handle_release) image_handle_release = nullptr;
    decltype(&::heif_image_release) image_release = nullptr;
};

const Library* library() {
    static const std::optional<Library> loaded = []() -> std::optional<Library> {
        foundation::LibrarySymbols symbols(heifLibraryName);
        Library lib;
        symbols.load(lib.check_filetype, "heif_check_filetype");
        symbols.load(lib.context_alloc, "heif_context_alloc");
        symbols.load(lib.context_free, "heif_context_free");
        symbols.load(lib.context_get_primary_image_handle, "heif_context_get_primary_image_handle");
        symbols.load(lib.context_read_from_memory_without_copy, "heif_context_read_from_memory_without_copy");
        symbols.load(lib.context_set_max_decoding_threads, "heif_context_set_max_decoding_threads");
        symbols.load(lib.context_set_maximum_image_size_limit, "heif_context_set_maximum_image_size_limit");
        symbols.load(lib.decode_image, "heif_decode_image");
        symbols.load(lib.image_get_height, "heif_image_get_height");
        symbols.load(lib.image_get_plane_readonly, "heif_image_get_plane_readonly");
        symbols.load(lib.image_get_width, "heif_image_get_width");
        symbols.load(lib.image_handle_get_height, "heif_image_handle_get_height");
        symbols.load(lib.image_handle_get_list_of_thumbnail_IDs, "heif_image_handle_get_list_of_thumbnail_IDs");
        symbols.load(lib.image_handle_get_number_of_thumbnails, "heif_image_handle_get_number_of_thumbnails");
        symbols.load(lib.image_handle_get_thumbnail, "heif_image_handle_get_thumbnail");
        symbols.load(lib.image_handle_get_width, "heif_image_handle_get_width");
        symbols.load(lib.image_handle_release, "heif_image_handle_release");
        symbols.load(lib.image_release, "heif_image_release");
        if (!symbols.complete()) return std::nullopt;
        return lib;
    }();
    return loaded ? &*loaded : nullptr;
}

struct ContextDeleter {
    void operator()(heif_context* c) const { library()->context_free(c); }
};
struct HandleDeleter {
    void operator()(heif_image_handle* h) const { library()->image_handle_release(h); }
};
struct ImageDeleter {
    void operator()(heif_image* i) const { library()->image_release(i); }
};

struct Opened {
    std::unique_ptr<heif_context, ContextDeleter> context;
    std::unique_ptr<heif_image_handle, HandleDeleter> handle;
};

std::optional<Opened> open(std::string_view bytes) {
    if (!library()) return std::nullopt;
    Opened o;
    o.context.reset(library()->context_alloc());
    if (!o.context) return std::nullopt;
    library()->context_set_maximum_image_size_limit(o.context.get(), maxImageSide);
    // Tiles one after another: decoding them in parallel multiplies the memory.
    library()->context_set_max_decoding_threads(o.context.get(), 0);
    if (library()->context_read_from_memory_without_copy(o.context.get(), bytes.data(), bytes.size(), nullptr).code !=
        heif_error_Ok)
        return std::nullopt;
    heif_image_handle* handle = nullptr;
    if (library()->context_get_primary_image_handle(o.context.get(), &handle).code != heif_error_Ok) return std::nullopt;
    o.handle.reset(handle);
    return o;
}

bool matches(std::string_view bytes) {
    return bytes.size() >= 12 && bytes.substr(4, 4) == "ftyp" && library() &&
           library()->check_filetype(reinterpret_cast<const std::uint8_t*>(bytes.data()),
                               static_cast<int>(std::min<std::size_t>(bytes.size(), 1 << 20))) ==
               heif_filetype_yes_supported;
}

std::optional<ImageInfo> inspect(std::string_view bytes) {
    auto opened = open(bytes);
    if (!opened) return std::nullopt;
    // Sizes are after the container's own rotation and mirroring, which decoding applies.
    const int w = library()->image_handle_get_width(opened->handle.get());
    const int h = library()->image_handle_get_height(opened->handle.get());
    if (w <= 0 || h <= 0) return std::nullopt;
    ImageInfo info{w, h, Orientation::Up};
    info.workingBytes = decodeMemoryBudget;  // decoded whole (or its thumbnail), within the budget
    return info;
}

long long pixelCount(heif_image_handle* handle) {
    return static_cast<long long>(library()->image_handle_get_width(handle)) * library()->image_handle_get_height(handle);
}

/// The largest thumbnail small enough to decode whole, if any.
std::unique_ptr<heif_image_handle, HandleDeleter> largestAffordableThumbnail(heif_image_handle* primary) {
    const int count = library()->image_handle_get_number_of_thumbnails(primary);
    std::vector<heif_item_id> ids(static_cast<std::size_t>(std::max(0, count)));
    if (count > 0) library()->image_handle_get_list_of_thumbnail_IDs(primary, ids.data(), count);
    std::unique_ptr<heif_image_handle, HandleDeleter> best;
    for (heif_item_id id : ids) {
        heif_image_handle* thumb = nullptr;
        if (library()->image_handle_get_thumbnail(primary, id, &thumb).code != heif_error_Ok) continue;
        std::unique_ptr<heif_image_handle, HandleDeleter> candidate(thumb);
        const long long pixels = pixelCount(thumb);
        if (pixels > 0 && pixels <= maxHeifWholeDecodePixels && (!best || pixels > pixelCount(best.get())))
            best = std::move(candidate);
    }
    return best;
}

std::optional<PixelBuffer> decode(std::string_view bytes, const ImageInfo& info, int width, int height,
                                  DecodeStats* stats, DecodingRows* /*rows: made whole, handed on at the end*/) {
    auto opened = open(bytes);
    if (!opened) return std::nullopt;
    heif_image_handle* source = opened->handle.get();
    std::unique_ptr<heif_image_handle, HandleDeleter> thumbnail;
    if (pixelCount(source) > maxHeifWholeDecodePixels) {
        thumbnail = largestAffordableThumbnail(source);
        if (!thumbnail) return std::nullopt;
        source = thumbnail.get();
    }
    heif_image* raw = nullptr;
    if (library()->decode_image(source, &raw, heif_colorspace_RGB, heif_chroma_interleaved_RGBA, nullptr).code !=
        heif_error_Ok)
        return std::nullopt;
    std::unique_ptr<heif_image, ImageDeleter> image(raw);
    const int w = library()->image_get_width(raw, heif_channel_interleaved);
    const int h = library()->image_get_height(raw, heif_channel_interleaved);
    int stride = 0;
    const std::uint8_t* plane = library()->image_get_plane_readonly(raw, heif_channel_interleaved, &stride);
    if (!plane || w <= 0 || h <= 0) return std::nullopt;
    if (stats) *stats = {w, h, 1, 1};

    // A thumbnail is scaled up to the size the picture itself would have given.
    Resampler resampler(w, h, std::min(width, info.storedWidth), std::min(height, info.storedHeight));
    std::vector<std::uint32_t> argb(static_cast<std::size_t>(w));
    for (int y = 0; y < h; ++y) {
        premultiplyRgba(plane + static_cast<std::size_t>(y) * static_cast<std::size_t>(stride), w, argb.data());
        resampler.pushRow(argb.data());
    }
    return std::move(resampler).finish();
}

}  // namespace

const Codec& heifCodec() {
    static const Codec codec{"HEIF", matches, inspect, decode, nullptr};
    return codec;
}

}  // namespace platform::imaging
