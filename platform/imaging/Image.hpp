// Images: checked when made from bytes, decoded at the size they are drawn.
#pragma once

#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/foundation/ByteBuffer.hpp"
#include "platform/foundation/SharedSpan.hpp"
#include "platform/foundation/ZeroedAllocator.hpp"

namespace platform::imaging {

/// Pixels in Cairo's ARGB32 layout: premultiplied alpha, native-endian 32-bit words, rows of
/// `stride` bytes. Bytes added by `resize` are zeros (transparent) without being written.
struct PixelBuffer {
    using Bytes = std::vector<std::uint8_t, foundation::ZeroedAllocator<std::uint8_t>>;
    int width = 0;
    int height = 0;
    int stride = 0;
    Bytes data;
};

/// The rows of a picture being decoded at one size, handed on as they are made, top row first:
/// a painter can draw from the upper rows while the lower ones are still being decoded. Rows
/// come only when they are made in order, into the buffer the pixels end in (a picture stored
/// upright); otherwise they all come at the end.
class DecodingRows {
public:
    DecodingRows(int width, int height) : width_(width), height_(height) {}
    DecodingRows(const DecodingRows&) = delete;
    DecodingRows& operator=(const DecodingRows&) = delete;

    int width() const { return width_; }
    int height() const { return height_; }

    /// What has been made. Rows [0, rows) of `data` are final while the decode goes on; once it
    /// has ended, `whole` holds the picture's pixels (nothing when the decode failed).
    struct Ready {
        const std::uint8_t* data = nullptr;
        int width = 0;
        int height = 0;
        int stride = 0;
        int rows = 0;
        bool ended = false;
        std::shared_ptr<const PixelBuffer> whole;
    };
    /// Waits until rows [0, rows) are made, or the decode has ended.
    Ready waitFor(int rows) const;

    /// For the decode. The pixels will be made in `buffer` top row first, and stay there until
    /// `end`: false (and no rows handed on before the end) when the buffer is not of the size
    /// asked for.
    bool begin(const PixelBuffer& buffer);
    /// Rows [0, rows) of the buffer are final.
    void made(int rows);
    /// Keeps the pixels of a decode given up on after `begin`, which painters may be reading.
    void retain(PixelBuffer&& pixels);
    /// The decode is over: `whole` is the picture's pixels, or nothing.
    void end(std::shared_ptr<const PixelBuffer> whole);

private:
    const int width_, height_;
    mutable std::mutex mutex_;
    mutable std::condition_variable changed_;
    Ready ready_;
    mutable std::vector<int> awaited_;  ///< the rows readers wait for
    std::shared_ptr<const PixelBuffer> retained_;
};

/// A decoded picture: an immutable value, cheap to copy. An empty image
/// (`Image()`) has no pixels and draws nothing.
class Image {
public:
    Image() = default;

    /// An image when the bytes are a picture in a known format (JPEG, PNG, WebP, HEIF) whose
    /// header and structure are sound; nothing for corrupt or unknown bytes.
    static std::optional<Image> fromData(std::string_view bytes);
    /// As `fromData`, taking over the bytes instead of copying them (a large photo need not
    /// be held twice).
    static std::optional<Image> adoptData(std::string&& bytes);
    static std::optional<Image> adoptData(foundation::ByteBuffer&& bytes);
    /// As `fromData` for the bytes that the base64 `text` stands for, which must be valid
    /// (`foundation::checkBase64` gave `bytes` for it). A JPEG keeps the text: only its header
    /// is decoded to check it (when its segments are laid out plainly; otherwise it is decoded
    /// whole and let go), and the text is decoded again each time pixels are made, a part at
    /// a time as the decoder reads it, the text's mapped pages leaving the resident set as they
    /// are read. A text whose mapped file was cut short or changed since then gives no pixels. Other formats are decoded
    /// whole and keep their bytes, as `adoptData`.
    static std::optional<Image> fromBase64(foundation::SharedSpan text, std::size_t bytes);

    bool empty() const { return !source_; }
    /// The picture's own size in pixels (after its orientation); 0 × 0 when empty.
    int width() const;
    int height() const;
    /// True when every pixel the image gives is fully opaque (a format without transparency):
    /// its coverage is that of the rectangle it fills, known without decoding it.
    bool opaque() const;

    /// The picture scaled to fit exactly `width` × `height` pixels, decoded straight to a
    /// bounded size (never the whole picture first when it is larger). The last size asked
    /// for is kept, so repeated draws at one size decode once; safe from any thread.
    /// Nothing when empty, when a side is outside 1...`maxPixelRequestSide`, or when the
    /// pixels cannot be decoded after all: a file damaged past its header (a JPEG cut short
    /// still gives the rows before the cut), or a picture whose format must be decoded whole
    /// and is too large for a widget process (a progressive JPEG past about 5 megapixels, a
    /// lossless WebP past about 3.5, a HEIF picture past about 1 without an embedded
    /// thumbnail).
    std::shared_ptr<const PixelBuffer> pixels(int width, int height) const;

    /// What an image keeps between requests, in bytes (for measurement): its encoded bytes
    /// (its base64 text when that is held in memory, nothing when it is a file's mapped
    /// pages) or, once drawn, its pixels at the largest drawn size when those are fewer; plus the
    /// pixels of the last size asked for.
    std::size_t retainedBytes() const;

    /// True when `pixels(width, height)` would hand back pixels already made.
    bool hasPixels(int width, int height) const;
    /// The rows of a decode of this size under way now, as they are made; nothing when none is
    /// (the pixels are held, or not yet asked for: `pixels` gives them).
    std::shared_ptr<const DecodingRows> rowsBeingDecoded(int width, int height) const;
    /// Whether pixels of this size are held, or being decoded for another drawing now.
    bool hasOrIsDecoding(int width, int height) const;
    /// About how many bytes a decode to `width` x `height` holds while it runs: the encoded
    /// bytes, the format library's working memory and the pixels made (for bounding decodes
    /// that run side by side).
    std::size_t decodeBytes(int width, int height) const;
    /// True when both stand for the same picture (one made from the other by copying).
    bool sharesPicture(const Image& other) const { return source_ == other.source_; }
    /// The file the image was made from, for a painter that reads a PNG file's rows itself
    /// as it paints; valid while the image lives. Empty when the image does not keep its file
    /// (its pixels stand in for it once decoded).
    std::string_view encodedBytes() const;

    /// Lets go of the pixels of the last size asked for (never of those that stand in for the
    /// picture's bytes), for a painter done with this image: the next request decodes again.
    void releasePixels() const;

    class Source;  ///< defined in Image.cpp

private:
    explicit Image(std::shared_ptr<const Source> source) : source_(std::move(source)) {}
    std::shared_ptr<const Source> source_;
};

/// No widget canvas is larger than 364 × 382 points at scale 3: no image is ever drawn with
/// more pixels than this on either side.
inline constexpr int maxDrawnPixelWidth = 364 * 3;
inline constexpr int maxDrawnPixelHeight = 382 * 3;

/// Largest side `Image::pixels` serves (room for an image drawn zoomed past its frame);
/// larger requests get nothing.
inline constexpr int maxPixelRequestSide = 4 * (maxDrawnPixelWidth > maxDrawnPixelHeight ? maxDrawnPixelWidth
                                                                                         : maxDrawnPixelHeight);

}  // namespace platform::imaging
