// The hub's animated-value tracks and light records: the pool's limit, global lights by kind in pool order, the ambient
// halves of shader data 712 and the blend records. Expected values are worked by hand.

#include "graphics/objects/hub/tests/HubTestSupport.h"

#include "graphics/core/system/ShaderData.h"
#include "data/descriptors/RecordArena.h"
#include "data/descriptors/tables/LevelCameras.h"
#include "simulator/components/Animators.h"

#include <gtest/gtest.h>

using namespace HubTest;

namespace {

// Fills light records by hand, runs the hub's update or blend over them and reads the results from
// the recording renderer's mLights or from shader data 712. Record hands out an enabled record of
// one kind, so a test sets just the fields it is about. SetUp must make the hub before it can take
// the renderer from it. TearDown resets the property and the shader data, which are reached
// through global calls and would otherwise carry over to later tests.
class LightRecordsTest : public HubFixture
{
protected:
    void SetUp() override
    {
        HubFixture::SetUp();
        MakeHub();
        // The cast checks nothing at run time; it holds only while the fixture's hub is made with
        // a cRecordingLights.
        mLights = static_cast<cRecordingLights*>(mHub->GetLightRenderer());
    }
    void TearDown() override
    {
        AppPropertyList().SetBool(106, false);
        SetShaderData(712, nullptr, true);
        HubFixture::TearDown();
    }
    // The reference points into the pool's own record, so values written after the call are what
    // the next update reads. The pool must have a record left.
    OV::cParallelLightData& Record(int32_t kind)
    {
        cLightRecord* record = mHub->AllocLightRecord();
        EXPECT_NE(record, nullptr);
        record->mData = {};
        record->mData.mType = kind;
        record->mData.mEnable = true;
        return record->mData;
    }
    cRecordingLights* mLights = nullptr;
};

TEST_F(LightRecordsTest, TheThirtyThirdRecordIsRefused)
{
    for (uint32_t i = 0; i < cGameGraphics::kLightRecords; ++i)
        EXPECT_NE(mHub->AllocLightRecord(), nullptr) << i;
    // A full pool answers null, which callers have to check before using the record.
    EXPECT_EQ(mHub->AllocLightRecord(), nullptr);
}

TEST_F(LightRecordsTest, GlobalLightsByKindTheLaterRecordWinning)
{
    OV::cParallelLightData& first = Record(0);
    first.mDiffuse_color = {1, 0, 0};
    OV::cParallelLightData& second = Record(0);
    second.mDiffuse_color = {0, 1, 0};
    // The value 2 has to switch on both mShadow and mSecondShadow.
    second.mShadowed = 2;
    second.mDiffuse_lamp_power = 3.0f;
    OV::cParallelLightData& off = Record(2);
    off.mEnable = false;
    // Light 1 starts on without a record of its kind, so only the update itself can turn it off.
    mLights->mLights[1].mEnabled = true;
    mHub->UpdateLightRecords();
    const cGlobalLightState& light = mLights->mLights[0];
    EXPECT_EQ(light.mColour[0], 0.0f);
    EXPECT_EQ(light.mColour[1], 1.0f);
    EXPECT_EQ(light.mScalar1, 3.0f);
    EXPECT_TRUE(light.mShadow);
    EXPECT_TRUE(light.mSecondShadow);
    EXPECT_TRUE(light.mEnabled);
    // A light no record sets goes off; a disabled record leaves its light off.
    EXPECT_FALSE(mLights->mLights[1].mEnabled);
    EXPECT_FALSE(mLights->mLights[2].mEnabled);
}

TEST_F(LightRecordsTest, AmbientHalvesAndTheSwitchThatRemovesThem)
{
    OV::cParallelLightData& first = Record(6);
    first.mDirection[0] = 1.0f;
    first.mDiffuse_lamp_power = 2.0f;
    first.mSpecular_lamp_power = 5.0f; // the flag byte is clear: 0 in the first half
    first.mDiffuse_color = {0.5f, 0.25f, 0.125f};
    // Kind 7 fills the last eight floats. Disabled, its diffuse power of 2 arrives as 0 at index
    // 11, while its specular power still arrives as 5 at index 15.
    OV::cParallelLightData& second = Record(7);
    second.mEnable = false;
    second.mDiffuse_lamp_power = 2.0f;
    second.mSpecular_lamp_power = 5.0f; // always in the second half
    mHub->UpdateLightRecords();
    // The pointer is read again after the next update, so that update must rewrite the same
    // storage.
    const auto* block = static_cast<const float*>(GetShaderData(712));
    ASSERT_NE(block, nullptr);
    const float expected[16] = {1, 0, 0, 2, 0.5f, 0.25f, 0.125f, 0, 0, 0, 0, 0, 0, 0, 0, 5};
    for (int32_t i = 0; i < 16; ++i)
        EXPECT_EQ(block[i], expected[i]) << i;
    // Without records the defaults: direction (0, 0, 1), colour white.
    while (mHub->GetLightRecordsInUse() > 0)
        mHub->FreeLightRecord(const_cast<cLightRecord*>(mHub->GetLightRecord(0)));
    mHub->UpdateLightRecords();
    const float defaults[8] = {0, 0, 1, 0, 1, 1, 1, 0};
    for (int32_t i = 0; i < 16; ++i)
        EXPECT_EQ(block[i], defaults[i % 8]) << i;
    AppPropertyList().SetBool(106, true);
    mHub->UpdateLightRecords();
    EXPECT_EQ(GetShaderData(712), nullptr);
}

TEST_F(LightRecordsTest, BlendRecordsAtHalfWeightBlendWithoutTheSettings)
{
    // Radius 2, inner radius 0.001, the camera at distance 1: w = 1 / 2.
    OV::cParallelLightData& blend = Record(4);
    blend.mRadius = 2.0f;
    blend.mInner_radius = 0.001f;
    blend.mDiffuse_color = {1, 1, 1};
    blend.mDiffuse_lamp_power = 4.0f;
    blend.mFill_diffuse = {7, 8, 9};
    blend.mShadowed = 1;
    const float camera[3] = {1, 0, 0};
    struct
    {
        bool enabled;
        float x;
        float colour;
        bool shadow;
    } cases[] = {{true, 1.0f, 0.5f, false}, {false, 1.0f, 0.0f, false}, {true, 0.5f, 0.75f, true}};
    // At distance 1 the weight is 0.5 and the shadow is not taken over; at 0.5 it is 1 - 0.5 / 2 =
    // 0.75 and it is. A disabled target gets no colour, and the fill value 9 arrives unweighted.
    for (const auto& c : cases)
    {
        cGlobalLightState target;
        target.mEnabled = c.enabled;
        mLights->mLights[1] = target;
        const float at[3] = {c.x, camera[1], camera[2]};
        mHub->BlendLightRecords(at);
        const cGlobalLightState& light = mLights->mLights[1];
        EXPECT_FLOAT_EQ(light.mColour[0], c.colour) << c.enabled << c.x;
        EXPECT_EQ(light.mShadow, c.shadow) << c.enabled << c.x;
        EXPECT_EQ(light.mEnabled, c.enabled || c.shadow) << c.enabled << c.x;
        EXPECT_EQ(light.mVector[2], c.enabled ? 9.0f : 0.0f);
    }
}

TEST_F(LightRecordsTest, TheUpdateAdvancesEveryTrack)
{
    // The hub made the animator system.
    ASSERT_TRUE(OV::AnimatorSystem::Exists());
    // First key at 0.5, period 1: at 0.25 from the last key's 4 towards 2 by 0.25 / (0.5 + 2^-16).
    OV::cAnimatorData data{};
    const uint32_t track = OV::cRecordArena::Global().NewText("0.5 2, 1 4");
    data.mTrack.SetOffset(track);
    data.mRate = 1.0f;
    OV::cAnimator* animator = OV::AnimatorSystem::FindAnimator(OV::AnimatorSystem::CreateAnimator(&data));
    ASSERT_NE(animator, nullptr);
    mHub->UpdateAnimatedTracks(0.25f);
    // About 3.00003: the 2^-16 term shifts the result by more than the tolerance, so leaving it
    // out would fail.
    EXPECT_NEAR(animator->mOutputs[0], 4.0f - 2.0f * (0.25f / (0.5f + 1.0f / 65536.0f)), 1e-5f);
    // The animators go first, so none outlives the track text.
    OV::AnimatorSystem::FreeAllAnimators();
    OV::cRecordArena::Global().Free(track);
}

} // namespace
