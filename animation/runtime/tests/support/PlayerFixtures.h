#pragma once
// A player test fixture: a bound plant body, a player on it and one-second test animations
// resident in the animation cache under ids 101 (the fallback) to 105.

#include "animation/runtime/bodies/AnimInstance.h"
#include "animation/runtime/lists/AnimList.h"
#include "animation/runtime/globals/CreatureAnimGlobals.h"
#include "animation/runtime/players/CreatureAnimPlayer.h"
#include "animation/runtime/tests/support/AnimBuilder.h"
#include "animation/runtime/tests/support/BodyFixtures.h"

#include <memory>

class PlayerTest : public BodyTest
{
protected:
    static constexpr uint32_t kFallback = 101;
    static constexpr uint32_t kMissing = 999; // never resident

    void SetUp() override
    {
        BodyTest::SetUp();
        mRig = LoadRig("plant.blocks");
        mBody = NewBody(mRig);
        for (uint32_t id = 101; id <= 105; ++id)
            MakeResident(id);
        mPlayer = std::make_unique<cCreatureAnimPlayer>();
        mPlayer->Bind(mBody);
    }
    void TearDown() override
    {
        mPlayer.reset();
        BodyTest::TearDown();
    }
    void MakeResident(uint32_t id)
    {
        TestAnimation description;
        TestChannel channel;
        channel.primary = {1, 0, 0, 0}; // the root
        channel.components = {PosComponent()};
        description.channels = {channel};
        AnimationPtr animation = BuildTestAnimation(description, id);
        GetAnimGlobals()->animationCache[id] = animation.release(); // the cache holds the reference
    }
    cAnimation* Fallback() { return FindCachedAnimation(kFallback); }
    // A one-choice fill of the animation id, triggered with the play mode.
    uint32_t Play(uint32_t id, int32_t mode, bool main = false)
    {
        const AnimChoice choice{id, -1.0f, 1.0f};
        const uint32_t handle = mPlayer->FillSlot(Fallback(), &choice, 1);
        mPlayer->SetPlayMode(handle, mode);
        mPlayer->SetMain(handle, main);
        EXPECT_TRUE(mPlayer->TriggerSlot(handle));
        return handle;
    }
    AnimSlot& Slot(uint32_t handle) { return mPlayer->mSlots[(handle & 0xFF) - 1]; }
    int32_t Index(uint32_t handle) { return int32_t(handle & 0xFF) - 1; }

    cCreatureRig* mRig = nullptr;
    cCreatureInstance* mBody = nullptr;
    std::unique_ptr<cCreatureAnimPlayer> mPlayer;
};
