#include "platform/imaging/Image.hpp"

#include <algorithm>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <string>
#include <utility>
#include <variant>
#include <vector>

#include "platform/foundation/Base64.hpp"
#include "platform/imaging/Codec.hpp"
#include "platform/imaging/Pixels.hpp"

namespace platform::imaging {

namespace {

struct Size {
    int width = 0;
    int height = 0;
};

/// The picture fitted within the largest drawn size, aspect kept, never enlarged.
Size largestDrawnSize(const ImageInfo& info) {
    const double w = info.width(), h = info.height();
    const double scale = std::min({1.0, maxDrawnPixelWidth / w, maxDrawnPixelHeight / h});
    return {std::max(1, static_cast<int>(w * scale + 0.5)), std::max(1, static_cast<int>(h * scale + 0.5))};
}

std::size_t bufferBytes(const PixelBuffer& b) { return b.data.size(); }

/// Base64 text standing for a picture's bytes, decoded again whenever they are needed.
struct Text {
    foundation::SharedSpan text;
    std::size_t bytes = 0;  ///< how many bytes it stands for
};

/// The bytes of a text, decoded a part at a time as a codec reads them: a text in a mapped
/// file is copied from the file a part at a time, so that its pages do not enter the resident
/// set (and any that did are let go with the source).
class TextBytes final : public ByteSource {
public:
    explicit TextBytes(const Text& text)
        : text_(text),
          part_(std::make_unique_for_overwrite<unsigned char[]>(partBytes)),
          chars_(std::make_unique_for_overwrite<char[]>(textPart)) {}
    ~TextBytes() override { text_.text.evict(); }
    TextBytes(const TextBytes&) = delete;
    TextBytes& operator=(const TextBytes&) = delete;

    /// The first bytes, which the next call of `next` hands out again.
    std::string_view peek() {
        if (!peeked_) {
            held_ = next();
            peeked_ = true;
        }
        return held_;
    }

    std::string_view next() override {
        if (peeked_) {
            peeked_ = false;
            return held_;
        }
        const std::string_view text = text_.text.view();
        std::size_t written = 0;
        // Nothing more once the text turns out damaged; a piece of padding alone writes nothing.
        while (written == 0 && read_ < text.size() && !decoder_.failed() && !cut_ && !text_.text.damaged()) {
            // Copied from the file a piece at a time rather than read through its map.
            const std::size_t count = std::min(textPart, text.size() - read_);
            if (!text_.text.copyOut(read_, count, chars_.get())) {
                cut_ = true;
                break;
            }
            const auto step = decoder_.decode({chars_.get(), count}, {part_.get(), partBytes});
            read_ += step.used;
            written = step.written;
        }
        if (decoder_.failed() || cut_ || text_.text.damaged()) return {};
        return {reinterpret_cast<const char*>(part_.get()), written};
    }

    /// Reads on past what the codec took, to the end: true when the whole text decoded to as
    /// many bytes as it stood for, its file neither cut short nor found changed.
    bool sound() {
        peeked_ = false;
        while (!next().empty()) {
        }
        return decoder_.finish() == text_.bytes && !cut_ && !text_.text.damaged();
    }

    /// Bytes decoded at a time: a few of a codec's reads.
    static constexpr std::size_t partBytes = std::size_t{64} << 10;

private:
    /// Characters copied at a time: what decodes to a part.
    static constexpr std::size_t textPart = partBytes / 3 * 4;

    const Text& text_;
    foundation::Base64Decoder decoder_;
    std::unique_ptr<unsigned char[]> part_;
    std::unique_ptr<char[]> chars_;
    std::size_t read_ = 0;  ///< characters handed to the decoder
    bool cut_ = false;      ///< the file no longer holds the text
    std::string_view held_;
    bool peeked_ = false;
};

/// The encoded bytes, in whichever holder they came in, or the text they are decoded from.
class Encoded {
public:
    explicit Encoded(std::string&& bytes) : bytes_(std::move(bytes)) {}
    explicit Encoded(foundation::ByteBuffer&& bytes) : bytes_(std::move(bytes)) {}
    explicit Encoded(Text&& text) : bytes_(std::move(text)) {}

