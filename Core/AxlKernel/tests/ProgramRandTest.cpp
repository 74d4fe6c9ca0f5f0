#include "Core/AxlKernel/time/ProgramRand.h"

#include <gtest/gtest.h>

#include <thread>

// The first numbers of seed 1 as the runtime library's rand() gives them; worked out by hand
// from the step: 1 * 214013 + 2531011 = 2745024, bits 16 to 30 = 41.
TEST(ProgramRand, SeedOneGivesTheKnownSequence)
{
    Zo::StdC::SeedProgramRand(1);
    const int32_t expected[] = {41, 18467, 6334, 26500, 19169, 15724, 11478, 29358, 26962, 24464};
    for (int32_t value : expected)
        EXPECT_EQ(Zo::StdC::ProgramRand(), value);
    // Each thread starts at 1 whatever the others did.
    int32_t first = -1;
    std::thread other([&] { first = Zo::StdC::ProgramRand(); });
    other.join();
    EXPECT_EQ(first, 41);
    Zo::StdC::SeedProgramRand(1);
    EXPECT_EQ(Zo::StdC::ProgramRand(), 41);
}
