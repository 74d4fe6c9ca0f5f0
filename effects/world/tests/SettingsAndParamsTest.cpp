/*
 * Checks the two sets of values that reach a component from outside: the global settings and the
 * parameters of an effect. Settings start in the manager's master, are taken over by the worlds
 * when a frame begins, except for the groups a world overrides, and have their directional fields
 * turned for one effect at a time. Parameters sit in a value list that slots address by start and
 * count, and ApplyParams hands the valid ones to a component. The recording component keeps what
 * it was given, which is what the tests compare.
 */
#include "effects/core/EffectParams.h"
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

#include "support/EffectsWorldFixture.h"

#include "Core/AxlKernel/memory/IRefCount.h"

namespace
{

using namespace PlexaTest;

class SettingsTest : public EffectsFixture
{
protected:
    // Relies on an effect named "wind" having been added and loaded by the test. The caller owns
    // the reference it gets back.
    cVisualEffect* PlayIn(cEffectsWorld& world)
    {
        cVisualEffect* effect = nullptr;
        EXPECT_TRUE(world.CreateEffect(NameId("wind"), 0, &effect));
        effect->Start(0);
        return effect;
    }
};

TEST_F(SettingsTest, WorldsTakeTheMasterExceptTheirOverriddenGroups)
{
    EffectRecord record;
    record.mComponents = {Entry(1)};
    AddEffect("wind", record);
    Load();
    cEffectsWorld* plain = mManager->CreateWorld(1, "plain");
    cEffectsWorld* ownQuality = mManager->CreateWorld(2, "own quality");
    cEffectsWorld* ownDirections = mManager->CreateWorld(3, "own directions");
    // A mask names the groups a world keeps for itself; all its other groups still follow the
    // master.
    ownQuality->SetOverrideMask(GlobalEffectSettings::kGroupQuality);
    ownDirections->SetOverrideMask(GlobalEffectSettings::kGroupDirections);
    ownQuality->GetSettings()->mQuality.mDensity = 0.75f;
    GlobalEffectSettings& master = *mManager->GetSettings();
    // The master is changed after the worlds were set up, and the frame carries the change over.
    // The world with its own quality stays at 0.75 but takes the wind of 5, while the one with its
    // own directions takes the density of 0.25 and keeps its wind of 0.
    master.mQuality.mDensity = 0.25f;
    master.mDirections.mWind.mBase[1] = 5.0f; // what "-windDir" sets
    master.mDisplay.mShowBounds = 1;
    Frame();
    EXPECT_EQ(plain->GetSettings()->mQuality.mDensity, 0.25f) << "the master as the frame began";
    EXPECT_EQ(plain->GetSettings()->mDirections.mWind.mBase[1], 5.0f);
    EXPECT_EQ(ownQuality->GetSettings()->mQuality.mDensity, 0.75f);
    EXPECT_EQ(ownQuality->GetSettings()->mDirections.mWind.mBase[1], 5.0f);
    EXPECT_EQ(ownDirections->GetSettings()->mDirections.mWind.mBase[1], 0.0f);
    EXPECT_EQ(ownDirections->GetSettings()->mDisplay.mShowBounds, 1);
    EXPECT_EQ(ownDirections->GetSettings()->mQuality.mDensity, 0.25f);
}

// Wind strength 2 with the wind point 10 units along +x: the effect sees base + (2, 0, 0).
TEST_F(SettingsTest, DirectionalFieldsTurnTowardsTheirPointPerEffect)
{
    EffectRecord record;
    record.mComponents = {Entry(1)};
    AddEffect("wind", record);
    Load();
    GlobalEffectSettings::Directions& fields = mManager->GetSettings()->mDirections;
    // The fields are base, strength and point. For the effect at (3, 4, 5) the way to the point is
    // (10, 0, 0), of unit direction (1, 0, 0). Times 2 and added to the base (0, 1, 0), that gives
    // (2, 1, 0).
    fields.mWind = {{0.0f, 1.0f, 0.0f}, 2.0f, {13.0f, 4.0f, 5.0f}};
    cVisualEffect* effect = PlayIn(World());
    Transform t;
    t.mFlags = Transform::kFlagPosition;
    t.mPosition[0] = 3.0f, t.mPosition[1] = 4.0f, t.mPosition[2] = 5.0f;
    effect->SetPlacement(t);
    Frame();
    Frame();
    const std::vector<float>& seen = ComponentsOf(1)[0]->mSeenWind;
    ASSERT_EQ(seen.size(), 3u);
    EXPECT_NEAR(seen[0], 2.0f, 1e-6f);
    EXPECT_NEAR(seen[1], 1.0f, 1e-6f);
    EXPECT_NEAR(seen[2], 0.0f, 1e-6f);
    // The turned wind is valid for one effect only. If it stayed in the world's settings, the next
    // effect would start from a base that was already turned.
    EXPECT_EQ(World().GetSettings()->mDirections.mWind.mBase[0], 0.0f) << "restored after the pass";
    // The view record the components weigh carries the same turned wind, and the base after.
    const std::vector<float>& viewed = ComponentsOf(1)[0]->mSeenViewWind;
    ASSERT_EQ(viewed.size(), 3u);
    EXPECT_NEAR(viewed[0], 2.0f, 1e-6f);
    EXPECT_NEAR(viewed[1], 1.0f, 1e-6f);
    EXPECT_EQ(World().GetEffectView()->mEnvironment[0][0], 0.0f);
    effect->Release();
}

// Counts references without ever deleting itself, so it can live on the stack and its count can
// still be read after the last release. The initial 1 stands for the test's own reference.
struct Counted final : Zo::COM::IRefCount
{
    int32_t AddRef() override { return ++refs; }
    int32_t Release() override { return --refs; }
    int32_t refs = 1;
};

TEST(EffectParams, CountZeroIsNeverPassedAndSharedValuesKeepTheirOwnSlots)
{
    // Declared before the parameters so that it is destroyed after them, as they hold a reference
    // to it.
    Counted object;
    EffectParams params;
    const float values[4] = {1.0f, 2.0f, 3.0f, 4.0f};
    ASSERT_TRUE(params.SetFloats(3, values, 4));
    // A slot is a start and a count in the common value list {1, 2, 3, 4}. {1, 2} therefore means
    // the values 2 and 3, and {3, 5} would need 8 values where 4 exist.
    params.mFloatSlots[7] = {1, 2};  // shares values 2 and 3 with parameter 3
    params.mFloatSlots[9] = {0, 0};  // set with count 0
    params.mFloatSlots[12] = {3, 5}; // reaches past the list: not applied
    EXPECT_FALSE(params.SetFloats(28, values, 1));
    params.SetOverride(4, &object);
    cRecordingDescription description(0);
    IComponent* component = CreateRecording(&description);
    auto* recording = static_cast<cRecordingComponent*>(component);
    ApplyParams(&params, component);
    // Of the slots 3, 7, 9 and 12, only the first two arrive, in the order of their index.
    ASSERT_EQ(recording->mFloatParams.size(), 2u);
    EXPECT_EQ(recording->mFloatParams[0].first, 3);
    EXPECT_EQ(recording->mFloatParams[0].second, (std::vector<float>{1, 2, 3, 4}));
    EXPECT_EQ(recording->mFloatParams[1].first, 7);
    EXPECT_EQ(recording->mFloatParams[1].second, (std::vector<float>{2, 3}));
    ASSERT_EQ(recording->mObjects.size(), 1u);
    EXPECT_EQ(recording->mObjects[0].first, 4);
    component->Release();
}

TEST(EffectParams, CopyKeepsTheOverridesAlive)
{
    Counted object;
    auto* source = new EffectParams();
    source->SetOverride(0, &object);
    const int32_t frame = 3;
    source->SetInts(2, &frame, 1);
    EffectParams copy(*source);
    delete source;
    // The count goes from 1 to 2 with the source, to 3 with the copy, and back to 2 when the
    // source is deleted. A copy that took no reference of its own would leave 1.
    EXPECT_EQ(object.refs, 2);
    EXPECT_EQ(copy.mOverrides[0], &object);
    EXPECT_EQ(copy.mIntValues, std::vector<int32_t>{3});
    EXPECT_EQ(copy.mIntSlots[2].mCount, 1);
}

TEST(EffectParams, ConsoleNames)
{
    EXPECT_EQ(EffectParams::FloatParamIndex("color"), 5);
    // "path" and "positions" are two names for one parameter, and an unknown name gives -1. Float
    // and integer names have separate tables, so "user4" is 27 in one and 9 in the other.
    EXPECT_EQ(EffectParams::FloatParamIndex("path"), 13);
    EXPECT_EQ(EffectParams::FloatParamIndex("positions"), 13);
    EXPECT_EQ(EffectParams::FloatParamIndex("user4"), 27);
    EXPECT_EQ(EffectParams::FloatParamIndex("nothing"), -1);
    EXPECT_EQ(EffectParams::IntParamIndex("selectFrame"), 2);
    EXPECT_EQ(EffectParams::IntParamIndex("user4"), 9);
}

} // namespace
