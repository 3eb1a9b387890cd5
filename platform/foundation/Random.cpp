#include "platform/foundation/Random.hpp"

#include <sys/random.h>

#include <cerrno>
#include <random>

namespace platform::foundation {

namespace {

class KernelRandom final : public RandomSource {
public:
    std::uint64_t nextWord() override {
        std::uint64_t word = 0;
        auto* bytes = reinterpret_cast<unsigned char*>(&word);
        std::size_t filled = 0;
        while (filled < sizeof word) {
            const ssize_t got = getrandom(bytes + filled, sizeof word - filled, 0);
            if (got > 0) {
                filled += static_cast<std::size_t>(got);
            } else if (got < 0 && errno != EINTR) {
                return fallback();
            }
        }
        return word;
    }

private:
    // Only reached on kernels without getrandom; random_device then reads /dev/urandom.
    static std::uint64_t fallback() {
        thread_local std::random_device device;
        return (std::uint64_t{device()} << 32) | device();
    }
};

}  // namespace

RandomSource& systemRandomSource() {
    static KernelRandom source;
    return source;
}

}  // namespace platform::foundation
