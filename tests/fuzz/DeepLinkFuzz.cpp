// Deep links made from any country name: always a valid link of the app's scheme whose whole
// name sits in its host and decodes back to the name with dashes for spaces; and URL parsing
// and percent-encoding of any bytes.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "platform/foundation/Url.hpp"
#include "tests/fuzz/Check.hpp"
#include "widgets/countries/Views.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    namespace foundation = platform::foundation;
    const std::string_view name(reinterpret_cast<const char*>(data), size);

    const std::string url = widgets::countryMemoriesURL(name);
    constexpr std::string_view scheme = "roamlet://";
    FUZZ_CHECK(url.starts_with(scheme));
    const auto parsed = foundation::Url::fromString(url);
    FUZZ_CHECK(parsed.has_value());
    FUZZ_CHECK(parsed->scheme() == "roamlet");
    FUZZ_CHECK(parsed->path().empty());
    std::string dashed(name);
    std::replace(dashed.begin(), dashed.end(), ' ', '-');
    FUZZ_CHECK(foundation::percentDecode(std::string_view(url).substr(scheme.size())) == dashed);

    FUZZ_CHECK(foundation::percentDecode(foundation::percentEncode(name)) == name);
    if (const auto any = foundation::Url::fromString(name)) {
        (void)any->scheme();
        (void)any->host();
        (void)any->path();
    }
    return 0;
}