    /// Held bytes; nothing for a text.
    std::optional<std::string_view> view() const {
        if (const auto* s = std::get_if<std::string>(&bytes_)) return *s;
        if (const auto* b = std::get_if<foundation::ByteBuffer>(&bytes_)) return b->view();
        return std::nullopt;
    }
    /// How many bytes the picture is.
    std::size_t size() const {
        if (const auto* t = std::get_if<Text>(&bytes_)) return t->bytes;
        return view()->size();
    }
    /// The text, if the bytes are kept as one.
    const Text* text() const { return std::get_if<Text>(&bytes_); }
    /// What is held in memory between decodes: a text mapped from a file is not.
    std::size_t retained() const {
        if (const auto* t = std::get_if<Text>(&bytes_)) return t->text.mapsFile() ? 0 : t->text.size();
        return size();
    }
    /// The bytes of a text, decoded afresh; its mapped pages are let go after. Nothing when
    /// the text no longer decodes to as many bytes (its file was cut short or rewritten).
    std::optional<foundation::ByteBuffer> decodeText() const {
        const Text& t = std::get<Text>(bytes_);
        // The text's pages go as it is decoded, not only at the end: several pictures decoded
        // at once hold their bytes, not their text as well.
        std::optional<foundation::ByteBuffer> bytes =
            foundation::decodeBase64Unwritten(t.text.view(), [&](std::string_view done) { t.text.evict(done); });
        const bool sound = bytes && bytes->size() == t.bytes && !t.text.damaged();
        t.text.evict();
        if (!sound) return std::nullopt;
        return bytes;
    }
    /// Lets the bytes (or the text) go.
    void clear() { bytes_ = std::string(); }

private:
    std::variant<std::string, foundation::ByteBuffer, Text> bytes_;
};

}  // namespace

DecodingRows::Ready DecodingRows::waitFor(int rows) const {
    std::unique_lock lock(mutex_);
    if (!ready_.ended && ready_.rows < rows) {
        // Woken when the rows it waits for are made, not at every row.
        awaited_.push_back(rows);
        changed_.wait(lock, [&] { return ready_.ended || ready_.rows >= rows; });
        awaited_.erase(std::find(awaited_.begin(), awaited_.end(), rows));
    }
    return ready_;
}

bool DecodingRows::begin(const PixelBuffer& buffer) {
    if (buffer.width != width_ || buffer.height != height_) return false;
    const std::lock_guard lock(mutex_);
    ready_.data = buffer.data.data();
    ready_.width = buffer.width;
    ready_.height = buffer.height;
    ready_.stride = buffer.stride;
    return true;
}

void DecodingRows::made(int rows) {
    bool awaited = false;
    {
        const std::lock_guard lock(mutex_);
        ready_.rows = rows;
        awaited = std::any_of(awaited_.begin(), awaited_.end(), [rows](int wanted) { return wanted <= rows; });
    }
    if (awaited) changed_.notify_all();
}

void DecodingRows::retain(PixelBuffer&& pixels) {
    auto kept = std::make_shared<const PixelBuffer>(std::move(pixels));
    const std::lock_guard lock(mutex_);
    retained_ = std::move(kept);
}

void DecodingRows::end(std::shared_ptr<const PixelBuffer> whole) {
    {
        const std::lock_guard lock(mutex_);
        ready_.ended = true;
        ready_.whole = std::move(whole);
    }
    changed_.notify_all();
}

/// A checked picture. It keeps whichever is smaller: the encoded bytes, or the pixels at the
/// largest size it can be drawn (made on the first request, so that creation stays cheap);
/// plus the pixels of the last size asked for.
class Image::Source {
public:
    Source(const Codec& codec, ImageInfo info, Encoded&& bytes)
        : codec_(codec), info_(info), encoded_(std::move(bytes)), largest_(largestDrawnSize(info)) {
        const std::size_t pixelBytes =
            static_cast<std::size_t>(largest_.width) * static_cast<std::size_t>(largest_.height) * 4;
        keepPixels_ = pixelBytes < encoded_.size();
    }

