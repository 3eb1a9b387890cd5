// The image check and decode on any bytes: an image is made only with a sound size, and its
// pixels, when there are any, come at exactly the size asked for.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "platform/imaging/Image.hpp"
#include "tests/fuzz/Check.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using platform::imaging::Image;
    const auto image = Image::fromData(std::string_view(reinterpret_cast<const char*>(data), size));
    if (!image) return 0;
    FUZZ_CHECK(!image->empty());
    FUZZ_CHECK(image->width() > 0 && image->height() > 0);
    // Drawn small, as a widget does, then once more at another size.
    for (const int side : {24, 7}) {
        const int width = std::min(image->width(), side), height = std::min(image->height(), side);
        const auto pixels = image->pixels(width, height);
        if (!pixels) continue;  // damaged past its header: no pixels, and no crash
        FUZZ_CHECK(pixels->width == width && pixels->height == height);
        FUZZ_CHECK(pixels->stride >= width * 4);
        FUZZ_CHECK(pixels->data.size() >= static_cast<std::size_t>(pixels->stride) * static_cast<std::size_t>(height));
    }
    return 0;
}
