// Count phrases and sorted list phrases. Sort keys of text beyond ASCII come from ICU, which
// is opened the first time such a text is sorted: most lists are plain ASCII, and loading ICU
// costs a short-lived process more than the rest of its reading.
#include "data/Phrase.hpp"

#include <limits>

#include <algorithm>
#include <array>
#include <charconv>
#include <numeric>
#include <optional>

#include <unicode/unorm2.h>
#include <unicode/ustring.h>
#include <unicode/utf16.h>
#include <unicode/uvernum.h>

#include "platform/foundation/SharedLibrary.hpp"

namespace data {

std::string countPhrase(std::size_t count, Noun noun) {
    if (count == 1) return std::string(noun.singularPhrase);
    std::array<char, 24> digits{};
    const auto end = std::to_chars(digits.data(), digits.data() + digits.size(), count).ptr;
    std::string phrase(digits.data(), end);
    phrase += noun.pluralSuffix;
    return phrase;
}

namespace {

// ICU's entry points carry its version (u_strToLower_72): their names as the headers spell them.
#define ROAMLET_ICU_TEXT(x) #x
#define ROAMLET_ICU_NAME(x) ROAMLET_ICU_TEXT(x)

struct Icu {
    decltype(&::u_strFromUTF8WithSub) strFromUTF8WithSub = nullptr;
    decltype(&::u_strToUTF8WithSub) strToUTF8WithSub = nullptr;
    decltype(&::u_strToLower) strToLower = nullptr;
    decltype(&::unorm2_getNFCInstance) getNFCInstance = nullptr;
    decltype(&::unorm2_isNormalized) isNormalized = nullptr;
    decltype(&::unorm2_normalize) normalize = nullptr;
};

/// ICU's common library, opened once; nothing when it cannot be.
const Icu* icu() {
    static const std::optional<Icu> loaded = []() -> std::optional<Icu> {
        platform::foundation::LibrarySymbols symbols("libicuuc.so." ROAMLET_ICU_NAME(U_ICU_VERSION_MAJOR_NUM));
        Icu lib;
        symbols.load(lib.strFromUTF8WithSub, ROAMLET_ICU_NAME(u_strFromUTF8WithSub));
        symbols.load(lib.strToUTF8WithSub, ROAMLET_ICU_NAME(u_strToUTF8WithSub));
        symbols.load(lib.strToLower, ROAMLET_ICU_NAME(u_strToLower));
        symbols.load(lib.getNFCInstance, ROAMLET_ICU_NAME(unorm2_getNFCInstance));
        symbols.load(lib.isNormalized, ROAMLET_ICU_NAME(unorm2_isNormalized));
        symbols.load(lib.normalize, ROAMLET_ICU_NAME(unorm2_normalize));
        if (!symbols.complete()) return std::nullopt;
        return lib;
    }();
    return loaded ? &*loaded : nullptr;
}

#undef ROAMLET_ICU_NAME
#undef ROAMLET_ICU_TEXT

constexpr UChar32 replacementCharacter = 0xFFFD;

std::u16string toUtf16(std::string_view utf8) {
    std::u16string out(utf8.size(), u'\0');  // never more UTF-16 units than UTF-8 bytes
    int32_t length = 0;
    UErrorCode status = U_ZERO_ERROR;
    icu()->strFromUTF8WithSub(out.data(), static_cast<int32_t>(out.size()), &length, utf8.data(),
                         static_cast<int32_t>(utf8.size()), replacementCharacter, nullptr, &status);
    out.resize(U_SUCCESS(status) ? static_cast<std::size_t>(length) : 0);
    return out;
}

std::string toUtf8(const std::u16string& utf16) {
    std::string out(utf16.size() * 3, '\0');  // at most three bytes per UTF-16 unit
    int32_t length = 0;
    UErrorCode status = U_ZERO_ERROR;
    icu()->strToUTF8WithSub(out.data(), static_cast<int32_t>(out.size()), &length, utf16.data(),
                       static_cast<int32_t>(utf16.size()), replacementCharacter, nullptr, &status);
    out.resize(U_SUCCESS(status) ? static_cast<std::size_t>(length) : 0);
    return out;
}

/// Full lower-case mapping of each code point on its own, so that no context rule applies
/// (a capital sigma always gives U+03C3) and no locale tailoring either.
std::u16string lowerEachCodePoint(const std::u16string& text) {
    std::u16string lowered;
    lowered.reserve(text.size());
    // The longest full lower-case mapping of one code point is three code points.
    std::array<UChar, 16> buffer{};
    std::size_t i = 0;
    while (i < text.size()) {
        const std::size_t start = i;
        UChar32 c = 0;
        U16_NEXT(text.data(), i, text.size(), c);
        if (c < 0x80) {
            lowered.push_back(static_cast<char16_t>(c >= 'A' && c <= 'Z' ? c + ('a' - 'A') : c));
            continue;
        }
        UErrorCode status = U_ZERO_ERROR;
        const int32_t length = icu()->strToLower(buffer.data(), static_cast<int32_t>(buffer.size()),
                                            text.data() + start, static_cast<int32_t>(i - start), "",
                                            &status);
        if (U_SUCCESS(status)) {
            lowered.append(buffer.data(), static_cast<std::size_t>(length));
        } else {
            lowered.append(text, start, i - start);
        }
    }
    return lowered;
}

std::u16string composed(const std::u16string& text) {
    UErrorCode status = U_ZERO_ERROR;
    const UNormalizer2* nfc = icu()->getNFCInstance(&status);
    if (U_FAILURE(status)) return text;
    const auto length = static_cast<int32_t>(text.size());
    if (icu()->isNormalized(nfc, text.data(), length, &status) && U_SUCCESS(status)) return text;
    status = U_ZERO_ERROR;
    // NFC can grow a text (singletons, recomposition exclusions); ask for the size first.
    const int32_t needed = icu()->normalize(nfc, text.data(), length, nullptr, 0, &status);
    if (status != U_BUFFER_OVERFLOW_ERROR && U_FAILURE(status)) return text;
    std::u16string out(static_cast<std::size_t>(needed), u'\0');
    status = U_ZERO_ERROR;
    icu()->normalize(nfc, text.data(), length, out.data(), needed, &status);
    return U_SUCCESS(status) ? out : text;
}

}  // namespace

std::string sortKey(std::string_view item) {
    // ASCII is its own composed form, and lower-cases letter by letter.
    if (std::all_of(item.begin(), item.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; })) {
        std::string key(item);
        for (char& c : key) {
            if (c >= 'A' && c <= 'Z') c = static_cast<char>(c + ('a' - 'A'));
        }
        return key;
    }
    // Without ICU, the text as it is: still one order for the same texts.
    if (!icu()) return std::string(item);
    // UTF-8 byte order is code-point order, so the keys compare as plain bytes.
    return toUtf8(composed(lowerEachCodePoint(toUtf16(item))));
}

std::optional<std::string> listPhrase(const std::vector<std::string>& items) {
    if (items.empty()) return std::nullopt;
    if (items.size() == 1) return items.front();

    std::vector<std::string> keys;
    keys.reserve(items.size());
    for (const auto& item : items) keys.push_back(sortKey(item));
    std::vector<std::size_t> order(items.size());
    std::iota(order.begin(), order.end(), std::size_t{0});
    std::stable_sort(order.begin(), order.end(),
                     [&](std::size_t a, std::size_t b) { return keys[a] < keys[b]; });

    std::string phrase = items[order.front()];
    for (std::size_t i = 1; i < order.size(); ++i) {
        phrase += i + 1 == order.size() ? ", and " : ", ";
        phrase += items[order[i]];
    }
    return phrase;
}

std::int64_t seenPercent(std::size_t count, std::size_t total) {
    const double percent = static_cast<double>(count) / static_cast<double>(total) * 100.0;
    // Beyond any list a process can hold, but the conversion must stay defined.
    if (percent >= 0x1p63) return std::numeric_limits<std::int64_t>::max();
    return static_cast<std::int64_t>(percent);
}

}  // namespace data
