// The read operations: find and read a container file, then hand its bytes to the decoders.
#include "data/Read.hpp"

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

/// Reads a string list and hands its strings to `use`. A list of plain strings is used in place,
/// as views into the file's bytes, so that megabytes of base64 are not copied before decoding.
template <class T, class Use>
ReadResult<T> withStrings(const Container& container, std::string_view name, foundation::Console& console,
                          Use use) {
    ReadResult<foundation::ByteBuffer> bytes = mapJsonBytes(container, name, maxImageFileBytes);
    if (bytes.status != ReadStatus::Value) return withoutValue<T>(bytes);
    const std::string_view view = bytes.value.view();
    const ReadResult<T> tooLarge{ReadStatus::Nothing, {}, ReadReason::TooLarge};
    ReadResult<T> result;
    std::size_t values = 0;
    if (auto plain = scanPlainStringList(view, values)) {
        if (values > maxJsonValues) return tooLarge;
        result = use(*plain);
    } else {
        if (countJsonValues(view, maxJsonValues + 1) > maxJsonValues) return tooLarge;
        Decoded<std::vector<std::string>> decoded = decodeStringList(view);
        if (bytes.value.damaged()) return {ReadStatus::Nothing, {}, ReadReason::Unreadable};
        ReadResult<std::vector<std::string>> strings = fromDecoded(std::move(decoded), console);
        if (strings.status != ReadStatus::Value) return withoutValue<T>(strings);
        result = use(std::vector<std::string_view>(strings.value.begin(), strings.value.end()));
    }
    // A mapped file cut short while it was read gave zeros, not its bytes.
    if (bytes.value.damaged()) return {ReadStatus::Nothing, {}, ReadReason::Unreadable};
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
    return withStrings<Image>(container, name, console, [](const std::vector<std::string_view>& strings) {
        // Only the first string counts; an empty list stands for the empty string, which is no image.
        DecodedImage decoded = decodeImage(strings.empty() ? std::string_view() : strings.front());
        if (!decoded.image) return ReadResult<Image>{ReadStatus::Nothing, {}, reasonOf(decoded.failure)};
        return ReadResult<Image>{ReadStatus::Value, std::move(*decoded.image), ReadReason::None};
    });
}

ReadResult<std::vector<Image>> readImageList(const Container& container, std::string_view name,
                                             foundation::Console& console) {
    return withStrings<std::vector<Image>>(
        container, name, console, [](const std::vector<std::string_view>& strings) {
            std::vector<Image> images;
            images.reserve(strings.size());
            for (std::string_view text : strings) {
                DecodedImage decoded = decodeImage(text);
                images.push_back(decoded.image ? std::move(*decoded.image) : Image());
            }
            return ReadResult<std::vector<Image>>{ReadStatus::Value, std::move(images), ReadReason::None};
        });
}

}  // namespace data
