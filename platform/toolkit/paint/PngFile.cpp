// PNG files. Reading with libspng. Writing here, as the rows arrive: they are gathered in strips,
// each strip filtered (rows of photographs only: drawing compresses better as it is) and
// compressed by zlib on a worker thread, primed with the end of the strip before it so that the
// file is as small as one stream's; the strips join into one zlib stream.
#include "platform/toolkit/paint/PngFile.hpp"

#include <isa-l/igzip_lib.h>
#include <spng.h>
#include <zlib.h>

#include <algorithm>
#include <atomic>
#include <deque>
#include <future>
#include <thread>
#include <utility>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <optional>
#include <vector>

#include "platform/foundation/Cpu.hpp"
#include "platform/foundation/Workers.hpp"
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

std::optional<PngCompression> pngCompressionNamed(std::string_view name) {
    if (name == "fast") return PngCompression::Fast;
    if (name == "small") return PngCompression::Small;
    return std::nullopt;
}

namespace {

constexpr std::string_view signature{"\x89PNG\r\n\x1a\n", 8};
/// Rows are compressed in strips of about this many bytes.
constexpr std::size_t stripBytes = std::size_t{128} << 10;
/// A picture of at most this many bytes of rows is packed as one strip.
constexpr std::size_t wholeStripBytes = std::size_t{256} << 10;
/// Strips smaller than this are deflated by zlib, photographs too: a few bytes saved for no time.
constexpr std::size_t smallStripBytes = std::size_t{32} << 10;
/// Deflate's window: how much of the strip before a strip's compressor is primed with.
constexpr std::size_t windowBytes = std::size_t{32} << 10;
/// Strips being packed at once in the whole process; each holds about a megabyte (its rows,
/// filtered and packed, and zlib's state). Pictures written side by side share them; a picture
/// written alone has them all.
constexpr unsigned maxStripsAtOnce = 6;
std::atomic<unsigned> stripsPacking{0};

unsigned stripsAtOnce() {
    // Asked once: each asking reads a file of the system's.
    static const unsigned count = std::clamp(std::thread::hardware_concurrency(), 1u, maxStripsAtOnce);
    return count;
}

void putBigEndian(std::string& out, std::uint32_t v) {
    const char bytes[] = {static_cast<char>(v >> 24), static_cast<char>(v >> 16), static_cast<char>(v >> 8),
                          static_cast<char>(v)};
    out.append(bytes, 4);
}

void appendChunk(std::string& out, std::string_view type, std::string_view data) {
    putBigEndian(out, static_cast<std::uint32_t>(data.size()));
    const std::size_t typeAt = out.size();
    out += type;
    out += data;
    putBigEndian(out, static_cast<std::uint32_t>(crc32(0, reinterpret_cast<const Bytef*>(out.data() + typeAt),
                                                       static_cast<uInt>(out.size() - typeAt))));
}

/// Premultiplied native-endian ARGB32 to straight RGBA bytes, rounding to the nearest.
void straightRow(const std::uint8_t* in, int width, std::uint8_t* out) {
    for (int x = 0; x < width; ++x, in += 4, out += 4) {
        std::uint32_t v;
        std::memcpy(&v, in, 4);
        const std::uint32_t a = v >> 24;
        if (a == 255 || a == 0) {
            const std::uint32_t keep = a == 0 ? 0 : 0xffffffffu;
            out[0] = static_cast<std::uint8_t>((v >> 16) & keep);
            out[1] = static_cast<std::uint8_t>((v >> 8) & keep);
            out[2] = static_cast<std::uint8_t>(v & keep);
            out[3] = static_cast<std::uint8_t>(a);
            continue;
        }
        const auto straight = [a](std::uint32_t c) { return static_cast<std::uint8_t>((c * 255 + a / 2) / a); };
        out[0] = straight((v >> 16) & 0xff);
        out[1] = straight((v >> 8) & 0xff);
        out[2] = straight(v & 0xff);
        out[3] = static_cast<std::uint8_t>(a);
    }
}

// ---- Row filters ----------------------------------------------------------------------------

constexpr std::size_t bpp = 4;

/// A row of drawing: most of its pixels repeat the one before or the one above. Deflate finds
/// those repeats as they are; filtering them mostly breaks them up.
[[gnu::always_inline]] inline bool drawnRowBody(const std::uint8_t* row, const std::uint8_t* up, std::size_t n) {
    std::size_t repeats = 0;
    std::uint32_t left = 0;
    std::memcpy(&left, row, 4);
    left = ~left;
    for (std::size_t i = 0; i < n; i += bpp) {
        std::uint32_t p, u;
        std::memcpy(&p, row + i, 4);
        std::memcpy(&u, up + i, 4);
        repeats += (p == u) | (p == left);
        left = p;
    }
    return repeats * 10 >= (n / bpp) * 7;
}

[[gnu::always_inline]] inline unsigned magnitude(std::uint8_t v) { return v < 128 ? v : 256u - v; }

[[gnu::always_inline]] inline int paeth(int a, int b, int c) {
    const int pa = std::abs(b - c), pb = std::abs(a - c), pc = std::abs(a + b - 2 * c);
    return pa <= pb && pa <= pc ? a : pb <= pc ? b : c;
}

/// Filters `row` in place against `up` (the row above, zeros for the first; never `row`) with
/// the filter whose output has the least sum of magnitudes, the usual guess at what deflates
/// best, and writes the filter's type into `row[-1]`. Each byte is filtered from the unfiltered
/// bytes to its left, so the row is filtered from its right end.
[[gnu::always_inline]] inline void filterRowBody(std::uint8_t* row, const std::uint8_t* up, std::size_t n) {
    unsigned cost[5] = {0, 0, 0, 0, 0};
    for (std::size_t i = 0; i < n; ++i) cost[0] += magnitude(row[i]);
    for (std::size_t i = 0; i < n; ++i) cost[2] += magnitude(static_cast<std::uint8_t>(row[i] - up[i]));
    for (std::size_t i = 0; i < bpp; ++i) {
        cost[1] += magnitude(row[i]);
        cost[3] += magnitude(static_cast<std::uint8_t>(row[i] - (up[i] >> 1)));
        cost[4] += magnitude(static_cast<std::uint8_t>(row[i] - up[i]));
    }
    for (std::size_t i = bpp; i < n; ++i) {
        cost[1] += magnitude(static_cast<std::uint8_t>(row[i] - row[i - bpp]));
        cost[3] += magnitude(static_cast<std::uint8_t>(row[i] - ((row[i - bpp] + up[i]) >> 1)));
    }
    for (std::size_t i = bpp; i < n; ++i)
        cost[4] += magnitude(static_cast<std::uint8_t>(row[i] - paeth(row[i - bpp], up[i], up[i - bpp])));
    const int best = static_cast<int>(std::min_element(cost, cost + 5) - cost);
    row[-1] = static_cast<std::uint8_t>(best);
    switch (best) {
    case 0: break;
    case 1:
        for (std::size_t i = n; i-- > bpp;) row[i] = static_cast<std::uint8_t>(row[i] - row[i - bpp]);
        break;
    case 2:
        for (std::size_t i = 0; i < n; ++i) row[i] = static_cast<std::uint8_t>(row[i] - up[i]);
        break;
    case 3:
        for (std::size_t i = n; i-- > bpp;) row[i] = static_cast<std::uint8_t>(row[i] - ((row[i - bpp] + up[i]) >> 1));
        for (std::size_t i = 0; i < bpp; ++i) row[i] = static_cast<std::uint8_t>(row[i] - (up[i] >> 1));
        break;
    default:
        for (std::size_t i = n; i-- > bpp;)
            row[i] = static_cast<std::uint8_t>(row[i] - paeth(row[i - bpp], up[i], up[i - bpp]));
        for (std::size_t i = 0; i < bpp; ++i) row[i] = static_cast<std::uint8_t>(row[i] - up[i]);
        break;
    }
}

// Both are built for AVX2 too, chosen when the processor has it: their loops vectorise twice
// as wide.
#if defined(__x86_64__) || defined(__i386__)
__attribute__((target("avx2"))) bool drawnRowAvx2(const std::uint8_t* row, const std::uint8_t* up, std::size_t n) {
    return drawnRowBody(row, up, n);
}
__attribute__((target("avx2"))) void filterRowAvx2(std::uint8_t* row, const std::uint8_t* up, std::size_t n) {
    filterRowBody(row, up, n);
}
#endif
bool drawnRowPlain(const std::uint8_t* row, const std::uint8_t* up, std::size_t n) { return drawnRowBody(row, up, n); }
void filterRowPlain(std::uint8_t* row, const std::uint8_t* up, std::size_t n) { filterRowBody(row, up, n); }

bool drawnRow(const std::uint8_t* row, const std::uint8_t* up, std::size_t n) {
#if defined(__x86_64__) || defined(__i386__)
    static const auto chosen = foundation::hasAvx2() ? drawnRowAvx2 : drawnRowPlain;
    return chosen(row, up, n);
#else
    return drawnRowPlain(row, up, n);
#endif
}

void filterRowInPlace(std::uint8_t* row, const std::uint8_t* up, std::size_t n) {
#if defined(__x86_64__) || defined(__i386__)
    static const auto chosen = foundation::hasAvx2() ? filterRowAvx2 : filterRowPlain;
    chosen(row, up, n);
#else
    filterRowPlain(row, up, n);
#endif
}

// ---- Strips ---------------------------------------------------------------------------------

/// A strip's part of the zlib stream: raw deflate, ending on a byte boundary unless it is the
/// last; the Adler-32 and length of the bytes it packs. Empty `bytes` on failure.
struct PackedStrip {
    std::string bytes;
    uLong adler = 1;
    std::size_t length = 0;
};

struct StripJob {
    /// The rows as the file holds them: each a filter-type byte, then the row in straight
    /// RGBA (`rowBytes`); filtered here, in place.
    std::string data;
    std::string above;  ///< the row above the first, or empty for the picture's first row
    std::size_t rowBytes = 0;
    PngCompression compression = PngCompression::Fast;
    bool last = false;
    bool whole = false;  ///< the picture's only strip
    std::shared_future<std::string> before;  ///< the end of the previous strip's filtered rows
    std::promise<std::string> tail;          ///< the end of this strip's, for the next
};

/// `data` as raw deflate with ISA-L's quickest level, primed with `dictionary`: ending on a byte
/// boundary, or the stream's end when `last`. Nothing on failure.
std::optional<std::string> deflateQuickly(std::string& data, std::string& dictionary, bool last) {
    const auto stream = std::make_unique<isal_zstream>();
    // The level's working memory: igzip sets what it reads, so it is not cleared first.
    const auto levelBuffer = std::make_unique_for_overwrite<std::uint8_t[]>(ISAL_DEF_LVL1_SMALL);
    isal_deflate_init(stream.get());
    stream->level = 1;
    stream->level_buf = levelBuffer.get();
    stream->level_buf_size = ISAL_DEF_LVL1_SMALL;
    if (!dictionary.empty() &&
        isal_deflate_set_dict(stream.get(), reinterpret_cast<std::uint8_t*>(dictionary.data()),
                              static_cast<std::uint32_t>(dictionary.size())) != COMP_OK)
        return std::nullopt;
    stream->end_of_stream = last ? 1 : 0;
    stream->flush = last ? NO_FLUSH : SYNC_FLUSH;
    stream->next_in = reinterpret_cast<std::uint8_t*>(data.data());
    stream->avail_in = static_cast<std::uint32_t>(data.size());
    // A piece at a time, so that the strip holds what it compresses to.
    std::string bytes;
    std::uint8_t piece[32 << 10];
    for (;;) {
        stream->next_out = piece;
        stream->avail_out = sizeof piece;
        const std::uint32_t inBefore = stream->avail_in;
        if (isal_deflate(stream.get()) != COMP_OK) return std::nullopt;
        bytes.append(reinterpret_cast<const char*>(piece), sizeof piece - stream->avail_out);
        const auto state = stream->internal_state.state;
        // Finished: the stream's end written, or every byte flushed to a byte boundary.
        if (last ? state == ZSTATE_END : stream->avail_in == 0 && state == ZSTATE_NEW_HDR) return bytes;
        if (stream->avail_out == sizeof piece && stream->avail_in == inBefore) return std::nullopt;  // stuck
    }
}

/// Filters the strip's rows (photographs' rows when they are most of the strip), hands the
/// next strip its dictionary, then deflates the rows primed with the previous strip's end.
PackedStrip packStrip(StripJob job) {
    const std::size_t n = job.rowBytes;
    const std::size_t count = n == 0 ? 0 : job.data.size() / (n + 1);
    const std::vector<std::uint8_t> zeros(job.above.empty() ? n : 0, 0);
    auto* rows = reinterpret_cast<std::uint8_t*>(job.data.data());
    const auto row = [&](std::size_t r) { return rows + r * (n + 1) + 1; };
    const auto* firstUp = job.above.empty() ? zeros.data() : reinterpret_cast<const std::uint8_t*>(job.above.data());
    const auto up = [&](std::size_t r) -> const std::uint8_t* { return r == 0 ? firstUp : row(r - 1); };
    std::vector<bool> drawn(count);
    std::size_t photoRows = 0;
    for (std::size_t r = 0; r < count; ++r) {
        drawn[r] = drawnRow(row(r), up(r), n);
        photoRows += drawn[r] ? 0 : 1;
    }
    const bool filtered = photoRows * 2 >= count && photoRows > 0;
    // From the bottom up: a row is filtered against the row above while that is unfiltered.
    for (std::size_t r = count; r-- > 0;) {
        if (filtered && !drawn[r]) {
            filterRowInPlace(row(r), up(r), n);
        } else {
            row(r)[-1] = 0;
        }
    }
    std::string& data = job.data;
    job.tail.set_value(data.substr(data.size() > windowBytes ? data.size() - windowBytes : 0));

    PackedStrip packed;
    packed.length = data.size();
    packed.adler = adler32(1, reinterpret_cast<const Bytef*>(data.data()), static_cast<uInt>(data.size()));
    std::string dictionary;
    try {
        if (job.before.valid()) dictionary = job.before.get();
    } catch (const std::future_error&) {
        return packed;  // the strip before failed: so does the file
    }
    // Filtered photographs: little repeats in them, and ISA-L's quickest deflate finds it
    // several times faster than zlib's (and packs it a little smaller). Drawing, and a small
    // strip (a small picture, or a picture's last rows): zlib at level 7, whose search pays
    // there. Level 9 only for the Small setting: over a few kilobytes of runs (a blurred
    // shadow's picture) its search takes milliseconds for a handful of bytes.
    const bool smallStrip = data.size() < smallStripBytes;
    if (filtered && !smallStrip && job.compression != PngCompression::Small) {
        if (auto bytes = deflateQuickly(data, dictionary, job.last)) packed.bytes = std::move(*bytes);
        return packed;
    }
    // A small picture packed whole (a lock-screen widget) gets level 8: it costs a few
    // milliseconds there, and keeps such files as small as a single stream at zlib's default.
    const int level = job.compression == PngCompression::Small ? 9 : job.whole && !smallStrip ? 8 : 7;
    z_stream stream{};
    if (deflateInit2(&stream, level, Z_DEFLATED, -15, 6, Z_DEFAULT_STRATEGY) != Z_OK) return packed;
    if (!dictionary.empty() && deflateSetDictionary(&stream, reinterpret_cast<const Bytef*>(dictionary.data()),
                                                    static_cast<uInt>(dictionary.size())) != Z_OK) {
        deflateEnd(&stream);
        return packed;
    }
    // Deflated a piece at a time, so that the strip holds what it compresses to rather than
    // the worst case.
    std::string bytes;
    unsigned char piece[32 << 10];
    stream.next_in = reinterpret_cast<Bytef*>(data.data());
    stream.avail_in = static_cast<uInt>(data.size());
    const int flush = job.last ? Z_FINISH : Z_SYNC_FLUSH;
    bool done = false;
    for (;;) {
        stream.next_out = piece;
        stream.avail_out = sizeof piece;
        const int status = deflate(&stream, flush);
        if (status != Z_OK && status != Z_STREAM_END && status != Z_BUF_ERROR) break;
        bytes.append(reinterpret_cast<const char*>(piece), sizeof piece - stream.avail_out);
        // Finished: the stream's end written, or all input flushed with room to spare.
        if (job.last ? status == Z_STREAM_END : stream.avail_in == 0 && stream.avail_out > 0) {
            done = true;
            break;
        }
        if (status == Z_BUF_ERROR && stream.avail_out > 0) break;  // no progress possible
    }
    deflateEnd(&stream);
    if (done) packed.bytes = std::move(bytes);
    return packed;
}

}  // namespace

