// NPC affixes: the modifier named by an affix is started on the object in a server simulator,
// with the affix reference as its source; a client starts nothing and finds no elite affix.

#include "simulator/components/NpcAffixHelpers.h"

#include "data/descriptors/AssetRef.h"
#include "data/descriptors/tables/EliteCrystalRecords.h"
#include "simulator/assets/Asset.h"
#include "simulator/core/tests/SimFixture.h"
#include "simulator/core/tests/support/TestAssets.h"

#include <string>
#include <vector>

namespace {

class NpcAffixes : public SimFixture
{
protected:
    void SetUp() override
    {
        SimFixture::SetUp();
        mAffix.mModifierKey.mInstance = 0xABCD0001u;
        mAsset = SimTest::NewTestAsset("EliteCreate.NPCAffix", &mAffix);
        OV::gEliteCreateAffixRef.Resolve(mAsset);
        mSim->SetAbilityEvents(&mEvents);
    }
    void TearDown() override
    {
        mSim->SetAbilityEvents(nullptr);
        OV::gEliteCreateAffixRef.Resolve(nullptr);
        SimTest::FreeTestAsset(mAsset);
        SimFixture::TearDown();
    }

    OV::NPCAffix mAffix{};
    OV::cAsset* mAsset = nullptr;
    SimTest::cRecordingAbilityEvents mEvents;
};

class ServerNpcAffixes : public NpcAffixes
{
protected:
    ServerNpcAffixes() { mClientMode = false; }
};

TEST_F(ServerNpcAffixes, TheAffixModifierStartsOnTheObjectWithTheAffixAsSource)
{
    cGameObject* object = mOwner->Create();
    ApplyEliteCreateAffix(object);
    const std::string handle = SimTest::Hex(object->mHandle);
    EXPECT_EQ(mEvents.mLog, (std::vector<std::string>{"start 0xabcd0001 " + handle + " " + handle}));
    ASSERT_EQ(mEvents.mSources.size(), 1u);
    EXPECT_EQ(mEvents.mSources[0], &OV::gEliteCreateAffixRef);
    // An affix reference bound to nothing starts nothing.
    ApplyCaptainCreateAffix(object);
    EXPECT_EQ(mEvents.mLog.size(), 1u);
    // Without an ability container no elite affix is found.
    EXPECT_FALSE(HasEliteAffix(object));
}

TEST_F(NpcAffixes, AClientStartsNothing)
{
    cGameObject* object = mOwner->Create();
    ApplyEliteCreateAffix(object);
    EXPECT_TRUE(mEvents.mLog.empty());
    EXPECT_FALSE(HasEliteAffix(object));
    OV::cAssetLock lock;
    EXPECT_EQ(LockEliteNPCGlobals(lock), nullptr); // no catalog: the reference is bound to nothing
}

} // namespace
