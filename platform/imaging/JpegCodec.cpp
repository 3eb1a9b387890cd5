// JPEG through libjpeg(-turbo): the header is read to check the picture, and pixels are
// decoded with DCT scaling straight to the smallest n/8 size that covers the request, row by
// row into the resampler; colour pictures come out of the library as native ARGB32 words.
// The bytes are read from memory, or pulled a part at a time from a source as the library
// asks for them.
// A progressive JPEG needs its whole coefficient buffer (about 3 bytes a pixel); past the
// decode budget libjpeg stops with an error and the picture has no pixels.
#include <algorithm>
#include <bit>
#include <csetjmp>
#include <cstdio>
#include <optional>
#include <vector>

#include <jpeglib.h>
// After jpeglib.h, which it needs.
#include <jerror.h>

#include "platform/imaging/Codec.hpp"
#include "platform/imaging/Exif.hpp"
#include "platform/imaging/Pixels.hpp"

namespace platform::imaging {

namespace {

constexpr unsigned char jpegSignature[] = {0xFF, 0xD8, 0xFF};

/// libjpeg reports fatal errors through error_exit, which must not return: it jumps back to
/// the one setjmp of the job. Warnings (a file cut short, say) are counted, not printed.
struct ErrorManager {
    jpeg_error_mgr base;
    std::jmp_buf jump;
};

[[noreturn]] void onError(j_common_ptr cinfo) {
    std::longjmp(reinterpret_cast<ErrorManager*>(cinfo->err)->jump, 1);
}

void onMessage(j_common_ptr cinfo, int level) {
    if (level < 0) ++cinfo->err->num_warnings;
}

/// A libjpeg source manager that pulls the bytes from a ByteSource as the library reads.
struct PulledSource {
    jpeg_source_mgr base{};
    ByteSource* bytes = nullptr;
};

void initSource(j_decompress_ptr) {}

boolean fillInputBuffer(j_decompress_ptr cinfo) {
    auto* source = reinterpret_cast<PulledSource*>(cinfo->src);
    const std::string_view part = source->bytes->next();
    if (part.empty()) {
        // Past the end, an end-of-image marker with a warning, as the library's own sources
        // do: a file cut short gives the rows before the cut.
        static const JOCTET endOfImage[] = {0xFF, JPEG_EOI};
        WARNMS(cinfo, JWRN_JPEG_EOF);
        source->base.next_input_byte = endOfImage;
        source->base.bytes_in_buffer = sizeof endOfImage;
        return TRUE;
    }
    source->base.next_input_byte = reinterpret_cast<const JOCTET*>(part.data());
    source->base.bytes_in_buffer = part.size();
    return TRUE;
}

void skipInputData(j_decompress_ptr cinfo, long count) {
    jpeg_source_mgr* source = cinfo->src;
    if (count <= 0) return;
    while (count > static_cast<long>(source->bytes_in_buffer)) {
        count -= static_cast<long>(source->bytes_in_buffer);
        source->fill_input_buffer(cinfo);
    }
    source->next_input_byte += count;
    source->bytes_in_buffer -= static_cast<std::size_t>(count);
}

void termSource(j_decompress_ptr) {}

/// Everything a decode owns lives here, outside the frame that calls setjmp, so a jump back
/// skips no destructor and leaves no value indeterminate.
struct Job {
    jpeg_decompress_struct cinfo{};
    ErrorManager errors{};
    PulledSource pulled;
    bool created = false;
    std::optional<Orientation> orientation;
    std::optional<Resampler> resampler;
    std::vector<JSAMPLE> row;
    std::vector<std::uint32_t> argb;
    DecodeStats stats;

