// The inspect report: each file read as its widget reads it, written as JSON or as a table.
#include "data/Inspect.hpp"

#include <algorithm>
#include <array>
#include <charconv>

#include "platform/foundation/Json.hpp"

namespace data {

namespace foundation = platform::foundation;

namespace {

constexpr int fileCount = 14;

constexpr std::array<FileFormat, fileCount> formats = {
    FileFormat::Text,        FileFormat::StringList, FileFormat::StringList, FileFormat::PairList,
    FileFormat::Unused,      FileFormat::ImageList,  FileFormat::FirstImage, FileFormat::Text,
    FileFormat::Text,        FileFormat::FirstImage, FileFormat::FirstImage, FileFormat::FirstImage,
    FileFormat::StringList,  FileFormat::FirstImage,
};

ImageSize sizeOf(const Image& image) {
    if (image.empty()) return {};
    return {image.width(), image.height()};
}

template <class T, class Convert>
InspectedFile describe(const std::string& name, FileFormat format, ReadResult<T>&& result, Convert convert) {
    InspectedFile file{name, format, result.status, result.reason, {}};
    if (result.status == ReadStatus::Value) file.value = convert(std::move(result.value));
    return file;
}

InspectedFile inspectFile(const Container& container, int number, foundation::Console& console) {
    const std::string name = "data" + std::to_string(number) + ".txt";
    const FileFormat format = formatOf(number);
    auto same = [](auto&& value) { return InspectValue(std::move(value)); };
    switch (format) {
    case FileFormat::Text:
        return describe(name, format, readText(container, name), same);
    case FileFormat::StringList:
        return describe(name, format, readStringList(container, name, console), same);
    case FileFormat::PairList:
        return describe(name, format, readPairList(container, name, console), same);
    case FileFormat::FirstImage:
        return describe(name, format, readFirstImage(container, name, console),
                        [](Image&& image) { return InspectValue(sizeOf(image)); });
    case FileFormat::ImageList:
        return describe(name, format, readImageList(container, name, console),
                        [](std::vector<Image>&& images) {
                            std::vector<ImageSize> sizes;
                            sizes.reserve(images.size());
                            for (const auto& image : images) sizes.push_back(sizeOf(image));
                            return InspectValue(std::move(sizes));
                        });
    case FileFormat::Unused:
        break;
    }
    return InspectedFile{name, format, ReadStatus::Nothing, ReadReason::None, {}};
}

// JSON

foundation::JsonValue jsonNull() { return foundation::JsonValue{nullptr}; }

foundation::JsonValue jsonSize(ImageSize size) {
    return foundation::JsonValue{foundation::JsonObject{
        {"width", foundation::jsonInteger(size.width)},
        {"height", foundation::jsonInteger(size.height)},
    }};
}

foundation::JsonValue jsonOf(const InspectValue& value) {
    struct Visitor {
        foundation::JsonValue operator()(std::monostate) const { return jsonNull(); }
        foundation::JsonValue operator()(const std::string& text) const { return foundation::jsonString(text); }
        foundation::JsonValue operator()(const std::vector<std::string>& strings) const {
            foundation::JsonArray array;
            for (const auto& s : strings) array.push_back(foundation::jsonString(s));
            return foundation::JsonValue{std::move(array)};
        }
        foundation::JsonValue operator()(const std::vector<Pair>& pairs) const {
            foundation::JsonArray array;
            for (const auto& [key, text] : pairs) {
                array.push_back(foundation::JsonValue{
                    foundation::JsonArray{foundation::jsonString(key), foundation::jsonString(text)}});
            }
            return foundation::JsonValue{std::move(array)};
        }
        foundation::JsonValue operator()(ImageSize size) const { return jsonSize(size); }
        foundation::JsonValue operator()(const std::vector<ImageSize>& sizes) const {
            foundation::JsonArray array;
            for (const auto& size : sizes) array.push_back(jsonSize(size));
            return foundation::JsonValue{std::move(array)};
        }
    };
    return std::visit(Visitor{}, value);
}

// Table

std::string plural(std::size_t count, std::string_view singular, std::string_view pluralForm) {
    return std::to_string(count) + " " + std::string(count == 1 ? singular : pluralForm);
}

std::string sizeText(ImageSize size) {
    return std::to_string(size.width) + "\u00D7" + std::to_string(size.height);
}

bool isContinuationByte(char c) { return (static_cast<unsigned char>(c) & 0xC0) == 0x80; }

/// The text in quotes on one line: line ends and other controls escaped, cut after
/// `maxCharacters` code points with an ellipsis.
std::string quoted(std::string_view text, std::size_t maxCharacters) {
    std::string out = "\"";
    std::size_t characters = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (!isContinuationByte(c)) {
            if (characters == maxCharacters) {
                out += "\u2026";
                break;
            }
            ++characters;
        }
        switch (c) {
        case '\n': out += "\\n"; break;
        case '\r': out += "\\r"; break;
        case '\t': out += "\\t"; break;
        case '"': out += "\\\""; break;
        case '\\': out += "\\\\"; break;
        default:
            if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F) {
                constexpr std::string_view hex = "0123456789abcdef";
                const auto byte = static_cast<unsigned char>(c);
                out += "\\x";
                out += hex[byte >> 4];
                out += hex[byte & 0xF];
            } else {
                out += c;
            }
        }
    }
    out += '"';
    return out;
}

