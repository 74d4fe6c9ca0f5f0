#include "animation/runtime/attachments/EffectAttachment.h"

#include "animation/runtime/tests/support/FakeEffectInstance.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

TEST(EffectAttachment, ParametersReachTheEffectAndFollowedPointsAreLetGo)
{
    FakeEffectInstance effect;
    auto* attachment = new cEffectAttachment(&effect, nullptr);
    attachment->AddRef();
    attachment->SetFloatParameter(4, 0.5f, 1);  // alpha: the colour
    attachment->SetFloatParameter(1, 2.0f, 1);  // the size scale, as it is
    attachment->SetFloatParameter(10, 1.0f, 1); // the look-at's strength
    const float look[3] = {1, 2, 3};
    attachment->SetVectorParameter(9, look, 1);
    ASSERT_NE(effect.mPoint, nullptr);
    EXPECT_EQ(effect.mPoint[2], 3.0f);
    // A new look point is read through the same pointer, without another call.
    const float next[3] = {4, 5, 6};
    attachment->SetVectorParameter(9, next, 1);
    EXPECT_EQ(effect.mPoint[0], 4.0f);
    EXPECT_EQ(effect.mLog, (std::vector<std::string>{"colour 0.500000", "float 1 2.000000", "float 10 1.000000",
                                                     "pointer 9"}));
    // Stopped hard, the effect lets go of the point before it is released.
    EXPECT_TRUE(attachment->Stop(true));
    EXPECT_EQ(effect.mLog.back(), "pointer 9 none");
    EXPECT_EQ(effect.mRefs, 0);
    attachment->Release();
}