    const ImageInfo& info() const { return info_; }

    std::shared_ptr<const PixelBuffer> pixels(int width, int height) const {
        if (width <= 0 || height <= 0 || width > maxPixelRequestSide || height > maxPixelRequestSide) return nullptr;
        std::unique_lock lock(mutex_);
        if (auto held = heldAt(width, height)) {
            last_ = held;
            return held;
        }
        std::shared_ptr<const PixelBuffer> made;
        if (keepPixels_) {
            if (!largestPixels_ && !failed_) {
                largestPixels_ = decode(largest_.width, largest_.height);
                // The pixels now stand for the picture: let the bytes go.
                encoded_.clear();
                failed_ = !largestPixels_;
            }
            if (largestPixels_) {
                made = largestPixels_->width == width && largestPixels_->height == height
                           ? largestPixels_
                           : std::make_shared<const PixelBuffer>(resize(*largestPixels_, width, height));
            }
        } else {
            // Decoded without the lock: drawings that want other sizes of this picture at the
            // same time decode them side by side; one that wants a size being decoded waits
            // for it.
            const std::pair<int, int> size{width, height};
            for (;;) {
                if (failed_) return nullptr;
                if (auto held = heldAt(width, height)) {
                    last_ = held;
                    return held;
                }
                if (!findDecoding(width, height)) break;
                decoded_.wait(lock);
            }
            const auto rows = std::make_shared<DecodingRows>(width, height);
            decoding_.push_back(rows);
            lock.unlock();
            std::shared_ptr<const PixelBuffer> decoded;
            const auto over = [&] {
                // Painters drawing from the rows as they came hold them, so the pixels stay
                // theirs to read whatever this holds on to.
                rows->end(decoded);
                lock.lock();
                std::erase(decoding_, rows);
                decoded_.notify_all();
            };
            try {
                decoded = decode(width, height, rows.get());
                if (decoded && (decoded->width != width || decoded->height != height))
                    decoded = std::make_shared<const PixelBuffer>(resize(*decoded, width, height));
            } catch (...) {
                decoded = nullptr;
                over();
                throw;
            }
            over();
            failed_ = failed_ || !decoded;
            made = std::move(decoded);
        }
        last_ = made;
        if (made) remember(made);
        return made;
    }

    bool hasPixels(int width, int height) const {
        std::lock_guard lock(mutex_);
        return heldAt(width, height) != nullptr;
    }

    bool hasOrIsDecoding(int width, int height) const {
        std::lock_guard lock(mutex_);
        return heldAt(width, height) != nullptr || findDecoding(width, height) != nullptr;
    }

    std::shared_ptr<const DecodingRows> rowsBeingDecoded(int width, int height) const {
        std::lock_guard lock(mutex_);
        return findDecoding(width, height);
    }

    std::size_t decodeBytes(int width, int height) const {
        std::lock_guard lock(mutex_);
        const auto bytesOf = [](Size s) {
            return static_cast<std::size_t>(std::max(s.width, 0)) * static_cast<std::size_t>(std::max(s.height, 0)) * 4;
        };
        // The pixels asked for; kept pictures decode their largest size first, and pictures
        // smaller than asked are scaled up from their own size.
        std::size_t output = bytesOf({width, height});
        if (keepPixels_ && !largestPixels_) output += bytesOf(largest_);
        if (!keepPixels_ && (width > info_.width() || height > info_.height()))
            output += bytesOf({info_.width(), info_.height()});
        return heldWhileDecoding() + std::min(info_.workingBytes, decodeMemoryBudget) + output;
    }