class PngWriter::State {
public:
    State(int width, int height, ByteSink sink, PngCompression compression)
        : width_(width), height_(height), sink_(std::move(sink)), compression_(compression),
          rowBytes_(static_cast<std::size_t>(std::max(width, 0)) * 4) {
        if (width <= 0 || height <= 0 || width > maxPngSide || height > maxPngSide) {
            failed_ = true;
            return;
        }
        rowsPerStrip_ = static_cast<int>(std::max<std::size_t>(1, stripBytes / rowBytes_));
        // A small picture is one strip: each strip's end costs a few bytes.
        if (rowBytes_ * static_cast<std::size_t>(height) <= wholeStripBytes) rowsPerStrip_ = height;
        rows_.reserve((rowBytes_ + 1) * static_cast<std::size_t>(std::min(rowsPerStrip_, height)));
        std::string header(signature);
        std::string ihdr;
        putBigEndian(ihdr, static_cast<std::uint32_t>(width));
        putBigEndian(ihdr, static_cast<std::uint32_t>(height));
        ihdr += std::string_view("\x08\x06\x00\x00\x00", 5);  // 8 bits, RGBA, deflate, filtered rows, no interlace
        appendChunk(header, "IHDR", ihdr);
        appendChunk(header, "IDAT", "\x78\x01");  // zlib's header: deflate, a 32 KB window, no dictionary
        put(header);
    }

