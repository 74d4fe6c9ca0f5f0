// The hub's effects objects and the blizzard hazard over the effects fixture's recording
// components.

#include "graphics/objects/hub/tests/HubTestSupport.h"

#include "effects/core/VisualEffect.h"
#include "gameplay/LevelSettings.h"

#include <gtest/gtest.h>

using namespace HubTest;

namespace {

// Drives the hub's pool of effects objects through creation, lookup and destruction, and the
// level's blizzard switch through UpdateHazard. The fixture registers hazard_blizzard with one
// component entry before Load and MakeHub, so both tests can play it by name. UsedRecords reads
// the pool's own count, which shows a record left behind even when the instance lookup already
// gives null. The level settings are global, so TearDown resets them before the base fixture goes
// down.
class EffectsObjectsTest : public HubFixture
{
protected:
    void SetUp() override
    {
        HubFixture::SetUp();
        AddEffect("hazard_blizzard", [] {
            Plexa::EffectRecord record;
            record.mComponents = {PlexaTest::Entry(2)};
            return record;
        }());
        Load();
        MakeHub();
    }
    void TearDown() override
    {
        Gameplay::ResetLevelSettings();
        HubFixture::TearDown();
    }
    uint32_t UsedRecords() const { return mHub->GetEffectsObjectPool().GetUsedCount(); }
};

TEST_F(EffectsObjectsTest, ARecordWithoutAnEffectIsFreedToo)
{
    const float at[3] = {1, 2, 3};
    const uint32_t missing = mHub->CreateEffectsObject(at, NameId("no_such_effect"), nullptr, nullptr, nullptr);
    ASSERT_NE(missing, 0u);
    EXPECT_EQ(mHub->GetEffectsObjectInstance(missing), nullptr);
    // An unknown effect name still gives a non-zero handle and uses up a record, so whoever
    // created it must destroy it like one that plays.
    EXPECT_EQ(UsedRecords(), 1u);
    mHub->DestroyEffectsObject(missing, true);
    EXPECT_EQ(UsedRecords(), 0u);
    // One that plays is stopped, released and freed.
    const float facing[3] = {0, 1, 0};
    const uint32_t made = mHub->CreateEffectsObject(at, NameId("hazard_blizzard"), facing, nullptr, "label");
    Plexa::cVisualEffect* effect = mHub->GetEffectsObjectInstance(made);
    ASSERT_NE(effect, nullptr);
    EXPECT_TRUE(effect->IsActive());
    mHub->DestroyEffectsObject(made, true);
    EXPECT_EQ(UsedRecords(), 0u);
    EXPECT_EQ(mHub->GetEffectsObjectInstance(made), nullptr);
}

TEST_F(EffectsObjectsTest, TheBlizzardFollowsTheSwitchOnce)
{
    mHub->UpdateHazard();
    EXPECT_EQ(mHub->GetHazardEffectsObject(), 0u);
    Gameplay::GetLevelSettings().mBlizzard = true;
    mHub->UpdateHazard();
    const uint32_t blizzard = mHub->GetHazardEffectsObject();
    ASSERT_NE(blizzard, 0u);
    mHub->UpdateHazard();
    EXPECT_EQ(mHub->GetHazardEffectsObject(), blizzard);
    EXPECT_EQ(UsedRecords(), 1u);
    Plexa::cVisualEffect* effect = mHub->GetEffectsObjectInstance(blizzard);
    ASSERT_NE(effect, nullptr);
    // The test's own reference keeps the effect alive while the hub lets go of it, so the pointer
    // is still valid for the Release at the end.
    effect->AddRef();
    Gameplay::GetLevelSettings().mBlizzard = false;
    mHub->UpdateHazard();
    EXPECT_EQ(mHub->GetHazardEffectsObject(), 0u);
    EXPECT_EQ(UsedRecords(), 0u);
    effect->Release();
}

} // namespace
