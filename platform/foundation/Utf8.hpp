// UTF-8 validation and decoding.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace platform::foundation {

bool isValidUtf8(std::string_view bytes);

/// The bytes as text: unchanged when they are valid UTF-8 (nothing trimmed, a byte-order
/// mark kept as it is), the empty text otherwise.
std::string decodeUtf8(std::string_view bytes);

/// One step through bytes meant as UTF-8.
struct Utf8Step {
    std::size_t length = 0;  ///< bytes taken: the sequence, or the ill-formed part to replace
    bool valid = false;
};

/// The sequence that starts non-empty `bytes`: a well-formed one, or else its maximal
/// ill-formed part (at least one byte), which stands for one U+FFFD REPLACEMENT CHARACTER as
/// Unicode recommends (surrogates and overlong forms are ill-formed).
Utf8Step nextUtf8(std::string_view bytes);

/// The bytes with every ill-formed part replaced by U+FFFD: valid UTF-8 for any bytes, and
/// the same bytes when they already are.
std::string replacingInvalidUtf8(std::string_view bytes);

}  // namespace platform::foundation
