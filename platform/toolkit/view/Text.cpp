#include "platform/toolkit/view/Text.hpp"

#include <charconv>

namespace platform::toolkit {

LocalizedStringKey& LocalizedStringKey::appendLiteral(std::string_view part) {
    for (char c : part) {
        key_ += c;
        if (c == '%') key_ += '%';
    }
    return *this;
}

LocalizedStringKey& LocalizedStringKey::appendValue(std::string value) {
    key_ += "%@";
    arguments_.emplace_back(std::move(value));
    return *this;
}

LocalizedStringKey& LocalizedStringKey::appendValue(std::int64_t value) {
    key_ += "%lld";
    arguments_.emplace_back(value);
    return *this;
}

std::string LocalizedStringKey::resolved() const { return formatLocalized(key_, arguments_); }

namespace {

std::string decimal(std::int64_t v) {
    char buffer[24];
    auto end = std::to_chars(buffer, buffer + sizeof buffer, v).ptr;
    return std::string(buffer, end);
}

}  // namespace

std::string formatLocalized(std::string_view key, const std::vector<LocalizedStringKey::Argument>& arguments) {
    std::string out;
    out.reserve(key.size());
    std::size_t next = 0;
    for (std::size_t i = 0; i < key.size(); ++i) {
        if (key[i] != '%') {
            out += key[i];
            continue;
        }
        const std::string_view rest = key.substr(i + 1);
        if (rest.starts_with("%")) {
            out += '%';
            i += 1;
        } else if (rest.starts_with("@") && next < arguments.size() &&
                   std::holds_alternative<std::string>(arguments[next])) {
            out += std::get<std::string>(arguments[next++]);
            i += 1;
        } else if (rest.starts_with("lld") && next < arguments.size() &&
                   std::holds_alternative<std::int64_t>(arguments[next])) {
            out += decimal(std::get<std::int64_t>(arguments[next++]));
            i += 3;
        } else {
            out += '%';
        }
    }
    return out;
}

}  // namespace platform::toolkit
