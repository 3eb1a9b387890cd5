// JSON writing for output documents, and the small builders.
#include <charconv>
#include <cmath>

#include "platform/foundation/Json.hpp"
#include "platform/foundation/Utf8.hpp"

namespace platform::foundation {
namespace {

void writeString(std::string& out, std::string_view text) {
    static constexpr char hex[] = "0123456789abcdef";
    // Output is UTF-8 whatever a string holds (a path may be any bytes): ill-formed parts
    // become U+FFFD, so every document stays valid JSON.
    const std::string replaced = isValidUtf8(text) ? std::string() : replacingInvalidUtf8(text);
    const std::string_view s = replaced.empty() ? text : std::string_view(replaced);
    out.push_back('"');
    for (char c : s) {
        switch (c) {
        case '"': out += "\\\""; break;
        case '\\': out += "\\\\"; break;
        case '\b': out += "\\b"; break;
        case '\f': out += "\\f"; break;
        case '\n': out += "\\n"; break;
        case '\r': out += "\\r"; break;
        case '\t': out += "\\t"; break;
        default:
            if (static_cast<unsigned char>(c) < 0x20) {
                out += "\\u00";
                out.push_back(hex[(c >> 4) & 0xF]);
                out.push_back(hex[c & 0xF]);
            } else {
                out.push_back(c);  // non-ASCII stays as UTF-8
            }
        }
    }
    out.push_back('"');
}

std::string formatDouble(double d) {
    if (!std::isfinite(d)) return "null";  // JSON has no infinities or NaN
    char buffer[32];
    auto [end, ec] = std::to_chars(buffer, buffer + sizeof buffer, d);
    return ec == std::errc() ? std::string(buffer, end) : std::string("null");
}

class Writer {
public:
    explicit Writer(bool pretty) : pretty_(pretty) {}

    void write(const JsonValue& v, int indent) {
        std::visit([&](const auto& x) { put(x, indent); }, v.value);
    }

    std::string take() { return std::move(out_); }

private:
    void newline(int indent) {
        if (!pretty_) return;
        out_.push_back('\n');
        out_.append(static_cast<std::size_t>(indent) * 2, ' ');
    }

    void put(std::nullptr_t, int) { out_ += "null"; }
    void put(bool b, int) { out_ += b ? "true" : "false"; }
    void put(const JsonNumber& n, int) { out_ += n.text.empty() ? formatDouble(n.value) : n.text; }
    void put(const std::string& s, int) { writeString(out_, s); }

    void put(const JsonArray& items, int indent) {
        out_.push_back('[');
        for (std::size_t i = 0; i < items.size(); ++i) {
            if (i > 0) out_.push_back(',');
            newline(indent + 1);
            write(items[i], indent + 1);
        }
        if (!items.empty()) newline(indent);
        out_.push_back(']');
    }

    void put(const JsonObject& members, int indent) {
        out_.push_back('{');
        for (std::size_t i = 0; i < members.size(); ++i) {
            if (i > 0) out_.push_back(',');
            newline(indent + 1);
            writeString(out_, members[i].first);
            out_ += pretty_ ? ": " : ":";
            write(members[i].second, indent + 1);
        }
        if (!members.empty()) newline(indent);
        out_.push_back('}');
    }

    bool pretty_;
    std::string out_;
};

}  // namespace

std::string writeJson(const JsonValue& value, bool pretty) {
    Writer writer(pretty);
    writer.write(value, 0);
    return writer.take();
}

JsonValue jsonString(std::string s) { return JsonValue{std::move(s)}; }

JsonValue jsonNumber(double d) { return JsonValue{JsonNumber{formatDouble(d), d}}; }

JsonValue jsonInteger(long long i) {
    return JsonValue{JsonNumber{std::to_string(i), static_cast<double>(i)}};
}

JsonValue jsonBool(bool b) { return JsonValue{b}; }

JsonValue jsonNull() { return JsonValue{nullptr}; }

}  // namespace platform::foundation