/// A reason as the table words it: "too large" for "too-large".
std::string readableReason(std::string_view name) {
    std::string words(name);
    std::replace(words.begin(), words.end(), '-', ' ');
    return words;
}

std::string summary(const InspectValue& value) {
    struct Visitor {
        std::string operator()(std::monostate) const { return "-"; }
        std::string operator()(const std::string& text) const { return quoted(text, 40); }
        std::string operator()(const std::vector<std::string>& strings) const {
            return plural(strings.size(), "string", "strings");
        }
        std::string operator()(const std::vector<Pair>& pairs) const {
            return plural(pairs.size(), "pair", "pairs");
        }
        std::string operator()(ImageSize size) const { return sizeText(size) + " image"; }
        std::string operator()(const std::vector<ImageSize>& sizes) const {
            std::string text = plural(sizes.size(), "image", "images");
            const auto empty = static_cast<std::size_t>(
                std::count(sizes.begin(), sizes.end(), ImageSize{}));
            if (empty > 0) text += ", " + std::to_string(empty) + " empty";
            return text;
        }
    };
    return std::visit(Visitor{}, value);
}

}  // namespace

FileFormat formatOf(int fileNumber) {
    if (fileNumber < 1 || fileNumber > fileCount) return FileFormat::Unused;
    return formats[static_cast<std::size_t>(fileNumber - 1)];
}

std::string_view formatName(FileFormat format) {
    switch (format) {
    case FileFormat::Text: return "text";
    case FileFormat::StringList: return "string-list";
    case FileFormat::PairList: return "pair-list";
    case FileFormat::FirstImage: return "first-image";
    case FileFormat::ImageList: return "image-list";
    case FileFormat::Unused: return "unused";
    }
    return "unused";
}

std::string_view outcomeName(ReadStatus status) {
    switch (status) {
    case ReadStatus::Value: return "value";
    case ReadStatus::Nothing: return "nothing";
    case ReadStatus::WrongShape: return "wrong-shape";
    }
    return "nothing";
}

std::string_view reasonName(ReadReason reason) {
    switch (reason) {
    case ReadReason::None: return {};
    case ReadReason::AbsentContainer: return "absent-container";
    case ReadReason::Missing: return "missing";
    case ReadReason::Unreadable: return "unreadable";
    case ReadReason::TooLarge: return "too-large";
    case ReadReason::ParseFailure: return "parse-failure";
    case ReadReason::WrongShape: return {};
    case ReadReason::Base64: return "base64";
    case ReadReason::NotAnImage: return "not-an-image";
    }
    return {};
}

InspectReport inspectContainer(const Container& container, foundation::Console& console) {
    InspectReport report{container, {}};
    report.files.reserve(fileCount);
    for (int number = 1; number <= fileCount; ++number) {
        report.files.push_back(inspectFile(container, number, console));
    }
    return report;
}

std::string inspectJson(const InspectReport& report) {
    foundation::JsonArray files;
    files.reserve(report.files.size());
    for (const auto& file : report.files) {
        const std::string_view reason = reasonName(file.reason);
        files.push_back(foundation::JsonValue{foundation::JsonObject{
            {"name", foundation::jsonString(file.name)},
            {"format", foundation::jsonString(std::string(formatName(file.format)))},
            {"outcome", foundation::jsonString(std::string(outcomeName(file.outcome)))},
            {"reason", reason.empty() ? jsonNull() : foundation::jsonString(std::string(reason))},
            {"value", jsonOf(file.value)},
        }});
    }
    return foundation::writeJson(foundation::JsonValue{foundation::JsonObject{
        {"container", report.container ? foundation::jsonString(report.container->string()) : jsonNull()},
        {"files", foundation::JsonValue{std::move(files)}},
    }}, true);
}

std::vector<InspectRow> inspectRows(const InspectReport& report) {
    std::vector<InspectRow> rows;
    rows.reserve(report.files.size() + 1);
    rows.push_back({"name", "format", "outcome", "reason", "value"});
    for (const auto& file : report.files) {
        const std::string_view reason = reasonName(file.reason);
        rows.push_back({file.name, std::string(formatName(file.format)),
                        std::string(outcomeName(file.outcome)),
                        reason.empty() ? "-" : readableReason(reason), summary(file.value)});
    }
    return rows;
}

std::string inspectTable(const InspectReport& report) {
    const std::vector<InspectRow> rows = inspectRows(report);
    // Every column but the last holds ASCII only, so bytes are columns.
    std::array<std::size_t, 4> widths{};
    for (const auto& row : rows) {
        for (std::size_t c = 0; c < widths.size(); ++c) widths[c] = std::max(widths[c], row[c].size());
    }
    auto cell = [](std::string text, std::size_t width) {
        text.resize(width + 2, ' ');
        return text;
    };
    std::string table = "container: ";
    table += report.container ? report.container->string() : "none";
    table += '\n';
    for (const auto& row : rows) {
        table += cell(row[0], widths[0]) + cell(row[1], widths[1]) + cell(row[2], widths[2]) +
                 cell(row[3], widths[3]) + row[4] + '\n';
    }
    return table;
}

}  // namespace data
