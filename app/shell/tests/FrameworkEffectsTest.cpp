/*
 * Checks that an effects object makes its manager through a replaceable creator function, hands it
 * callbacks and option values when it starts, and publishes it through GetEffectsManager until the
 * object is destroyed. The fixture swaps in a creator that makes a plain manager and puts the
 * former one back, because the creator is static state that outlives a test. Options travel
 * through the App property list: a test sets them by id, Start passes them to the manager, and
 * Update passes on later changes.
 */
#include "app/shell/FrameworkEffects.h"

#include "app/kernel/AppServiceTables.h"
#include "app/kernel/DirectPropertyList.h"
#include "app/kernel/effects/GameEffectHooks.h"

#include "effects/world/EffectsManager.h"

#include "Core/AxlKernel/text/ZoVariant.h"

#include <gtest/gtest.h>

namespace
{

class FrameworkEffectsTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        mCreator = cFrameworkEffects::GetCreator();
        cFrameworkEffects::SetCreator([]() -> Plexa::cEffectsManager* { return new Plexa::cEffectsManager(); });
    }
    void TearDown() override
    {
        for (uint32_t id : mSet)
            AppPropertyList().RemoveProperty(id);
        cFrameworkEffects::SetCreator(mCreator);
    }
    void SetFloat(uint32_t id, float value)
    {
        ZoVariant v;
        v.SetFloat(value);
        AppPropertyList().SetProperty(id, v);
        // TearDown removes what is listed here, so values do not leak into the next test. An id
        // set twice, like 0x114259F below, is listed and removed twice.
        mSet.push_back(id);
    }
    void SetInt(uint32_t id, int32_t value)
    {
        ZoVariant v;
        v.SetInt32(value);
        AppPropertyList().SetProperty(id, v);
        mSet.push_back(id);
    }

    EffectsManagerCreator mCreator = nullptr;
    std::vector<uint32_t> mSet;
};

TEST_F(FrameworkEffectsTest, NoCreatorNoManager)
{
    // This replaces the creator from SetUp, so Start has nothing to make a manager with and
    // answers false.
    cFrameworkEffects::SetCreator(nullptr);
    cFrameworkEffects effects;
    EXPECT_FALSE(effects.Start(nullptr));
    EXPECT_EQ(GetEffectsManager(), nullptr);
}

// The game's particle motion callbacks reach the manager when it starts, even though the
// hooks were installed before it existed.
TEST_F(FrameworkEffectsTest, StartInstallsTheParticleMotionCallbacks)
{
    cFrameworkEffects effects;
    ASSERT_TRUE(effects.Start(nullptr));
    Plexa::cEffectsManager* manager = effects.GetManager();
    EXPECT_EQ(manager->GetParticleMotionCallback(0), &BoxWrapMotion);
    EXPECT_EQ(manager->GetParticleMotionCallback(1), &ViewConeMotion);
    EXPECT_EQ(manager->GetParticleMotionCallback(2), nullptr);
}

// The seven words and the four quality values from the App properties; a changed word reaches
// the manager one frame later.
TEST_F(FrameworkEffectsTest, OptionsFromTheAppProperties)
{
    SetFloat(0x114259F, 2.0f); // LOD scale
    SetInt(0x11425A0, 500);    // particle budget
    SetInt(0x1142598, 7);      // effects per update
    SetInt(0x1142597, 30);     // tuning count
    SetFloat(0x1142594, 8.0f); // tuning float
    {
        // The block ends the object's life before the last check, which needs the manager
        // withdrawn. The properties are set ahead of Start so that the manager has them at once.
        cFrameworkEffects effects;
        ASSERT_TRUE(effects.Start(nullptr));
        Plexa::cEffectsManager* manager = effects.GetManager();
        EXPECT_EQ(GetEffectsManager(), manager);
        EXPECT_EQ(manager->GetLodScale(), 2.0f);
        const Plexa::GlobalEffectSettings::Quality& quality = manager->GetSettings()->mQuality;
        EXPECT_EQ(quality.mParticleBudget, 500);
        EXPECT_EQ(quality.mMaxEffectsPerUpdate, 7);
        EXPECT_EQ(quality.mTuningCount, 30);
        EXPECT_EQ(quality.mTuningFloat, 8.0f);
        EXPECT_EQ(effects.GetPackCount(), 0u) << "no resource manager: no packs";
        SetFloat(0x114259F, 3.0f);
        effects.Update(0.016f, 0.016f);
        EXPECT_EQ(manager->GetLodScale(), 2.0f) << "changed this frame: not handed over yet";
        effects.Update(0.016f, 0.016f);
        EXPECT_EQ(manager->GetLodScale(), 3.0f);
    }
    EXPECT_EQ(GetEffectsManager(), nullptr) << "unpublished at the end";
}

} // namespace
