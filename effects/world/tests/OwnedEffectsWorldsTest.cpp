// The worlds an owner advances itself: made in the manager's table, left alone by the manager's
// frame, stepped by their owner, their effects played by id until they finish.
#include "support/EffectsWorldFixture.h"

#include "effects/world/OwnedEffectsWorlds.h"

using namespace PlexaTest;

namespace
{

using OwnedWorlds = EffectsFixture;

constexpr uint32_t kWorldId = 0x037F23D0;

EffectRecord OneComponent(int32_t description)
{
    EffectRecord record;
    record.mComponents = {Entry(description)};
    return record;
}

TEST_F(OwnedWorlds, AManualWorldRunsItsEffectsOnlyWhenItsOwnerAdvancesIt)
{
    AddEffect("flood", OneComponent(3));
    Load();
    cOwnedEffectsWorlds worlds(mManager);
    IOwnedEffectsWorld* world = worlds.CreateWorld(kWorldId, 0);
    ASSERT_NE(world, nullptr);
    world->AddRef();
    ASSERT_NE(mManager->GetWorld(kWorldId), nullptr);
    world->SetRunState(4);
    EXPECT_EQ(mManager->GetWorld(kWorldId)->GetState(), WorldState::kManual);

    IPlayedEffect* effect = nullptr;
    ASSERT_TRUE(world->CreateEffect(NameId("flood"), 0, effect));
    ASSERT_NE(effect, nullptr);
    EXPECT_TRUE(effect->Start(0));
    FrameStatistics statistics{};
    world->AdvanceWorld(0.25f, 0.25f, statistics);
    ASSERT_EQ(ComponentsOf(3).size(), 1u);
    cRecordingComponent* component = ComponentsOf(3)[0];
    const int updates = component->mUpdates;
    EXPECT_GE(updates, 1);
    EXPECT_FLOAT_EQ(component->mLastDt, 0.25f);
    // The manager's frame leaves a manual world alone.
    Frame();
    EXPECT_EQ(component->mUpdates, updates);
    EXPECT_TRUE(effect->IsRunning());

    // The component ran out: the effect has finished.
    component->mActive = false;
    world->AdvanceWorld(0.25f, 0.25f, statistics);
    EXPECT_FALSE(effect->IsRunning());
    effect->Stop(1);
    effect->Release();

    // An id no collection knows makes nothing.
    IPlayedEffect* none = reinterpret_cast<IPlayedEffect*>(1);
    EXPECT_FALSE(world->CreateEffect(NameId("no such effect"), 0, none));
    EXPECT_EQ(none, nullptr);

    worlds.RemoveWorld(kWorldId);
    EXPECT_EQ(mManager->GetWorld(kWorldId), nullptr);
    world->Release();
}

TEST_F(OwnedWorlds, AStoppedEffectEndsAtOnce)
{
    AddEffect("flood", OneComponent(3));
    Load();
    cOwnedEffectsWorlds worlds(mManager);
    IOwnedEffectsWorld* world = worlds.CreateWorld(kWorldId, 0);
    ASSERT_NE(world, nullptr);
    world->AddRef();
    world->SetRunState(4);
    IPlayedEffect* effect = nullptr;
    ASSERT_TRUE(world->CreateEffect(NameId("flood"), 0, effect));
    effect->Start(0);
    FrameStatistics statistics{};
    world->AdvanceWorld(0.25f, 0.25f, statistics);
    EXPECT_TRUE(effect->IsRunning());
    effect->Stop(1);
    EXPECT_FALSE(effect->IsRunning());
    effect->Release();
    world->Release();
    worlds.RemoveWorld(kWorldId);
}

} // namespace
