#include "Core/AxlKernel/system/ExecutablePath.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <climits>
#include <cstdlib>

TEST(ExecutablePathTest, NamesTheRunningProgramAndItsFolder)
{
    // The program as it was started, resolved by the C library.
    char resolved[PATH_MAX];
    ASSERT_NE(::realpath(program_invocation_name, resolved), nullptr);
    EXPECT_EQ(Zo::System::ExecutablePath(), resolved);
    const std::string folder = Zo::System::ExecutableFolder();
    ASSERT_FALSE(folder.empty());
    EXPECT_EQ(folder.back(), '/');
    EXPECT_EQ(folder + "AxlKernelTests", resolved);
}
