#pragma once
// An animation-world test fixture: the services, procedural animation's stand-in with body
// procedures, a running manager with three animation lists (0x10: one choice group of the
// resident one-second animation 0x500, 0x11: the same with a 1.5 s duration, 0x30: two choice
// groups, 0x12: the animation once), and a world "Test" of that manager. Creatures come from the
// checked-in rig files.

#include "animation/runtime/creatures/AnimatedCreature.h"
#include "animation/runtime/manager/CreatureAnimManager.h"
#include "animation/runtime/players/CreatureAnimPlayer.h"
#include "animation/runtime/creatures/CreatureAnimWorld.h"
#include "animation/runtime/bodies/CreatureInstance.h"
#include "animation/runtime/rigs/CreatureRig.h"
#include "animation/runtime/tests/support/FakeModelFactory.h"
#include "animation/runtime/tests/support/FakeProceduralAnim.h"
#include "animation/runtime/tests/support/ListFixtures.h"
#include "animation/runtime/tests/support/RigFixtures.h"

#include "Core/AxlKernel/text/ZoVariant.h"
#include "app/kernel/PropertyList.h"

#include <gtest/gtest.h>

#include <string>

class WorldTest : public AnimTest::ServicesFixture
{
protected:
    void SetUp() override
    {
        ServicesFixture::SetUp();
        mFake.AddStandardCapabilityNames();
        mFake.mBodyProcedures = true;
        using namespace AnimTest;
        mDatabase.PutText({1, kAnimListResourceType, 0},
                          ListEntry(0x10, 1, Choice(Animation(0x500))) +
                              ListEntry(0x11, 2, Choice(Animation(0x500, "-duration 1.5"))) +
                              ListEntry(0x30, 1, Choice(Animation(0x500)) + Choice(Animation(0x500))) +
                              ListEntry(0x12, 0, Choice(Animation(0x500))));
        mDatabase.Put(AnimKey(0x500), AnimationBytes());
        SetTuning(kDefaultAnimationProperty, 0x10);
        ResetCreatureWorldTuning();
        mManager = CreateCreatureAnimManager();
        mManager->AddRef();
        ASSERT_TRUE(mManager->Init(false));
        mWorld = mManager->CreateWorld(u"Test");
    }
    void TearDown() override
    {
        mWorld->Shutdown();
        for (cAnimatedCreature* creature : mHeld)
            creature->Release();
        mWorld->Release();
        mManager->Shutdown();
        mManager->Release();
        ResetCreatureWorldTuning();
        ServicesFixture::TearDown();
    }
    template <class T> void Set(uint32_t id, T value)
    {
        SetTuning(0x12345678u, 0); // makes the tuning list
        mTuning->SetProperty(id, ZoVariant(value));
    }
    static std::u16string Wide(const std::string& text) { return std::u16string(text.begin(), text.end()); }
    // A creature of the rig file (name without ".blocks"), released by the fixture.
    cAnimatedCreature* FromRig(const std::string& name, bool cache = false, const float* at = nullptr)
    {
        const float origin[3] = {0, 0, 0};
        const float identity[4] = {0, 0, 0, 1};
        const std::u16string path = Wide(RigFixturePath(name));
        cAnimatedCreature* creature =
            mWorld->CreateCreatureFromRigFile(path.c_str(), 0, at ? at : origin, identity, 0, cache);
        if (creature)
            mHeld.push_back(creature);
        return creature;
    }
    // Lets the fixture forget a creature the test released itself.
    void Forget(cAnimatedCreature* creature) { std::erase(mHeld, creature); }

    FakeProceduralAnim mFake;
    // Outlives the world's shutdown (the models are its own).
    FakeModelFactory mFactory;
    cCreatureAnimManager* mManager = nullptr;
    cCreatureAnimWorld* mWorld = nullptr;
    std::vector<cAnimatedCreature*> mHeld;
};
