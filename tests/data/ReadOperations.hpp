// The five read operations behind one switch, so that tests can run a table of files through
// every one of them and compare outcomes.
#pragma once

#include <gtest/gtest.h>

#include <ostream>
#include <string_view>

#include "data/Read.hpp"
#include "platform/foundation/Console.hpp"

namespace data::testing {

enum class Operation { Text, StringList, PairList, FirstImage, ImageList };

inline constexpr Operation allOperations[] = {Operation::Text, Operation::StringList, Operation::PairList,
                                              Operation::FirstImage, Operation::ImageList};

struct Outcome {
    ReadStatus status;
    ReadReason reason;
    bool operator==(const Outcome&) const = default;
};

inline std::ostream& operator<<(std::ostream& out, const Outcome& o) {
    return out << "{status " << static_cast<int>(o.status) << ", reason " << static_cast<int>(o.reason) << "}";
}

/// The outcome of `operation` on the file `name`; console lines go to `console`.
inline Outcome run(Operation operation, const Container& container, std::string_view name,
                   platform::foundation::RecordingConsole& console) {
    auto outcome = [](const auto& result) { return Outcome{result.status, result.reason}; };
    switch (operation) {
    case Operation::Text: {
        auto r = readText(container, name);
        // readTextFile is the same read without the reason.
        EXPECT_EQ(readTextFile(container, name).has_value(), r.status == ReadStatus::Value);
        return outcome(r);
    }
    case Operation::StringList: return outcome(readStringList(container, name, console));
    case Operation::PairList: return outcome(readPairList(container, name, console));
    case Operation::FirstImage: return outcome(readFirstImage(container, name, console));
    case Operation::ImageList: return outcome(readImageList(container, name, console));
    }
    return {};
}

}  // namespace data::testing