    ~State() {
        for (auto& pending : pending_) pending.wait();
    }

    bool writeRows(const std::uint8_t* pixels, std::ptrdiff_t stride, int rows) {
        for (int r = 0; r < rows && !failed_; ++r) {
            if (rowsDone_ == height_) {
                failed_ = true;
                break;
            }
            if (rowsInStrip_ == rowsPerStrip_) submit(false);
            // A filter-type byte, then the row.
            rows_.resize(rows_.size() + rowBytes_ + 1);
            straightRow(pixels + r * stride, width_,
                        reinterpret_cast<std::uint8_t*>(rows_.data() + rows_.size() - rowBytes_));
            ++rowsInStrip_;
            ++rowsDone_;
        }
        return !failed_;
    }

    bool finish() {
        if (failed_ || finished_ || rowsDone_ != height_) {
            failed_ = true;
            return false;
        }
        finished_ = true;
        submit(true);
        while (!pending_.empty()) emitOldest();
        std::string end;
        std::string adler;
        putBigEndian(adler, static_cast<std::uint32_t>(adler_));
        appendChunk(end, "IDAT", adler);
        appendChunk(end, "IEND", {});
        put(end);
        return !failed_;
    }

private:
    /// The rows gathered become a strip, packed on a worker thread while the next are painted.
    void submit(bool last) {
        // A writer with nothing under way may always start a strip, so each goes on; one with
        // strips under way waits for its oldest while the process packs as many as it can.
        while (!pending_.empty() && !failed_ &&
               (pending_.size() >= stripsAtOnce() || stripsPacking.load() >= stripsAtOnce()))
            emitOldest();
        if (failed_) return;
        StripJob job;
        job.rowBytes = rowBytes_;
        job.compression = compression_;
        job.last = last;
        job.whole = last && rowsInStrip_ == height_;
        job.above = std::move(above_);
        above_.assign(rows_, rows_.size() - rowBytes_, rowBytes_);
        job.data = std::move(rows_);
        rows_ = std::string();
        if (!last) rows_.reserve((rowBytes_ + 1) * static_cast<std::size_t>(rowsPerStrip_));
        rowsInStrip_ = 0;
        job.before = before_;
        before_ = job.tail.get_future().share();
        if (last && pending_.empty()) {
            // Nothing else under way (a small picture, or the last strip once the others are
            // written): packed here, as its writer would only wait for it.
            pending_.push_back(foundation::deferred([job = std::move(job)]() mutable { return packStrip(std::move(job)); }));
            return;
        }
        stripsPacking.fetch_add(1);
        try {
            // Workers take no stop signals: those stay with the writing thread.
            pending_.push_back(foundation::onWorker([job = std::move(job)]() mutable {
                struct Packed {
                    ~Packed() { stripsPacking.fetch_sub(1); }
                } packed;
                return packStrip(std::move(job));
            }));
        } catch (...) {
            stripsPacking.fetch_sub(1);
            throw;
        }
    }

