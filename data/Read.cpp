// The read operations: find and read a container file, then hand its bytes to the decoders.
#include "data/Read.hpp"

#include <memory>

#include "platform/foundation/Files.hpp"

namespace data {

namespace foundation = platform::foundation;

namespace {

/// The whole file, or nothing with the reason it could not be read. Writes nothing.
ReadResult<foundation::Bytes> readBytes(const Container& container, std::string_view name, std::size_t ceiling) {
    if (!container) return {ReadStatus::Nothing, {}, ReadReason::AbsentContainer};
    foundation::FileRead read = foundation::readWholeFile(*container / name, ceiling);
    switch (read.error) {
    case foundation::FileError::None: return {ReadStatus::Value, std::move(*read.bytes), ReadReason::None};
    // The reasons are for tools: a widget treats them all alike.
    case foundation::FileError::Missing: return {ReadStatus::Nothing, {}, ReadReason::Missing};
    case foundation::FileError::Unreadable: return {ReadStatus::Nothing, {}, ReadReason::Unreadable};
    case foundation::FileError::TooLarge: return {ReadStatus::Nothing, {}, ReadReason::TooLarge};
    }
    return {ReadStatus::Nothing, {}, ReadReason::Unreadable};
}

/// As readBytes, for a JSON file: one holding more values than a widget could keep is too
/// large as well, found before it is parsed.
ReadResult<foundation::Bytes> readJsonBytes(const Container& container, std::string_view name, std::size_t ceiling) {
    ReadResult<foundation::Bytes> bytes = readBytes(container, name, ceiling);
    if (bytes.status == ReadStatus::Value && countJsonValues(bytes.value, maxJsonValues + 1) > maxJsonValues) {
        return {ReadStatus::Nothing, {}, ReadReason::TooLarge};
    }
    return bytes;
}

/// As readBytes, for an image list: mapped rather than copied when large. Its values are
/// counted by the caller, in the pass that scans it.
ReadResult<foundation::ByteBuffer> mapJsonBytes(const Container& container, std::string_view name,
                                               std::size_t ceiling) {
    if (!container) return {ReadStatus::Nothing, {}, ReadReason::AbsentContainer};
    foundation::FileMap map = foundation::mapWholeFile(*container / name, ceiling);
    switch (map.error) {
    case foundation::FileError::None: break;
    case foundation::FileError::Missing: return {ReadStatus::Nothing, {}, ReadReason::Missing};
    case foundation::FileError::Unreadable: return {ReadStatus::Nothing, {}, ReadReason::Unreadable};
    case foundation::FileError::TooLarge: return {ReadStatus::Nothing, {}, ReadReason::TooLarge};
    }
    return {ReadStatus::Value, std::move(*map.bytes), ReadReason::None};
}

/// Turns a decoding into a read outcome; a parse failure prints the one console line.
template <class T>
ReadResult<T> fromDecoded(Decoded<T>&& decoded, foundation::Console& console) {
    switch (decoded.status) {
    case DecodeStatus::Value:
        return {ReadStatus::Value, std::move(decoded.value), ReadReason::None};
    case DecodeStatus::WrongShape:
        return {ReadStatus::WrongShape, {}, ReadReason::WrongShape};
    case DecodeStatus::ParseFailure:
        break;
    }
    console.print(decodingErrorLine);
    return {ReadStatus::Nothing, {}, ReadReason::ParseFailure};
}

/// The same outcome for another value type, when there is no value to carry over.
template <class To, class From>
ReadResult<To> withoutValue(const ReadResult<From>& result) {
    return {result.status, {}, result.reason};
}

ReadReason reasonOf(ImageFailure failure) {
    switch (failure) {
    case ImageFailure::None: return ReadReason::None;
    case ImageFailure::Base64: return ReadReason::Base64;
    case ImageFailure::NotAnImage: return ReadReason::NotAnImage;
    }
    return ReadReason::None;
}

/// One string of a list: a view into the file's bytes, which `file` holds when the string may
/// be kept as it is; otherwise a view into a copy that lasts only while it is used.
struct ListString {
    std::string_view text;
    std::shared_ptr<const foundation::ByteBuffer> file;
};

/// Decodes one string of a list into an image, keeping the mapped file's text when it can.
DecodedImage decodeListImage(const ListString& string) {
    // Text in memory rather than in a file's pages would cost more kept than decoded.
    if (string.file && string.file->mapsFile()) return decodeImage(foundation::SharedSpan(string.file, string.text));
    return decodeImage(string.text);
}

/// Reads a string list and hands its strings to `use`. A list of plain strings is used in place,
/// as views into the file's bytes, so that megabytes of base64 are not copied before decoding.
template <class T, class Use>
ReadResult<T> withStrings(const Container& container, std::string_view name, foundation::Console& console,
                          Use use) {
    ReadResult<foundation::ByteBuffer> bytes = mapJsonBytes(container, name, maxImageFileBytes);
    if (bytes.status != ReadStatus::Value) return withoutValue<T>(bytes);
    // Shared, so that images may keep their text in it (a mapped file stays mapped while they do).
    const auto file = std::make_shared<const foundation::ByteBuffer>(std::move(bytes.value));
    const std::string_view view = file->view();
    const ReadResult<T> tooLarge{ReadStatus::Nothing, {}, ReadReason::TooLarge};
    ReadResult<T> result;
    std::size_t values = 0;
    // Read from the file a piece at a time rather than through the map: megabytes of photo
    // text would otherwise be brought into the map to be scanned, then evicted.
    foundation::BytePieces pieces(file.get(), view);
    auto plain = scanPlainStringList(pieces, view, values);
    if (pieces.failed()) return {ReadStatus::Nothing, {}, ReadReason::Unreadable};
    if (plain) {
        if (values > maxJsonValues) return tooLarge;
        std::vector<ListString> strings;
        strings.reserve(plain->size());
        for (std::string_view text : *plain) strings.push_back({text, file});
        result = use(strings);
    } else {
        if (countJsonValues(view, maxJsonValues + 1) > maxJsonValues) return tooLarge;
        Decoded<std::vector<std::string>> decoded = decodeStringList(view);
        if (file->damaged()) return {ReadStatus::Nothing, {}, ReadReason::Unreadable};
        ReadResult<std::vector<std::string>> strings = fromDecoded(std::move(decoded), console);
        if (strings.status != ReadStatus::Value) return withoutValue<T>(strings);
        std::vector<ListString> copies;
        copies.reserve(strings.value.size());
        for (const std::string& text : strings.value) copies.push_back({text, nullptr});
        result = use(copies);
    }
    // A mapped file cut short while it was read gave zeros, not its bytes.
    if (file->damaged()) return {ReadStatus::Nothing, {}, ReadReason::Unreadable};
    // What the images kept is read again from the file when they draw.
    file->evict(view);
    return result;
}

}  // namespace

Container resolveContainer(const foundation::FileManager& fileManager) {
    return fileManager.containerURLForSecurityApplicationGroupIdentifier(appGroupIdentifier);
}

ReadResult<std::string> readText(const Container& container, std::string_view name) {
    ReadResult<foundation::Bytes> bytes = readBytes(container, name, maxTextFileBytes);
    if (bytes.status != ReadStatus::Value) return withoutValue<std::string>(bytes);
    return {ReadStatus::Value, decodeText(bytes.value), ReadReason::None};
}

std::optional<std::string> readTextFile(const Container& container, std::string_view name) {
    ReadResult<std::string> text = readText(container, name);
    if (text.status != ReadStatus::Value) return std::nullopt;
    return std::move(text.value);
}

ReadResult<std::vector<std::string>> readStringList(const Container& container, std::string_view name,
                                                    foundation::Console& console) {
    ReadResult<foundation::Bytes> bytes = readJsonBytes(container, name, maxListFileBytes);
    if (bytes.status != ReadStatus::Value) return withoutValue<std::vector<std::string>>(bytes);
    return fromDecoded(decodeStringList(bytes.value), console);
}

ReadResult<std::vector<Pair>> readPairList(const Container& container, std::string_view name,
                                           foundation::Console& console) {
    ReadResult<foundation::Bytes> bytes = readJsonBytes(container, name, maxListFileBytes);
    if (bytes.status != ReadStatus::Value) return withoutValue<std::vector<Pair>>(bytes);
    return fromDecoded(decodePairList(bytes.value), console);
}

ReadResult<Image> readFirstImage(const Container& container, std::string_view name,
                                 foundation::Console& console) {
    return withStrings<Image>(container, name, console, [](const std::vector<ListString>& strings) {
        // Only the first string counts; an empty list stands for the empty string, which is no image.
        DecodedImage decoded = strings.empty() ? decodeImage(std::string_view()) : decodeListImage(strings.front());
        if (!decoded.image) return ReadResult<Image>{ReadStatus::Nothing, {}, reasonOf(decoded.failure)};
        return ReadResult<Image>{ReadStatus::Value, std::move(*decoded.image), ReadReason::None};
    });
}

ReadResult<std::vector<Image>> readImageList(const Container& container, std::string_view name,
                                             foundation::Console& console) {
    return withStrings<std::vector<Image>>(
        container, name, console, [](const std::vector<ListString>& strings) {
            std::vector<Image> images;
            images.reserve(strings.size());
            for (const ListString& string : strings) {
                DecodedImage decoded = decodeListImage(string);
                images.push_back(decoded.image ? std::move(*decoded.image) : Image());
            }
            return ReadResult<std::vector<Image>>{ReadStatus::Value, std::move(images), ReadReason::None};
        });
}

}  // namespace data
