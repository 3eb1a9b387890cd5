// Texts as views carry them: a localizable key with its interpolated values, or a verbatim string.
#pragma once

#include <concepts>
#include <cstdint>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace platform::toolkit {

/// A localizable text built like an interpolated string literal: literal parts go into the key
/// (a '%' doubled), a string value adds "%@" and an integer "%lld" with the value kept as an
/// argument. Without a translation table the text shown is the key with its arguments put in.
class LocalizedStringKey {
public:
    using Argument = std::variant<std::string, std::int64_t>;

    LocalizedStringKey() = default;
    /// A key made of one literal, as `Text("Travels")` writes it.
    LocalizedStringKey(const char* literalText) { appendLiteral(literalText); }
    LocalizedStringKey(std::string_view literalText) { appendLiteral(literalText); }

    LocalizedStringKey& appendLiteral(std::string_view part);
    LocalizedStringKey& appendValue(std::string value);
    LocalizedStringKey& appendValue(std::int64_t value);

    /// Fluent forms for building a key in one expression.
    LocalizedStringKey literal(std::string_view part) && { appendLiteral(part); return std::move(*this); }
    LocalizedStringKey value(std::string v) && { appendValue(std::move(v)); return std::move(*this); }
    template <std::integral I>
    LocalizedStringKey value(I v) && { appendValue(static_cast<std::int64_t>(v)); return std::move(*this); }

    const std::string& key() const { return key_; }
    const std::vector<Argument>& arguments() const { return arguments_; }

    /// The key with its arguments put in: "%@" takes a string, "%lld" an integer in plain decimal
    /// digits, "%%" is a percent sign. A specifier without a matching argument stays as written.
    std::string resolved() const;

    bool operator==(const LocalizedStringKey&) const = default;

private:
    std::string key_;
    std::vector<Argument> arguments_;
};

/// Puts `arguments` into a format key (the rules of `LocalizedStringKey::resolved`); used with
/// translated keys too.
std::string formatLocalized(std::string_view key, const std::vector<LocalizedStringKey::Argument>& arguments);

/// A string shown as it stands, never looked up.
struct Verbatim {
    std::string text;
    bool operator==(const Verbatim&) const = default;
};

inline Verbatim verbatim(std::string text) { return {std::move(text)}; }

}  // namespace platform::toolkit
