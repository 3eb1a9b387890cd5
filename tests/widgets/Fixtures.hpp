// Fixtures for the widget tests: a container folder made on the spot, a console that records,
// a random source that replays words, and small pictures.
#pragma once

#include <cstdint>
#include <cstdlib>
#include <deque>
#include <filesystem>
#include <fstream>
#include <initializer_list>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "platform/foundation/Console.hpp"
#include "platform/foundation/Files.hpp"
#include "platform/foundation/Json.hpp"
#include "tests/support/TempFolder.hpp"
#include "platform/foundation/Random.hpp"

namespace fixtures {

/// Tiny valid PNGs of distinct sizes, base64: 1×1, 2×1 and 3×2 pixels.
inline constexpr std::string_view png1x1 =
    "iVBORw0KGgoAAAANSUhEUgAAAAEAAAABCAIAAACQd1PeAAAADElEQVR4nGP4z8AAAAMBAQDJ/pLvAAAAAElFTkSuQmCC";
inline constexpr std::string_view png2x1 =
    "iVBORw0KGgoAAAANSUhEUgAAAAIAAAABCAIAAAB7QOjdAAAADUlEQVR4nGP4z8AARAAI/gH/xp559wAAAABJRU5ErkJggg==";
inline constexpr std::string_view png3x2 =
    "iVBORw0KGgoAAAANSUhEUgAAAAMAAAACCAIAAAASFvFNAAAAEElEQVR4nGP4z8AAQQxwFgBB0gX7h/C5SAAAAABJRU5ErkJggg==";

using test_support::Files;
using test_support::TempFolder;
using test_support::jsonList;

using platform::foundation::RecordingConsole;

/// Replays the given words, then repeats the last one (0 when none were given).
class ReplayRandom final : public platform::foundation::RandomSource {
public:
    ReplayRandom() = default;
    explicit ReplayRandom(std::vector<std::uint64_t> words) : words_(words.begin(), words.end()) {}
    std::uint64_t nextWord() override {
        ++draws;
        if (words_.empty()) return last_;
        last_ = words_.front();
        words_.pop_front();
        return last_;
    }
    int draws = 0;

private:
    std::deque<std::uint64_t> words_;
    std::uint64_t last_ = 0;
};

/// The member at a path of names and indices; a test failure (and null) when there is none.
struct Step {
    Step(const char* n) : name(n) {}  // NOLINT: implicit, so paths read naturally
    Step(std::size_t i) : index(i) {}  // NOLINT
    Step(int i) : index(static_cast<std::size_t>(i)) {}  // NOLINT
    std::optional<std::string> name;
    std::size_t index = 0;
};
inline const platform::foundation::JsonValue& at(const platform::foundation::JsonValue& root, std::initializer_list<Step> path) {
    static const platform::foundation::JsonValue missing{};
    const platform::foundation::JsonValue* here = &root;
    for (const Step& step : path) {
        const platform::foundation::JsonValue* next = nullptr;
        if (step.name) {
            next = here->member(*step.name);
        } else if (here->array() && step.index < here->array()->size()) {
            next = &(*here->array())[step.index];
        }
        if (!next) {
            ADD_FAILURE() << "no " << (step.name ? *step.name : std::to_string(step.index)) << " in "
                          << platform::foundation::writeJson(*here);
            return missing;
        }
        here = next;
    }
    return *here;
}

}  // namespace fixtures
