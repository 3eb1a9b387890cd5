// Libraries opened at run time: complete only when the library and every function are there.
#include <gtest/gtest.h>

#include "platform/foundation/SharedLibrary.hpp"

namespace {

using platform::foundation::LibrarySymbols;

using VersionFunction = const char* (*)();

TEST(LibrarySymbols, CompleteOnlyWithTheLibraryAndEveryFunction) {
    LibrarySymbols zlib("libz.so.1");
    VersionFunction version = nullptr;
    zlib.load(version, "zlibVersion");
    ASSERT_TRUE(zlib.complete());
    ASSERT_NE(version, nullptr);
    EXPECT_EQ(version()[0], '1');

    VersionFunction missing = reinterpret_cast<VersionFunction>(1);
    zlib.load(missing, "noSuchFunctionAnywhere");
    EXPECT_EQ(missing, nullptr);
    EXPECT_FALSE(zlib.complete()) << "one missing function spoils the set";

    LibrarySymbols absent("libroamlet-no-such-library.so.0");
    EXPECT_FALSE(absent.complete());
    VersionFunction none = nullptr;
    absent.load(none, "zlibVersion");
    EXPECT_EQ(none, nullptr);
}

}  // namespace
