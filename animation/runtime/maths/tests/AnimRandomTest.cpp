#include "animation/runtime/maths/AnimRandom.h"

#include <gtest/gtest.h>

namespace {

TEST(AnimRandomTest, OneGeneratorForTheRuntime)
{
    // Seed 0x12345678: the next values are 0x64030B71 and 0xB33D6F47 (python3, the generator's
    // rule); their top 24 bits over 2^24.
    AnimationRandom().Seed(0x12345678u);
    EXPECT_EQ(AnimationRandomFloat(), float(0x64030B) / 16777216.0f);
    EXPECT_EQ(&AnimationRandom(), &AnimationRandom());
    EXPECT_EQ(AnimationRandomFloat(), float(0xB33D6F) / 16777216.0f);
}

} // namespace
