// JSON values, parsing as the platform's JSON reader does with no options, and writing.
#pragma once

#include <concepts>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <variant>
#include <vector>

namespace platform::foundation {

struct JsonValue;
using JsonArray = std::vector<JsonValue>;
/// Members in file order; a key given twice keeps its last value when looked up.
using JsonObject = std::vector<std::pair<std::string, JsonValue>>;

/// A number keeps its source text, so integers beyond 64 bits survive.
struct JsonNumber {
    std::string text;
    double value = 0;
};

struct JsonValue {
    using Variant = std::variant<std::nullptr_t, bool, JsonNumber, std::string, JsonArray, JsonObject>;
    Variant value;

    /// Null.
    JsonValue() noexcept;
    /// Any alternative, as the variant itself converts it.
    template <class T>
        requires(!std::same_as<std::remove_cvref_t<T>, JsonValue> && std::constructible_from<Variant, T &&>)
    explicit JsonValue(T&& alternative) : value(std::forward<T>(alternative)) {}
    // Declared here and defined with the parser: an inline (and so constexpr) destructor would
    // make the library instantiate the member pair while JsonValue is still incomplete.
    JsonValue(const JsonValue&);
    JsonValue(JsonValue&&) noexcept;
    JsonValue& operator=(const JsonValue&);
    JsonValue& operator=(JsonValue&&) noexcept;
    ~JsonValue();

    bool isNull() const { return std::holds_alternative<std::nullptr_t>(value); }
    const bool* boolean() const { return std::get_if<bool>(&value); }
    const JsonNumber* number() const { return std::get_if<JsonNumber>(&value); }
    const std::string* string() const { return std::get_if<std::string>(&value); }
    const JsonArray* array() const { return std::get_if<JsonArray>(&value); }
    const JsonObject* object() const { return std::get_if<JsonObject>(&value); }
    /// The last member under `key`, or null when there is none or this is not an object.
    const JsonValue* member(std::string_view key) const;
};

/// Parses as the platform's reader does with no options: the top level must be an array or
/// an object, UTF-8 (with or without a byte-order mark) or UTF-16/32 input is accepted, one
/// trailing comma is accepted, nesting deeper than 512 fails. Nothing on any failure.
std::optional<JsonValue> parseJson(std::string_view bytes);

/// JSON text of a value: strings escaped, non-ASCII kept as UTF-8, members in their stored
/// order. Compact, or pretty with two-space indentation. A number is written as its text;
/// one without text (or not finite) as its value, or null.
std::string writeJson(const JsonValue& value, bool pretty = false);

/// Helpers for building output documents.
JsonValue jsonString(std::string s);
JsonValue jsonNumber(double d);
JsonValue jsonInteger(long long i);
JsonValue jsonBool(bool b);
JsonValue jsonNull();

}  // namespace platform::foundation