    /// The encoded bytes a decode holds: a text read by its codec as it goes holds a part.
    std::size_t heldWhileDecoding() const {
        if (encoded_.text() && codec_.decodeFrom) return std::min(encoded_.size(), TextBytes::partBytes);
        return encoded_.size();
    }

    std::size_t retainedBytes() const {
        std::lock_guard lock(mutex_);
        std::size_t total = encoded_.retained();
        if (largestPixels_) total += bufferBytes(*largestPixels_);
        if (last_ && last_ != largestPixels_) total += bufferBytes(*last_);
        return total;
    }

    std::string_view encodedBytes() const {
        return keepPixels_ ? std::string_view() : encoded_.view().value_or(std::string_view());
    }

    void releasePixels() const {
        std::lock_guard lock(mutex_);
        if (last_ != largestPixels_) last_.reset();
    }

private:
    /// Pixels of this size made before and still held, here or by anyone drawing with them
    /// (several drawings at once may ask for several sizes).
    std::shared_ptr<const PixelBuffer> heldAt(int width, int height) const {
        if (last_ && last_->width == width && last_->height == height) return last_;
        for (const auto& weak : made_) {
            auto held = weak.lock();
            if (held && held->width == width && held->height == height) return held;
        }
        return nullptr;
    }

    void remember(const std::shared_ptr<const PixelBuffer>& made) const {
        std::erase_if(made_, [](const auto& weak) { return weak.expired(); });
        if (made_.size() == maxRemembered) made_.erase(made_.begin());
        made_.push_back(made);
    }

    /// The decode of this size under way, if any.
    std::shared_ptr<DecodingRows> findDecoding(int width, int height) const {
        for (const auto& rows : decoding_) {
            if (rows->width() == width && rows->height() == height) return rows;
        }
        return nullptr;
    }

    /// Sizes made that are looked for among those still held: a few drawings at once.
    static constexpr std::size_t maxRemembered = 8;

    /// Pixels of at least `width` x `height` (fewer when the picture itself is smaller),
    /// turned for display as the codec decodes them.
    std::shared_ptr<const PixelBuffer> decode(int width, int height, DecodingRows* rows = nullptr) const {
        const bool swap = swapsAxes(info_.orientation);
        const auto made = [](std::optional<PixelBuffer>&& turned) -> std::shared_ptr<const PixelBuffer> {
            if (!turned) return nullptr;
            return std::make_shared<const PixelBuffer>(std::move(*turned));
        };
        const auto run = [&](std::string_view bytes) {
            return made(codec_.decode(bytes, info_, swap ? height : width, swap ? width : height, nullptr, rows));
        };
        if (auto held = encoded_.view()) return run(*held);
        if (codec_.decodeFrom) {
            // Decoded from the text as the codec reads it, which checks the header against what
            // was found when the picture was made: a file changed in place since could hand it
            // other bytes. A text that turns out damaged by its end gives nothing.
            TextBytes bytes(*encoded_.text());
            if (!codec_.matches(bytes.peek())) return nullptr;
            auto turned = codec_.decodeFrom(bytes, info_, swap ? height : width, swap ? width : height, nullptr, rows);
            if (!turned) return nullptr;
            if (!bytes.sound()) {
                if (rows) rows->retain(std::move(*turned));  // painters may have read its rows
                return nullptr;
            }
            return made(std::move(turned));
        }
        // Decoded from the text for this decode only. A file changed in place since it was
        // checked could hand the codec other bytes: they are checked again, header only.
        const std::optional<foundation::ByteBuffer> bytes = encoded_.decodeText();
        if (!bytes || !codec_.matches(bytes->view())) return nullptr;
        const auto again = codec_.inspect(bytes->view());
        if (!again || again->storedWidth != info_.storedWidth || again->storedHeight != info_.storedHeight ||
            again->orientation != info_.orientation)
            return nullptr;
        return run(bytes->view());
    }

