// The orientation tag of an EXIF block.
#pragma once

#include <optional>
#include <string_view>

#include "platform/imaging/Codec.hpp"

namespace platform::imaging {

/// The orientation recorded in an EXIF block ("Exif\0\0" then a TIFF structure), or nothing
/// when the block has none or is malformed.
std::optional<Orientation> exifOrientation(std::string_view block);

}  // namespace platform::imaging
