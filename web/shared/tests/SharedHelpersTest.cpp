#include "web/shared/LuaHostRecord.h"
#include "web/shared/RandomRange.h"

#include <gtest/gtest.h>

TEST(RandomRange, DrawsFromTheProgramWideGeneratorBetweenTheBounds)
{
    // With the state at 1 the generator draws 0.65450847 then 0.48173872 (worked out beside
    // the test from the multiplier 663608941): 0 + 0.6545 x 20 and 3.7 + 0.4817 x 1.8.
    ProgramRandomState() = 1;
    EXPECT_FLOAT_EQ(RandomRange(0.0f, 20.0f), 13.090169906616211f);
    EXPECT_FLOAT_EQ(RandomRange(3.7f, 5.5f), 4.567129611968994f);
    EXPECT_EQ(RandomRange(2.0f, 2.0f), 2.0f);
    for (int i = 0; i < 100; ++i)
        EXPECT_EQ(RandomRange(5.0f, 1.0f), 1.0f);
}

TEST(LuaHostRecord, TheFlagStaysFalseAndNoLuaSystemIsHeld)
{
    EXPECT_FALSE(GetLuaHostFlag());
    EXPECT_EQ(LuaHostRecord().mLuaSystem, nullptr);
    EXPECT_TRUE(LuaHostRecord().mText.empty());
}
