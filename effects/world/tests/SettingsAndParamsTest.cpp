#include "effects/world/EffectParams.h"
#include "effects/world/GlobalEffectSettings.h"

#include <gtest/gtest.h>

using namespace Plexa;

TEST(GlobalEffectSettings, DefaultsOfTheGroups)
{
    const GlobalEffectSettings s;
    EXPECT_EQ(s.mQuality.mDensity, 1.0f);
    EXPECT_EQ(s.mQuality.mTuningCount, 20);
    EXPECT_EQ(s.mQuality.mTuningFloat, 1000.0f);
    EXPECT_EQ(s.mPointer.mDirection[2], 1.0f);
    EXPECT_EQ(s.mDirections.mSecond.mBase[2], -1.0f);
    EXPECT_EQ(s.mDirections.mSun.mPoint[2], 1.0f);
    EXPECT_EQ(s.mDisplay.mMarkerSize, 0.1f);
    EXPECT_EQ(s.mDisplay.mEnable[3], 1);
}