    void emitOldest() {
        PackedStrip packed = pending_.front().get();
        pending_.pop_front();
        if (packed.bytes.empty()) {
            failed_ = true;
            return;
        }
        adler_ = adler32_combine(adler_, packed.adler, static_cast<z_off_t>(packed.length));
        std::string chunk;
        appendChunk(chunk, "IDAT", packed.bytes);
        put(chunk);
    }

    void put(std::string_view bytes) {
        if (!failed_ && !sink_(bytes)) failed_ = true;
    }

    int width_, height_;
    ByteSink sink_;
    PngCompression compression_;
    std::size_t rowBytes_;  ///< a row of straight RGBA
    int rowsPerStrip_ = 1;
    std::string rows_;   ///< the open strip's rows
    std::string above_;  ///< the last row of the strip before
    int rowsInStrip_ = 0;
    std::shared_future<std::string> before_;
    std::deque<foundation::Joined<PackedStrip>> pending_;
    uLong adler_ = 1;
    int rowsDone_ = 0;
    bool failed_ = false;
    bool finished_ = false;
};

PngWriter::PngWriter(int width, int height, ByteSink sink, PngCompression compression)
    : state_(std::make_unique<State>(width, height, std::move(sink), compression)) {}

PngWriter::~PngWriter() = default;

bool PngWriter::writeRows(const std::uint8_t* pixels, std::ptrdiff_t stride, int rows) {
    return state_->writeRows(pixels, stride, rows);
}

bool PngWriter::finish() { return state_->finish(); }

std::string encodePng(const imaging::PixelBuffer& pixels, PngCompression compression) {
    if (pixels.data.size() < static_cast<std::size_t>(std::max(pixels.stride, 0)) *
                                 static_cast<std::size_t>(std::max(pixels.height, 0)))
        return {};
    return encodePng(pixels.data.data(), pixels.width, pixels.height, pixels.stride, compression);
}

std::string encodePng(const std::uint8_t* data, int width, int height, std::ptrdiff_t stride,
                      PngCompression compression) {
    if (!data || width <= 0 || height <= 0 || stride < static_cast<std::ptrdiff_t>(width) * 4) return {};
    std::string out;
    PngWriter writer(
        width, height,
        [&out](std::string_view bytes) {
            out += bytes;
            return true;
        },
        compression);
    if (!writer.writeRows(data, stride, height) || !writer.finish()) return {};
    return out;
}

}  // namespace platform::toolkit
