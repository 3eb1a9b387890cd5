// A report of what each container file gives when a widget reads it, for people and for tools.
#pragma once

#include <array>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "data/Read.hpp"
#include "platform/foundation/Console.hpp"

namespace data {

/// How a widget reads a file.
enum class FileFormat {
    Text,        ///< "text"
    StringList,  ///< "string-list"
    PairList,    ///< "pair-list"
    FirstImage,  ///< "first-image": the image of the first string
    ImageList,   ///< "image-list": one image per string
    Unused,      ///< "unused": no widget reads it
};

struct ImageSize {
    int width = 0;
    int height = 0;
    bool operator==(const ImageSize&) const = default;
};

/// A read's value: none unless the outcome is a value; an empty image has size 0 × 0.
using InspectValue = std::variant<std::monostate, std::string, std::vector<std::string>,
                                  std::vector<Pair>, ImageSize, std::vector<ImageSize>>;

struct InspectedFile {
    std::string name;
    FileFormat format = FileFormat::Unused;
    ReadStatus outcome = ReadStatus::Nothing;
    ReadReason reason = ReadReason::None;
    InspectValue value;
};

struct InspectReport {
    Container container;
    std::vector<InspectedFile> files;  ///< data1.txt to data14.txt, in order
};

/// The format each of data1.txt to data14.txt is read as.
FileFormat formatOf(int fileNumber);

std::string_view formatName(FileFormat format);
std::string_view outcomeName(ReadStatus status);
/// Empty for no reason, and for the wrong shape, which the outcome already says.
std::string_view reasonName(ReadReason reason);

/// Reads every file on its own, as the widget reading it would (no read stops another), and
/// prints the decoding-failure line to the console for each file that is not JSON. The unused
/// file is not read: its outcome is nothing, with no reason.
InspectReport inspectContainer(const Container& container, platform::foundation::Console& console);

/// {"container": dir or null, "files": [{"name", "format", "outcome", "reason", "value"}, ...]}
std::string inspectJson(const InspectReport& report);

/// The table's cells: a heading row, then one row per file with its name, format, outcome,
/// reason ("-" for none) and a short summary of its value.
using InspectRow = std::array<std::string, 5>;
std::vector<InspectRow> inspectRows(const InspectReport& report);

/// An aligned table with one line per file, its reason in words ("too large") and a short
/// summary of each value.
std::string inspectTable(const InspectReport& report);

}  // namespace data
