// Pure decoding of the container file formats: bytes in, values out, no files and no console.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/foundation/ByteBuffer.hpp"
#include "platform/imaging/Image.hpp"

namespace data {

using Pair = std::pair<std::string, std::string>;

enum class DecodeStatus {
    Value,         ///< the bytes are JSON of the expected shape
    ParseFailure,  ///< not JSON, or a bare value at the top level
    WrongShape,    ///< valid JSON of another shape
};

template <class T>
struct Decoded {
    DecodeStatus status = DecodeStatus::ParseFailure;
    T value{};
};

/// The bytes as text, unchanged; the empty text when they are not valid UTF-8.
std::string decodeText(std::string_view bytes);

/// An array whose elements are all strings, in file order.
Decoded<std::vector<std::string>> decodeStringList(std::string_view bytes);

/// The strings of a JSON array of plain strings, as views into `bytes`, found in one pass
/// without building a JSON tree. Plain means printable ASCII with no escapes, in standard JSON
/// (no byte-order mark, no trailing comma). Nothing for any other bytes, which only the full
/// parser can decide: this is a shortcut for large base64 lists, never a different answer.
std::optional<std::vector<std::string_view>> scanPlainStringList(std::string_view bytes);
/// As above, also counting the values as `countJsonValues` does (with no stop), in the same
/// pass: set when the list is taken.
std::optional<std::vector<std::string_view>> scanPlainStringList(std::string_view bytes, std::size_t& values);
/// As above, taking the bytes of `run` from `pieces` (which hands out `run` itself, or the
/// same bytes read from its file): the strings are views into `run`.
std::optional<std::vector<std::string_view>> scanPlainStringList(platform::foundation::BytePieces& pieces,
                                                                  std::string_view run, std::size_t& values);

/// An upper bound of the number of JSON values in `bytes`: one, and one more for each byte
/// `[`, `{`, `,` or `:` (a member's key counts as a value), counted no further than `stopAt`.
/// Tells what parsing would cost before it is paid, in one pass that builds nothing; bytes
/// that are not JSON at all count too.
std::size_t countJsonValues(std::string_view bytes, std::size_t stopAt);

/// An array of objects whose values are all strings: one pair per object holding both "key"
/// and "value", in file order; objects lacking either are skipped, other members ignored.
Decoded<std::vector<Pair>> decodePairList(std::string_view bytes);

/// Why one base64 string gave no image.
enum class ImageFailure {
    None,
    Base64,      ///< not standard base64 with padding
    NotAnImage,  ///< base64, but the bytes are no picture in a known format
};

struct DecodedImage {
    std::optional<platform::imaging::Image> image;  ///< set exactly when failure is None
    ImageFailure failure = ImageFailure::None;
};

/// One image from its base64 text. The empty text decodes to no bytes, which are no image.
DecodedImage decodeImage(std::string_view base64);
/// As above, with the same outcomes, for text the image may keep: the text is checked
/// without being decoded (but for the picture's header), and the image decodes it again when
/// it draws (see Image::fromBase64).
DecodedImage decodeImage(platform::foundation::SharedSpan base64);

}  // namespace data
