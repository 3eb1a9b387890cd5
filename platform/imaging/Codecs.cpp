#include "platform/imaging/Codec.hpp"

namespace platform::imaging {

std::span<const Codec* const> codecs() {
    static const Codec* const all[] = {&jpegCodec(), &pngCodec(), &webpCodec(), &heifCodec()};
    return all;
}

}  // namespace platform::imaging
