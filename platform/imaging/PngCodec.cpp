// PNG through libspng. Checking walks every chunk and verifies its CRC (cheap next to
// inflating), then lets libspng validate the header and the chunks before the image data,
// less the metadata chunks that it would keep and that never change the pixels.
// Pixels are decoded one row at a time into the resampler, so a large PNG is never whole.
#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <memory>
#include <optional>
#include <vector>

#include <spng.h>
#include <zlib.h>

#include "platform/imaging/Codec.hpp"
#include "platform/imaging/Pixels.hpp"

namespace platform::imaging {

namespace {

constexpr std::string_view pngSignature{"\x89PNG\r\n\x1a\n", 8};
// What libspng may keep of the ancillary chunks it reads. The kinds it would keep in bulk
// never reach it (see `skipped`), so only small fixed-size ones are left: these limits are a
// guard within a widget's memory, never the reason a sound picture is refused.
constexpr std::size_t chunkSizeLimit = 16u << 20;  ///< one chunk other than the image data
constexpr std::size_t chunkCacheLimit = 1u << 20;  ///< all that libspng keeps of them together

struct ContextDeleter {
    void operator()(spng_ctx* ctx) const { spng_ctx_free(ctx); }
};
using Context = std::unique_ptr<spng_ctx, ContextDeleter>;

std::uint32_t bigEndian32(const char* p) {
    const auto* u = reinterpret_cast<const unsigned char*>(p);
    return std::uint32_t{u[0]} << 24 | std::uint32_t{u[1]} << 16 | std::uint32_t{u[2]} << 8 | u[3];
}

/// Every chunk lies inside the data with a sound length, type and CRC; IHDR comes first, at
/// least one IDAT follows, and IEND closes the stream.
bool chunksAreSound(std::string_view bytes) {
    std::size_t at = pngSignature.size();
    bool first = true, sawData = false;
    while (true) {
        if (bytes.size() - at < 12) return false;
        const std::uint32_t length = bigEndian32(bytes.data() + at);
        if (length > 0x7FFFFFFFu || length > bytes.size() - at - 12) return false;
        const std::string_view type = bytes.substr(at + 4, 4);
        for (char c : type) {
            if (!((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'))) return false;
        }
        const auto* typeAndData = reinterpret_cast<const Bytef*>(bytes.data() + at + 4);
        const uLong crc = crc32(crc32(0L, Z_NULL, 0), typeAndData, static_cast<uInt>(length) + 4);
        if (crc != bigEndian32(bytes.data() + at + 8 + length)) return false;
        if (first && (type != "IHDR" || length != 13)) return false;
        first = false;
        if (type == "IDAT") sawData = true;
        if (type == "IEND") return sawData;
        at += 12 + length;
    }
}

/// Chunks that never change the pixels as they are decoded here, and that libspng would keep
/// in memory, inflating the compressed ones: texts, colour profiles, suggested palettes, EXIF
/// (a PNG's orientation is not applied). A picture may carry any number of them, so they are
/// left out of what libspng reads: they cost one pass over their bytes, and no memory.
bool skipped(std::string_view type) {
    return type == "tEXt" || type == "zTXt" || type == "iTXt" || type == "iCCP" || type == "sPLT" ||
           type == "eXIf";
}

/// The PNG as libspng reads it: the bytes, less the skipped chunks, handed over on request.
/// Only for bytes whose chunks are sound.
class ChunkFilter {
public:
    explicit ChunkFilter(std::string_view bytes) : bytes_(bytes) {}

    static int read(spng_ctx*, void* user, void* destination, std::size_t length) {
        return static_cast<ChunkFilter*>(user)->read(static_cast<char*>(destination), length);
    }

private:
    int read(char* out, std::size_t length) {
        while (length > 0) {
            if (at_ == keptEnd_ && !startNextKeptChunk()) return SPNG_IO_EOF;
            const std::size_t piece = std::min(length, keptEnd_ - at_);
            std::memcpy(out, bytes_.data() + at_, piece);
            out += piece;
            at_ += piece;
            length -= piece;
        }
        return 0;
    }

    bool startNextKeptChunk() {
        for (;;) {
            if (bytes_.size() - at_ < 12) return false;
            const std::size_t total = std::size_t{12} + bigEndian32(bytes_.data() + at_);
            if (total > bytes_.size() - at_) return false;
            if (!skipped(bytes_.substr(at_ + 4, 4))) {
                keptEnd_ = at_ + total;
                return true;
            }
            at_ += total;
        }
    }

    std::string_view bytes_;
    std::size_t at_ = 0;
    std::size_t keptEnd_ = pngSignature.size();  ///< the signature is handed over first
};

/// A libspng decoder reading the filtered chunks of sound PNG bytes.
class Decoder {
public:
    explicit Decoder(std::string_view bytes) : filter_(bytes), ctx_(spng_ctx_new(0)) {
        if (!ctx_) return;
        spng_set_image_limits(ctx_.get(), maxImageSide, maxImageSide);
        spng_set_chunk_limits(ctx_.get(), chunkSizeLimit, chunkCacheLimit);
        if (spng_set_png_stream(ctx_.get(), ChunkFilter::read, &filter_) != 0) ctx_.reset();
    }
    Decoder(const Decoder&) = delete;
    Decoder& operator=(const Decoder&) = delete;

    /// Nothing when libspng could not be set up.
    spng_ctx* get() const { return ctx_.get(); }

private:
    ChunkFilter filter_;
    Context ctx_;
};

bool matches(std::string_view bytes) { return bytes.starts_with(pngSignature); }

std::optional<ImageInfo> inspect(std::string_view bytes) {
    if (!chunksAreSound(bytes)) return std::nullopt;
    const Decoder ctx(bytes);
    spng_ihdr ihdr{};
    if (!ctx.get() || spng_get_ihdr(ctx.get(), &ihdr) != 0) return std::nullopt;
    // Reads and validates the chunks before the image data, decodes no pixel.
    if (spng_decode_image(ctx.get(), nullptr, 0, SPNG_FMT_RGBA8, SPNG_DECODE_TRNS | SPNG_DECODE_PROGRESSIVE) != 0)
        return std::nullopt;
    ImageInfo info{static_cast<int>(ihdr.width), static_cast<int>(ihdr.height), Orientation::Up};
    spng_trns trns{};
    const bool alphaChannel =
        ihdr.color_type == SPNG_COLOR_TYPE_GRAYSCALE_ALPHA || ihdr.color_type == SPNG_COLOR_TYPE_TRUECOLOR_ALPHA;
    info.opaque = !alphaChannel && spng_get_trns(ctx.get(), &trns) != 0;
    // Rows and the inflate window; interlaced pictures add sums over the whole destination.
    info.workingBytes = static_cast<std::size_t>(ihdr.width) * 16 + (64u << 10) +
                        (ihdr.interlace_method != SPNG_INTERLACE_NONE ? decodeMemoryBudget / 2 : 0);
    return info;
}

// Adam7: where each pass starts and how far it steps, across and down.
constexpr std::array<int, 7> passX0{0, 4, 0, 2, 0, 1, 0}, passDx{8, 8, 4, 4, 2, 2, 1};

/// Interlaced rows arrive pass by pass, so each source pixel is added straight into
/// destination sums held for the whole (already reduced) destination.
class InterlacedAccumulator {
public:
    InterlacedAccumulator(int sourceWidth, int sourceHeight, int width, int height)
        : columns_(sourceWidth, width), rows_(sourceHeight, height), width_(width), height_(height),
          sums_(static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * 4, 0.f) {
        // Which destination pixels each source column and row falls in (shrinking only).
        columnOf_.resize(static_cast<std::size_t>(sourceWidth));
        rowOf_.resize(static_cast<std::size_t>(sourceHeight));
        for (int d = 0; d < width; ++d) {
            for (int k = 0; k < columns_.count(d); ++k)
                columnOf_[static_cast<std::size_t>(columns_.first(d) + k)].push_back({d, columns_.weights(d)[k]});
        }
        for (int d = 0; d < height; ++d) {
            for (int k = 0; k < rows_.count(d); ++k)
                rowOf_[static_cast<std::size_t>(rows_.first(d) + k)].push_back({d, rows_.weights(d)[k]});
        }
    }

    void add(int y, int pass, const std::uint32_t* row, int sourceWidth) {
        const auto p = static_cast<std::size_t>(pass);
        for (int x = passX0[p]; x < sourceWidth; x += passDx[p]) {
            const std::uint32_t v = row[x];
            const float c[4] = {static_cast<float>(v >> 24), static_cast<float>((v >> 16) & 0xff),
                                static_cast<float>((v >> 8) & 0xff), static_cast<float>(v & 0xff)};
            for (const auto& [dy, wy] : rowOf_[static_cast<std::size_t>(y)]) {
                for (const auto& [dx, wx] : columnOf_[static_cast<std::size_t>(x)]) {
                    float* s = &sums_[(static_cast<std::size_t>(dy) * static_cast<std::size_t>(width_) +
                                       static_cast<std::size_t>(dx)) * 4];
                    const float w = wx * wy;
                    for (int i = 0; i < 4; ++i) s[i] += w * c[i];
                }
            }
        }
    }

    PixelBuffer finish() const {
        PixelBuffer out = makePixelBuffer(width_, height_);
        for (int y = 0; y < height_; ++y) {
            for (int x = 0; x < width_; ++x) {
                const float* s = &sums_[(static_cast<std::size_t>(y) * static_cast<std::size_t>(width_) +
                                         static_cast<std::size_t>(x)) * 4];
                auto byte = [](float v) { return static_cast<std::uint32_t>(std::clamp(v + 0.5f, 0.f, 255.f)); };
                const std::uint32_t a = byte(s[0]);
                const std::uint32_t word =
                    packArgb(a, std::min(a, byte(s[1])), std::min(a, byte(s[2])), std::min(a, byte(s[3])));
                std::memcpy(out.data.data() + static_cast<std::size_t>(y) * static_cast<std::size_t>(out.stride) +
                                static_cast<std::size_t>(x) * 4,
                            &word, 4);
            }
        }
        return out;
    }

private:
    struct Share {
        int index;
        float weight;
    };
    AxisWeights columns_, rows_;
    int width_, height_;
    std::vector<float> sums_;
    std::vector<std::vector<Share>> columnOf_, rowOf_;
};

std::optional<PixelBuffer> decode(std::string_view bytes, const ImageInfo& info, int width, int height,
                                  DecodeStats* stats, DecodingRows* published) {
    const Decoder ctx(bytes);  // the bytes passed `inspect`: their chunks are sound
    spng_ihdr ihdr{};
    if (!ctx.get() || spng_get_ihdr(ctx.get(), &ihdr) != 0) return std::nullopt;
    if (spng_decode_image(ctx.get(), nullptr, 0, SPNG_FMT_RGBA8, SPNG_DECODE_TRNS | SPNG_DECODE_PROGRESSIVE) != 0)
        return std::nullopt;
    const int sw = info.storedWidth, sh = info.storedHeight;
    const int dw = std::min(width, sw), dh = std::min(height, sh);
    if (stats) *stats = {sw, sh, 1, 1};

    std::vector<std::uint8_t> rgba(static_cast<std::size_t>(sw) * 4);
    std::vector<std::uint32_t> argb(static_cast<std::size_t>(sw));
    const bool interlaced = ihdr.interlace_method != SPNG_INTERLACE_NONE;
    std::optional<Resampler> resampler;
    std::optional<InterlacedAccumulator> accumulator;
    // Interlaced sums take 16 bytes a destination pixel: past half the decode budget they
    // are gathered at a smaller size and scaled up at the end.
    int aw = dw, ah = dh;
    const double sumsBytes = 16.0 * dw * dh, sumsBudget = static_cast<double>(decodeMemoryBudget) / 2;
    if (interlaced && sumsBytes > sumsBudget) {
        const double shrink = std::sqrt(sumsBudget / sumsBytes);
        aw = std::max(1, static_cast<int>(dw * shrink)), ah = std::max(1, static_cast<int>(dh * shrink));
    }
    if (interlaced) accumulator.emplace(sw, sh, aw, ah);
    else {
        resampler.emplace(sw, sh, dw, dh);
        resampler->publishTo(published);
    }

    int status = 0;
    int rows = 0;
    do {
        spng_row_info row{};
        status = spng_get_row_info(ctx.get(), &row);
        if (status != 0) break;
        status = spng_decode_row(ctx.get(), rgba.data(), rgba.size());
        if (status != 0 && status != SPNG_EOI) break;
        premultiplyRgba(rgba.data(), sw, argb.data());
        if (interlaced) accumulator->add(static_cast<int>(row.row_num), row.pass, argb.data(), sw);
        else resampler->pushRow(argb.data());
        ++rows;
    } while (status != SPNG_EOI);
    // Image data damaged past the checked structure: what was decoded stands when it is
    // the whole picture; otherwise nothing.
    if (status != SPNG_EOI || rows == 0) return std::nullopt;
    if (!interlaced) return std::move(*resampler).finish();
    PixelBuffer gathered = accumulator->finish();
    return aw == dw && ah == dh ? gathered : resize(gathered, dw, dh);
}

}  // namespace

const Codec& pngCodec() {
    static const Codec codec{"PNG", matches, inspect, decode, nullptr};
    return codec;
}

}  // namespace platform::imaging