    Job() {
        cinfo.err = jpeg_std_error(&errors.base);
        errors.base.error_exit = onError;
        errors.base.emit_message = onMessage;
    }
    ~Job() {
        if (created) jpeg_destroy_decompress(&cinfo);
    }
    Job(const Job&) = delete;
    Job& operator=(const Job&) = delete;
};

bool isColourSpaceKnown(J_COLOR_SPACE space) {
    return space == JCS_GRAYSCALE || space == JCS_YCbCr || space == JCS_RGB || space == JCS_CMYK ||
           space == JCS_YCCK;
}

/// Where a decode reads: bytes in memory, or a source pulled from when `pulled` is set.
struct Input {
    std::string_view bytes;
    ByteSource* pulled = nullptr;
};

/// Reads the markers up to the first scan. False on any fatal error.
bool readHeader(Job& job, Input input) {
    if (setjmp(job.errors.jump)) return false;
    jpeg_create_decompress(&job.cinfo);
    job.created = true;
    if (input.pulled) {
        PulledSource& pulled = job.pulled;
        pulled.bytes = input.pulled;
        pulled.base.init_source = initSource;
        pulled.base.fill_input_buffer = fillInputBuffer;
        pulled.base.skip_input_data = skipInputData;
        pulled.base.resync_to_restart = jpeg_resync_to_restart;
        pulled.base.term_source = termSource;
        job.cinfo.src = &pulled.base;
    } else {
        jpeg_mem_src(&job.cinfo, reinterpret_cast<const unsigned char*>(input.bytes.data()),
                     static_cast<unsigned long>(input.bytes.size()));
    }
    jpeg_save_markers(&job.cinfo, JPEG_APP0 + 1, 0xFFFF);
    if (jpeg_read_header(&job.cinfo, TRUE) != JPEG_HEADER_OK) return false;
    for (jpeg_saved_marker_ptr m = job.cinfo.marker_list; m; m = m->next) {
        if (m->marker != JPEG_APP0 + 1) continue;
        job.orientation = exifOrientation({reinterpret_cast<const char*>(m->data), m->data_length});
        if (job.orientation) break;
    }
    return isColourSpaceKnown(job.cinfo.jpeg_color_space);
}

/// The smallest n/8 scale whose output covers `width` x `height` (or the whole picture).
int chooseScale(const jpeg_decompress_struct& cinfo, int width, int height) {
    const long long w = cinfo.image_width, h = cinfo.image_height;
    for (int n = 1; n < 8; ++n) {
        if ((w * n + 7) / 8 >= std::min<long long>(width, w) && (h * n + 7) / 8 >= std::min<long long>(height, h))
            return n;
    }
    return 8;
}

void toArgb(const JSAMPLE* in, int count, J_COLOR_SPACE space, std::uint32_t* out) {
    for (int x = 0; x < count; ++x) {
        switch (space) {
            case JCS_GRAYSCALE: out[x] = packArgb(255, in[x], in[x], in[x]); break;
            case JCS_CMYK: {
                // Adobe writes CMYK inverted: 255 is no ink.
                const JSAMPLE* p = in + x * 4;
                const std::uint32_t k = p[3];
                out[x] = packArgb(255, p[0] * k / 255, p[1] * k / 255, p[2] * k / 255);
                break;
            }
            default: {
                const JSAMPLE* p = in + x * 3;
                out[x] = packArgb(255, p[0], p[1], p[2]);
            }
        }
    }
}

/// The colour space in which libjpeg(-turbo) writes each pixel as one native ARGB32 word
/// with opaque alpha, when it can: colour pictures then need no conversion of ours.
std::optional<J_COLOR_SPACE> nativeArgbSpace() {
#ifdef JCS_ALPHA_EXTENSIONS
    if constexpr (std::endian::native == std::endian::little) return JCS_EXT_BGRA;
    if constexpr (std::endian::native == std::endian::big) return JCS_EXT_ARGB;
#endif
    return std::nullopt;
}

/// Decodes into the job's resampler. False when a fatal error stopped it; the rows decoded
/// until then stay in the resampler. With `expected`, a header that does not agree with it
/// stops the decode before any row.
bool decodeRows(Job& job, Input input, int width, int height, Orientation orientation,
                const ImageInfo* expected, DecodingRows* published) {
    if (!readHeader(job, input)) return false;
    jpeg_decompress_struct& cinfo = job.cinfo;
    if (expected && (static_cast<long long>(cinfo.image_width) != expected->storedWidth ||
                     static_cast<long long>(cinfo.image_height) != expected->storedHeight ||
                     job.orientation.value_or(Orientation::Up) != expected->orientation))
        return false;
    if (setjmp(job.errors.jump)) return false;
    cinfo.mem->max_memory_to_use = static_cast<long>(decodeMemoryBudget);
    const bool cmyk = cinfo.jpeg_color_space == JCS_CMYK || cinfo.jpeg_color_space == JCS_YCCK;
    const bool grey = cinfo.jpeg_color_space == JCS_GRAYSCALE;
    const auto native = cmyk || grey ? std::nullopt : nativeArgbSpace();
    cinfo.out_color_space = native ? *native : cmyk ? JCS_CMYK : grey ? JCS_GRAYSCALE : JCS_RGB;
    cinfo.scale_num = static_cast<unsigned>(chooseScale(cinfo, width, height));
    cinfo.scale_denom = 8;
    jpeg_start_decompress(&cinfo);
    const int outW = static_cast<int>(cinfo.output_width), outH = static_cast<int>(cinfo.output_height);
    job.stats = {outW, outH, static_cast<int>(cinfo.scale_num), static_cast<int>(cinfo.scale_denom)};
    job.resampler.emplace(outW, outH, std::min(width, outW), std::min(height, outH), orientation);
    job.resampler->publishTo(published);
    job.argb.resize(static_cast<std::size_t>(outW));
    if (!native) job.row.resize(static_cast<std::size_t>(outW) * static_cast<std::size_t>(cinfo.output_components));
    while (cinfo.output_scanline < cinfo.output_height) {
        JSAMPROW rows[] = {native ? reinterpret_cast<JSAMPLE*>(job.argb.data()) : job.row.data()};
        if (jpeg_read_scanlines(&cinfo, rows, 1) != 1) break;
        if (!native) toArgb(job.row.data(), outW, cinfo.out_color_space, job.argb.data());
        job.resampler->pushRow(job.argb.data());
    }
    jpeg_finish_decompress(&cinfo);
    return true;
}

bool matches(std::string_view bytes) {
    return bytes.size() >= sizeof jpegSignature &&
           std::equal(std::begin(jpegSignature), std::end(jpegSignature),
                      reinterpret_cast<const unsigned char*>(bytes.data()));
}

std::optional<ImageInfo> inspect(std::string_view bytes) {
    Job job;
    if (!readHeader(job, {bytes})) return std::nullopt;
    ImageInfo info{static_cast<int>(job.cinfo.image_width), static_cast<int>(job.cinfo.image_height),
                   job.orientation.value_or(Orientation::Up)};
    // A progressive picture keeps its coefficients whole (about 3 bytes a pixel, within the
    // budget); a baseline one a few rows of blocks.
    const std::size_t pixels = static_cast<std::size_t>(info.storedWidth) * static_cast<std::size_t>(info.storedHeight);
    info.opaque = true;  // JPEG has no alpha
    info.workingBytes = job.cinfo.progressive_mode ? std::min(3 * pixels, decodeMemoryBudget)
                                                   : static_cast<std::size_t>(info.storedWidth) * 3 * 32 + (256u << 10);
    return info;
}

std::optional<PixelBuffer> decodeInput(Input input, const ImageInfo& info, int width, int height,
                                       DecodeStats* stats, const ImageInfo* expected, DecodingRows* published) {
    Job job;
    decodeRows(job, input, width, height, info.orientation, expected, published);
    if (stats) *stats = job.stats;
    // A file damaged past its header still gives the rows read before the damage.
    if (!job.resampler || job.resampler->rowsPushed() == 0) return std::nullopt;
    return std::move(*job.resampler).finish();
}

std::optional<PixelBuffer> decode(std::string_view bytes, const ImageInfo& info, int width, int height,
                                  DecodeStats* stats, DecodingRows* rows) {
    return decodeInput({bytes}, info, width, height, stats, nullptr, rows);
}

std::optional<PixelBuffer> decodeFrom(ByteSource& bytes, const ImageInfo& info, int width, int height,
                                      DecodeStats* stats, DecodingRows* rows) {
    return decodeInput({{}, &bytes}, info, width, height, stats, &info, rows);
}

}  // namespace

const Codec& jpegCodec() {
    static const Codec codec{"JPEG", matches, inspect, decode, decodeFrom};
    return codec;
}

}  // namespace platform::imaging
