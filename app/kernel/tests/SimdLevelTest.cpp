/*
 * Checks the mapping of processor feature bits to a SIMD level and of a mask to the denormals
 * flag, first with fixed inputs and then on the processor running the test.
 */
#include "app/kernel/SimdLevel.h"

#include <gtest/gtest.h>

TEST(SimdLevelTest, FeatureBitsGiveTheLevel)
{
    EXPECT_EQ(SimdLevelFromFeatures(0), 0);
    EXPECT_EQ(SimdLevelFromFeatures(1u << 25), 1);
    EXPECT_EQ(SimdLevelFromFeatures(1u << 26), 2);
    // The highest level wins, and bit 24 has no say.
    EXPECT_EQ(SimdLevelFromFeatures((1u << 25) | (1u << 26) | (1u << 24)), 2);
}

TEST(SimdLevelTest, MaskGivesTheDenormalsFlag)
{
    EXPECT_EQ(DenormalsAreZeroFlagFromMask(0), 0u);         // default mask 0xFFBF
    // 0xFFBF has bit 6 (0x40) clear, 0xFFFF has it set.
    EXPECT_EQ(DenormalsAreZeroFlagFromMask(0xFFBF), 0u);
    EXPECT_EQ(DenormalsAreZeroFlagFromMask(0xFFFF), 0x40u);
    EXPECT_EQ(DenormalsAreZeroFlagFromMask(0x0040), 0x40u);
}

TEST(SimdLevelTest, ThisProcessorIsCachedAndKnown)
{
    const int32_t level = GetSimdLevel();
#if defined(__x86_64__)
    EXPECT_EQ(level, 2); // every x86-64 processor has SSE2
#else
    EXPECT_EQ(level, 0);
#endif
    EXPECT_EQ(GetSimdLevel(), level);
    const uint32_t flag = GetDenormalsAreZeroFlag();
    EXPECT_TRUE(flag == 0u || flag == kDenormalsAreZeroBit);
}
