#include "platform/imaging/Image.hpp"

#include <algorithm>
#include <mutex>
#include <string>
#include <variant>
#include <vector>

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

/// The encoded bytes, in whichever holder they came in.
class Encoded {
public:
    explicit Encoded(std::string&& bytes) : bytes_(std::move(bytes)) {}
    explicit Encoded(foundation::ByteBuffer&& bytes) : bytes_(std::move(bytes)) {}

    std::string_view view() const {
        if (const auto* s = std::get_if<std::string>(&bytes_)) return *s;
        return std::get<foundation::ByteBuffer>(bytes_).view();
    }
    std::size_t size() const { return view().size(); }
    /// Lets the bytes go.
    void clear() { bytes_ = std::string(); }

private:
    std::variant<std::string, foundation::ByteBuffer> bytes_;
};

}  // namespace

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
        std::lock_guard lock(mutex_);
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
        } else if (!failed_) {
            auto decoded = decode(width, height);
            failed_ = !decoded;
            if (decoded) {
                made = decoded->width == width && decoded->height == height
                           ? decoded
                           : std::make_shared<const PixelBuffer>(resize(*decoded, width, height));
            }
        }
        last_ = made;
        if (made) remember(made);
        return made;
    }

    bool hasPixels(int width, int height) const {
        std::lock_guard lock(mutex_);
        return heldAt(width, height) != nullptr;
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
        return encoded_.size() + std::min(info_.workingBytes, decodeMemoryBudget) + output;
    }

    std::size_t retainedBytes() const {
        std::lock_guard lock(mutex_);
        std::size_t total = encoded_.size();
        if (largestPixels_) total += bufferBytes(*largestPixels_);
        if (last_ && last_ != largestPixels_) total += bufferBytes(*last_);
        return total;
    }

    std::string_view encodedBytes() const { return keepPixels_ ? std::string_view() : encoded_.view(); }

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

    /// Sizes made that are looked for among those still held: a few drawings at once.
    static constexpr std::size_t maxRemembered = 8;

    /// Pixels of at least `width` x `height` (fewer when the picture itself is smaller),
    /// turned for display as the codec decodes them.
    std::shared_ptr<const PixelBuffer> decode(int width, int height) const {
        const bool swap = swapsAxes(info_.orientation);
        auto turned = codec_.decode(encoded_.view(), info_, swap ? height : width, swap ? width : height, nullptr);
        if (!turned) return nullptr;
        return std::make_shared<const PixelBuffer>(std::move(*turned));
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

}  // namespace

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

std::shared_ptr<const PixelBuffer> Image::pixels(int width, int height) const {
    return source_ ? source_->pixels(width, height) : nullptr;
}

std::size_t Image::retainedBytes() const { return source_ ? source_->retainedBytes() : 0; }

bool Image::hasPixels(int width, int height) const { return source_ && source_->hasPixels(width, height); }

std::size_t Image::decodeBytes(int width, int height) const {
    return source_ ? source_->decodeBytes(width, height) : 0;
}

void Image::releasePixels() const {
    if (source_) source_->releasePixels();
}

std::string_view Image::encodedBytes() const { return source_ ? source_->encodedBytes() : std::string_view(); }

}  // namespace platform::imaging
