#include <gtest/gtest.h>

#include "platform/lazy/LazyLibrary.h"

namespace velkaro::lazy {
namespace {

TEST(LazyLibrary, ResolvesALibrarysFunctionOnFirstUse) {
    LazyLibrary libm("libm.so.6");
    const auto cube = libm.resolve<double (*)(double)>("cbrt");
    EXPECT_DOUBLE_EQ(cube(27.0), 3.0);
}

// A library missing from the installation ends the program with its name rather than a
// crash somewhere later.
TEST(LazyLibraryDeathTest, AMissingLibraryOrFunctionEndsTheProgramWithItsName) {
    EXPECT_DEATH(
        {
            LazyLibrary missing("libvelkaro-no-such-library.so.0");
            (void)missing.symbol("anything");
        },
        "velkaro: .*libvelkaro-no-such-library\\.so\\.0");
    EXPECT_DEATH(
        {
            LazyLibrary libm("libm.so.6");
            (void)libm.symbol("velkaro_no_such_function");
        },
        "velkaro: .*velkaro_no_such_function");
}

}  // namespace
}  // namespace velkaro::lazy
