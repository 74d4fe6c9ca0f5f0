#include "animation/runtime/EffectAttachment.h"

#include "effects/IEffectsWorld.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// An effect that logs its parameters (and reads the points it follows when asked).
class ParameterLog final : public IEffectInstance
{
public:
    int32_t AddRef() override { return ++mRefs; }
    int32_t Release() override { return --mRefs; }
    bool StartEffect(int32_t) override { return true; }
    bool StopEffect(int32_t) override { return true; }
    void SetTransform(const Transform&) override {}
    void SetHidden(bool) override {}
    void SetOwner(int32_t, void*) override {}
    void SetColour(const float rgba[4]) override { mLog.push_back("colour " + std::to_string(rgba[3])); }
    bool SetPointerParameter(int32_t kind, const void* pointer, int32_t) override
    {
        mLog.push_back("pointer " + std::to_string(kind) + (pointer ? "" : " none"));
        mPoint = static_cast<const float*>(pointer);
        return true;
    }
    bool SetFloatParameter(int32_t kind, const float* value, int32_t) override
    {
        mLog.push_back("float " + std::to_string(kind) + " " + std::to_string(*value));
        return true;
    }
    int32_t mRefs = 0;
    std::vector<std::string> mLog;
    const float* mPoint = nullptr;
};

} // namespace

TEST(EffectAttachment, ParametersReachTheEffectAndFollowedPointsAreLetGo)
{
    ParameterLog effect;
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