    const Codec& codec_;
    const ImageInfo info_;
    mutable std::mutex mutex_;
    mutable Encoded encoded_;
    Size largest_;
    bool keepPixels_ = false;
    mutable bool failed_ = false;  ///< the bytes turned out damaged past their header
    mutable std::shared_ptr<const PixelBuffer> largestPixels_;
    mutable std::shared_ptr<const PixelBuffer> last_;
    mutable std::vector<std::weak_ptr<const PixelBuffer>> made_;  ///< held, if at all, by others
    mutable std::vector<std::shared_ptr<DecodingRows>> decoding_;  ///< sizes being decoded now
    mutable std::condition_variable decoded_;                      ///< one of them is done
};

namespace {

struct Checked {
    const Codec* codec = nullptr;
    ImageInfo info;
};

std::optional<Checked> check(std::string_view bytes) {
    for (const Codec* codec : codecs()) {
        if (!codec->matches(bytes)) continue;
        auto info = codec->inspect(bytes);
        if (!info || info->storedWidth <= 0 || info->storedHeight <= 0 || info->storedWidth > maxImageSide ||
            info->storedHeight > maxImageSide ||
            static_cast<long long>(info->storedWidth) * info->storedHeight > maxImagePixels)
            return std::nullopt;
        return Checked{codec, *info};
    }
    return std::nullopt;
}

/// Where the header of JPEG bytes ends (after the first scan's header, where libjpeg stops
/// reading it), walking its segments as libjpeg does when they are laid out plainly.
struct HeaderEnd {
    enum Kind { Found, NeedMore, Unsure } kind = Unsure;
    std::size_t end = 0;
};

HeaderEnd jpegHeaderEnd(std::string_view bytes) {
    const auto* b = reinterpret_cast<const unsigned char*>(bytes.data());
    const std::size_t n = bytes.size();
    if (n < 2 || b[0] != 0xFF || b[1] != 0xD8) return {};
    std::size_t at = 2;
    for (;;) {
        if (at >= n) return {HeaderEnd::NeedMore};
        // Bytes between segments other than fill are skipped by libjpeg with a warning:
        // such a file is checked whole.
        if (b[at] != 0xFF) return {};
        while (at < n && b[at] == 0xFF) ++at;
        if (at >= n) return {HeaderEnd::NeedMore};
        const unsigned char marker = b[at++];
        if (marker == 0x00 || marker == 0xD8 || marker == 0xD9) return {};
        if ((marker >= 0xD0 && marker <= 0xD7) || marker == 0x01) continue;  // no length
        if (at + 2 > n) return {HeaderEnd::NeedMore};
        const std::size_t length = std::size_t{b[at]} << 8 | b[at + 1];
        if (length < 2) return {};
        if (marker == 0xDA) return {HeaderEnd::Found, at + length};
        at += length;
    }
}

/// The first `wanted` bytes that valid base64 `text` of `total` bytes stands for, or more;
/// nothing when they reach into its last group (decode it whole then).
std::optional<foundation::Bytes> leadingBytes(std::string_view text, std::size_t total, std::size_t wanted) {
    // Whole groups before the last one decode on their own to the first bytes.
    const std::size_t groups = (wanted + 2) / 3;
    if (total == 0 || groups > (total - 1) / 3) return std::nullopt;
    return foundation::decodeBase64(text.substr(0, groups * 4));
}

/// A picture checked from its base64 text, with its bytes when they had to be decoded whole.
struct CheckedText {
    Checked checked;
    std::optional<foundation::ByteBuffer> whole;
};

/// As `check`, for the bytes that valid base64 `text` stands for: a JPEG's header alone when
/// it can be found plainly, otherwise the whole bytes, decoded for the check.
std::optional<CheckedText> checkText(std::string_view text, std::size_t total) {
    for (std::size_t wanted = std::size_t{64} << 10;; wanted *= 4) {
        const std::optional<foundation::Bytes> lead = leadingBytes(text, total, wanted);
        if (!lead) break;
        // JPEG is the first codec tried: bytes it matches are checked as a JPEG.
        if (codecs().front() != &jpegCodec() || !jpegCodec().matches(*lead)) break;
        const HeaderEnd header = jpegHeaderEnd(*lead);
        if (header.kind == HeaderEnd::Unsure) break;
        if (header.kind == HeaderEnd::Found && header.end <= lead->size()) {
            auto checked = check(std::string_view(*lead).substr(0, header.end));
            if (!checked) return std::nullopt;
            return CheckedText{*checked, std::nullopt};
        }
    }
    std::optional<foundation::ByteBuffer> whole = foundation::decodeBase64Unwritten(text);
    if (!whole) return std::nullopt;
    auto checked = check(whole->view());
    if (!checked) return std::nullopt;
    return CheckedText{*checked, std::move(whole)};
}

}  // namespace

std::optional<Image> Image::fromBase64(foundation::SharedSpan text, std::size_t bytes) {
    auto checked = checkText(text.view(), bytes);
    // Checking read the text: its pages need not stay until it is drawn.
    text.evict();
    if (!checked) return std::nullopt;
    const Checked& c = checked->checked;
    // Photographs keep their text. Other pictures keep the bytes decoded to check them, as a
    // painter may read a PNG's rows from them as it paints.
    if (checked->whole && c.codec != &jpegCodec())
        return Image(std::make_shared<const Source>(*c.codec, c.info, Encoded(std::move(*checked->whole))));
    return Image(std::make_shared<const Source>(*c.codec, c.info, Encoded(Text{std::move(text), bytes})));
}

std::optional<Image> Image::fromData(std::string_view bytes) {
    const auto checked = check(bytes);
    if (!checked) return std::nullopt;
    return Image(std::make_shared<const Source>(*checked->codec, checked->info, Encoded(std::string(bytes))));
}

std::optional<Image> Image::adoptData(std::string&& bytes) {
    const auto checked = check(bytes);
    if (!checked) return std::nullopt;
    return Image(std::make_shared<const Source>(*checked->codec, checked->info, Encoded(std::move(bytes))));
}

std::optional<Image> Image::adoptData(foundation::ByteBuffer&& bytes) {
    const auto checked = check(bytes.view());
    if (!checked) return std::nullopt;
    return Image(std::make_shared<const Source>(*checked->codec, checked->info, Encoded(std::move(bytes))));
}

int Image::width() const { return source_ ? source_->info().width() : 0; }

int Image::height() const { return source_ ? source_->info().height() : 0; }

bool Image::opaque() const { return source_ && source_->info().opaque; }

std::shared_ptr<const PixelBuffer> Image::pixels(int width, int height) const {
    return source_ ? source_->pixels(width, height) : nullptr;
}

std::size_t Image::retainedBytes() const { return source_ ? source_->retainedBytes() : 0; }

bool Image::hasPixels(int width, int height) const { return source_ && source_->hasPixels(width, height); }
bool Image::hasOrIsDecoding(int width, int height) const {
    return source_ && source_->hasOrIsDecoding(width, height);
}

std::shared_ptr<const DecodingRows> Image::rowsBeingDecoded(int width, int height) const {
    return source_ ? source_->rowsBeingDecoded(width, height) : nullptr;
}

std::size_t Image::decodeBytes(int width, int height) const {
    return source_ ? source_->decodeBytes(width, height) : 0;
}

void Image::releasePixels() const {
    if (source_) source_->releasePixels();
}

std::string_view Image::encodedBytes() const { return source_ ? source_->encodedBytes() : std::string_view(); }

}  // namespace platform::imaging
