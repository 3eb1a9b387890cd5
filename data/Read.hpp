// The shared container and the read operations, each giving a value, nothing or wrong shape.
#pragma once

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
    Unreadable,    ///< there, but not readable as a file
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
