#include "platform/foundation/Url.hpp"

namespace platform::foundation {
namespace {

bool isAlpha(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }
bool isDigit(char c) { return c >= '0' && c <= '9'; }
bool isHex(char c) { return isDigit(c) || (c >= 'A' && c <= 'F') || (c >= 'a' && c <= 'f'); }
bool isUnreserved(char c) { return isAlpha(c) || isDigit(c) || c == '-' || c == '.' || c == '_' || c == '~'; }
bool isSubDelim(char c) {
    switch (c) {
    case '!': case '$': case '&': case '\'': case '(': case ')':
    case '*': case '+': case ',': case ';': case '=':
        return true;
    default:
        return false;
    }
}

int hexValue(char c) {
    if (isDigit(c)) return c - '0';
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return c - 'a' + 10;
}

// True when every character of `part` is unreserved, a sub-delimiter, one of `extra`, or
// a complete percent escape.
bool consistsOf(std::string_view part, std::string_view extra) {
    for (std::size_t i = 0; i < part.size(); ++i) {
        char c = part[i];
        if (c == '%') {
            if (i + 2 >= part.size() || !isHex(part[i + 1]) || !isHex(part[i + 2])) return false;
            i += 2;
        } else if (!isUnreserved(c) && !isSubDelim(c) && extra.find(c) == std::string_view::npos) {
            return false;
        }
    }
    return true;
}

bool isScheme(std::string_view s) {
    if (s.empty() || !isAlpha(s[0])) return false;
    for (char c : s)
        if (!isAlpha(c) && !isDigit(c) && c != '+' && c != '-' && c != '.') return false;
    return true;
}

// The pieces of a URL reference, as views into its text.
struct Parts {
    bool hasScheme = false;
    std::string_view scheme;
    bool hasAuthority = false;
    std::string_view authority;
    std::string_view path;
    std::string_view query;
    std::string_view fragment;
};

Parts split(std::string_view text) {
    Parts parts;
    std::size_t colon = text.find(':');
    std::size_t firstDelimiter = text.find_first_of("/?#");
    if (colon != std::string_view::npos && (firstDelimiter == std::string_view::npos || colon < firstDelimiter)) {
        parts.hasScheme = true;
        parts.scheme = text.substr(0, colon);
        text.remove_prefix(colon + 1);
    }
    if (std::size_t hash = text.find('#'); hash != std::string_view::npos) {
        parts.fragment = text.substr(hash + 1);
        text = text.substr(0, hash);
    }
    if (std::size_t question = text.find('?'); question != std::string_view::npos) {
        parts.query = text.substr(question + 1);
        text = text.substr(0, question);
    }
    if (text.substr(0, 2) == "//") {
        parts.hasAuthority = true;
        text.remove_prefix(2);
        std::size_t slash = text.find('/');
        parts.authority = text.substr(0, slash);
        text = slash == std::string_view::npos ? std::string_view() : text.substr(slash);
    }
    parts.path = text;
    return parts;
}

struct Authority {
    std::string_view userInfo;
    std::string_view host;
    std::string_view port;
};

Authority splitAuthority(std::string_view authority) {
    Authority a;
    if (std::size_t at = authority.rfind('@'); at != std::string_view::npos) {
        a.userInfo = authority.substr(0, at);
        authority.remove_prefix(at + 1);
    }
    std::size_t portColon = authority.rfind(':');
    if (portColon != std::string_view::npos && authority.find(']', portColon) == std::string_view::npos) {
        a.port = authority.substr(portColon + 1);
        authority = authority.substr(0, portColon);
    }
    a.host = authority;
    return a;
}

bool isValidAuthority(std::string_view authority) {
    Authority a = splitAuthority(authority);
    if (!consistsOf(a.userInfo, ":")) return false;
    for (char c : a.port)
        if (!isDigit(c)) return false;
    if (!a.host.empty() && a.host.front() == '[') {
        // An IP literal: hexadecimal digits, dots and colons between brackets.
        if (a.host.size() < 3 || a.host.back() != ']') return false;
        for (char c : a.host.substr(1, a.host.size() - 2))
            if (!isHex(c) && c != ':' && c != '.' && c != 'v' && c != 'V') return false;
        return true;
    }
    return consistsOf(a.host, "");
}

}  // namespace

std::optional<Url> Url::fromString(std::string_view text) {
    if (text.empty()) return std::nullopt;
    Parts parts = split(text);
    if (parts.hasScheme && !isScheme(parts.scheme)) return std::nullopt;
    if (parts.hasAuthority && !isValidAuthority(parts.authority)) return std::nullopt;
    if (!consistsOf(parts.path, ":@/")) return std::nullopt;
    if (!consistsOf(parts.query, ":@/?")) return std::nullopt;
    if (!consistsOf(parts.fragment, ":@/?")) return std::nullopt;
    return Url(std::string(text));
}

std::string Url::scheme() const { return std::string(split(text_).scheme); }

std::string Url::host() const {
    Parts parts = split(text_);
    if (!parts.hasAuthority) return {};
    std::string_view host = splitAuthority(parts.authority).host;
    if (host.size() >= 2 && host.front() == '[') host = host.substr(1, host.size() - 2);
    return percentDecode(host);
}

std::string Url::path() const { return percentDecode(split(text_).path); }

std::string percentEncode(std::string_view text, UrlCharacters allowed) {
    static constexpr char digits[] = "0123456789ABCDEF";
    std::string out;
    out.reserve(text.size());
    for (char c : text) {
        if (isUnreserved(c) || (allowed == UrlCharacters::Host && isSubDelim(c))) {
            out.push_back(c);
        } else {
            auto byte = static_cast<unsigned char>(c);
            out.push_back('%');
            out.push_back(digits[byte >> 4]);
            out.push_back(digits[byte & 0xF]);
        }
    }
    return out;
}

// A '%' that does not start a complete escape stays as it is.
std::string percentDecode(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '%' && i + 2 < text.size() && isHex(text[i + 1]) && isHex(text[i + 2])) {
            out.push_back(static_cast<char>(hexValue(text[i + 1]) * 16 + hexValue(text[i + 2])));
            i += 2;
        } else {
            out.push_back(text[i]);
        }
    }
    return out;
}

}  // namespace platform::foundation
