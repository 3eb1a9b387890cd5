// Every read operation on a container file holding any bytes: the outcomes agree with each
// other as the formats say, and a read never prints more than the one decoding-error line.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "data/Read.hpp"
#include "platform/foundation/Console.hpp"
#include "tests/fuzz/Check.hpp"

namespace {

namespace fs = std::filesystem;

/// One container folder for the whole run, removed at exit. Kept for ever (never destroyed),
/// so that it is still there when the exit handler runs.
const fs::path& container() {
    static const fs::path* const folder = [] {
        std::string pattern = (fs::temp_directory_path() / "roamlet-fuzz-read-XXXXXX").string();
        if (!mkdtemp(pattern.data())) std::abort();
        return new fs::path(pattern);
    }();
    static const bool removedAtExit = std::atexit([] {
        std::error_code ignored;
        fs::remove_all(*folder, ignored);
    }) == 0;
    (void)removedAtExit;
    return *folder;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    {
        std::ofstream file(container() / "data2.txt", std::ios::binary | std::ios::trunc);
        file.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    }
    platform::foundation::RecordingConsole console;
    const data::Container where = container();

    const auto text = data::readText(where, "data2.txt");
    if (size > data::maxTextFileBytes) {
        FUZZ_CHECK(text.status == data::ReadStatus::Nothing && text.reason == data::ReadReason::TooLarge);
    } else {
        FUZZ_CHECK(text.status == data::ReadStatus::Value);
        FUZZ_CHECK(text.value.size() <= size);
    }

    const auto strings = data::readStringList(where, "data2.txt", console);
    const auto pairs = data::readPairList(where, "data2.txt", console);
    const auto first = data::readFirstImage(where, "data2.txt", console);
    const auto images = data::readImageList(where, "data2.txt", console);
    FUZZ_CHECK(console.lines().size() <= 4);
    for (const auto& line : console.lines()) FUZZ_CHECK(line == data::decodingErrorLine);

    // The image reads read a string list: the same outcome, and one image per string.
    FUZZ_CHECK(images.status == strings.status);
    if (strings.status == data::ReadStatus::Value) {
        FUZZ_CHECK(images.value.size() == strings.value.size());
        FUZZ_CHECK(first.status != data::ReadStatus::WrongShape);
        if (first.status == data::ReadStatus::Value) FUZZ_CHECK(!images.value.front().empty());
    } else {
        FUZZ_CHECK(first.status == strings.status && first.reason == strings.reason);
    }
    if (pairs.status == data::ReadStatus::Value) FUZZ_CHECK(pairs.value.size() <= size / 4);
    return 0;
}
