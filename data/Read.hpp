// The shared container and the read operations, each giving a value, nothing or wrong shape.
#pragma once

#include <cstddef>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "data/Decode.hpp"
#include "platform/foundation/Console.hpp"
#include "platform/foundation/Files.hpp"
#include "platform/imaging/Image.hpp"

namespace data {

inline constexpr std::string_view appGroupIdentifier = "group.com.pemo.Roamlet.wormhole";

using Container = std::optional<std::filesystem::path>;
using platform::imaging::Image;

enum class ReadStatus {
    Value,       ///< decoded, and of the expected shape
    Nothing,     ///< no container, unreadable file, JSON that does not parse, or no image
    WrongShape,  ///< valid JSON of another shape: the caller stops reading
};

/// Why a read gave nothing or the wrong shape, for tools that explain outcomes.
enum class ReadReason {
    None,
    AbsentContainer,
    Missing,       ///< no such file
    Unreadable,    ///< there, but not readable as a file (or in a folder that cannot be searched)
    TooLarge,      ///< larger than its format's ceiling: not read at all
    ParseFailure,  ///< not JSON, or a bare value at the top level
    WrongShape,
    Base64,        ///< the first string is not base64
    NotAnImage,    ///< base64, but not a picture in a known format
};

template <class T>
struct ReadResult {
    ReadStatus status = ReadStatus::Nothing;
    T value{};
    ReadReason reason = ReadReason::None;
};

// Each format has a ceiling on its file's size, so that no file, however large, sparse or
// growing, takes a widget process (about 30 MB in all, with the drawing) past its memory:
// a larger file is refused from its size, before it is read, as a file that cannot be read.

/// Texts are titles and a memory's text: a few hundred bytes, of which a widget shows a few
/// lines. Held three times at most (the bytes, the text, the widget's state) and laid out,
/// 64 KiB of text stays well under a megabyte.
inline constexpr std::size_t maxTextFileBytes = std::size_t{64} << 10;

/// String and pair lists hold names: about 250 countries at the most, 50 states, 7
/// continents, a few kilobytes. 256 KiB leaves room for a hundred times the longest real
/// list; decoded (its text twice, and up to `maxJsonValues` values of about 100 bytes) it
/// stays near 2 MB.
inline constexpr std::size_t maxListFileBytes = std::size_t{256} << 10;

/// Image lists hold base64 photos and maps: a phone's photo is a few megabytes, a third
/// more as base64. Reading holds the file and the decoded bytes of one string together
/// (1.75 times the file); the decoded bytes then stay with the image until it is drawn
/// within the decoders' own budget. 10 MiB keeps the read under 18 MB and an image's
/// bytes under 8 MB, and takes a 7 MB photo.
inline constexpr std::size_t maxImageFileBytes = std::size_t{10} << 20;

/// The values of one JSON file, counted before it is parsed: parsing costs up to about 100
/// bytes a value, and an image list keeps a few hundred bytes for each string, however
/// short. The longest real list, a pair for each of about 250 countries, holds some 1,250
/// values; 16,384 leaves room for ten times that and keeps a list under a few megabytes.
inline constexpr std::size_t maxJsonValues = 16'384;

/// The container shared with the host app, as the request's file manager finds it, or nothing.
Container resolveContainer(const platform::foundation::FileManager& fileManager);

std::optional<std::string> readTextFile(const Container& container, std::string_view name);
/// As readTextFile, with the reason when there is no text.
ReadResult<std::string> readText(const Container& container, std::string_view name);
ReadResult<std::vector<std::string>> readStringList(const Container& container, std::string_view name,
                                                    platform::foundation::Console& console);
ReadResult<std::vector<Pair>> readPairList(const Container& container, std::string_view name,
                                           platform::foundation::Console& console);
ReadResult<Image> readFirstImage(const Container& container, std::string_view name,
                                 platform::foundation::Console& console);
ReadResult<std::vector<Image>> readImageList(const Container& container, std::string_view name,
                                             platform::foundation::Console& console);

/// The one console line of a JSON parse failure.
inline constexpr std::string_view decodingErrorLine = "error decoding data";

}  // namespace data
