// URLs: parsing as `URL(string:)` does, and percent-encoding.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace platform::foundation {

class Url {
public:
    /// Nothing when the text is not a valid URL (RFC 3986 characters only, a valid scheme
    /// when one is given).
    static std::optional<Url> fromString(std::string_view text);
    const std::string& string() const { return text_; }
    std::string scheme() const;
    std::string host() const;
    /// The path, percent-decoded.
    std::string path() const;

private:
    explicit Url(std::string text) : text_(std::move(text)) {}
    std::string text_;
};

/// Which characters a part of a URL may hold as they are.
enum class UrlCharacters {
    Unreserved,  ///< letters, digits, "-", ".", "_" and "~" only
    Host,        ///< unreserved characters and the sub-delimiters !$&'()*+,;=
};

/// Percent-encodes every byte that the chosen part of a URL may not hold (UTF-8 bytes
/// included); the characters it may hold stay as they are.
std::string percentEncode(std::string_view text, UrlCharacters allowed = UrlCharacters::Unreserved);
std::string percentDecode(std::string_view text);

}  // namespace platform::foundation
