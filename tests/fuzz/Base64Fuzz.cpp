// The base64 decoder against a plain reference decoder written from the decoder's rules
// (tests/testdata/base64/README.md): both agree on every input, bytes and failures alike.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "platform/foundation/Base64.hpp"
#include "tests/fuzz/Check.hpp"

namespace {

int valueOf(char c) {
    if (c >= 'A' && c <= 'Z') return c - 'A';
    if (c >= 'a' && c <= 'z') return c - 'a' + 26;
    if (c >= '0' && c <= '9') return c - '0' + 52;
    if (c == '+') return 62;
    if (c == '/') return 63;
    return -1;
}

/// Slow and simple: one group of four characters at a time.
std::optional<std::string> referenceDecode(std::string_view text) {
    if (text.empty()) return std::string();
    const std::size_t last = text.find_last_not_of('=');
    if (last == std::string_view::npos) {
        // Nothing but padding: too short fails, a whole group or more is one zero byte.
        if (text.size() < 4) return std::nullopt;
        return std::string(1, '\0');
    }
    const std::size_t length = (last + 1 + 3) / 4 * 4;  // padding past this is ignored
    if (text.size() < length) return std::nullopt;
    std::string out;
    for (std::size_t at = 0; at < length; at += 4) {
        const bool lastGroup = at + 4 == length;
        int v[4];
        for (int i = 0; i < 4; ++i) v[i] = valueOf(text[at + static_cast<std::size_t>(i)]);
        if (v[0] < 0 || v[1] < 0) return std::nullopt;
        const bool pad2 = text[at + 2] == '=', pad3 = text[at + 3] == '=';
        if (!lastGroup && (v[2] < 0 || v[3] < 0)) return std::nullopt;
        if ((v[2] < 0 && !pad2) || (v[3] < 0 && !pad3)) return std::nullopt;
        if (pad2 && !pad3) return std::nullopt;  // a data character after padding
        out += static_cast<char>(v[0] << 2 | v[1] >> 4);
        if (!pad2) out += static_cast<char>((v[1] & 15) << 4 | v[2] >> 2);
        if (!pad3) out += static_cast<char>((v[2] & 3) << 6 | v[3]);
    }
    return out;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    const std::optional<std::string> decoded = platform::foundation::decodeBase64(text);
    const std::optional<std::string> expected = referenceDecode(text);
    FUZZ_CHECK(decoded.has_value() == expected.has_value());
    if (decoded) FUZZ_CHECK(*decoded == *expected);
    // Into unwritten memory: the same answer.
    const auto unwritten = platform::foundation::decodeBase64Unwritten(text);
    FUZZ_CHECK(unwritten.has_value() == expected.has_value());
    if (unwritten) FUZZ_CHECK(unwritten->view() == *expected);
    // Checked without decoding: the same verdict and size.
    const auto checked = platform::foundation::checkBase64(text);
    FUZZ_CHECK(checked.has_value() == expected.has_value());
    if (checked) FUZZ_CHECK(*checked == expected->size());
    // A piece at a time, pieces and buffer sized by the input's length: the same answer.
    platform::foundation::Base64Decoder decoder;
    unsigned char buffer[64];
    const std::size_t piece = 1 + size % 13, room = 3 + size % 61;
    std::string streamed;
    for (std::size_t at = 0; at < size;) {
        const auto step = decoder.decode(text.substr(at, piece), std::span(buffer, room));
        FUZZ_CHECK(step.used > 0);
        streamed.append(reinterpret_cast<const char*>(buffer), step.written);
        at += step.used;
    }
    const auto total = decoder.finish();
    FUZZ_CHECK(total.has_value() == expected.has_value());
    if (total) FUZZ_CHECK(*total == streamed.size() && streamed == *expected);
    return 0;
}
