// Combat data: creation by the object manager in both modes, the maxima read from the
// attributes, the replicated hit points re-arming the death effect, and the HUD entry.

#include "gameplay/rules/CombatData.h"

#include "app/shell/states/tests/support/FakeGraphics.h"
#include "data/descriptors/ObjectRecordHooks.h"
#include "data/descriptors/tables/ObjectRecords.h"
#include "gameplay/rules/Attributes.h"
#include "gameplay/rules/tests/AttributeFixture.h"
#include "gameplay/rules/tests/RecordingGameUI.h"

#include <string>
#include <vector>

namespace {

using namespace Gameplay;

class CombatDataTest : public ServerAttributeFixture
{
protected:
    void SetUp() override
    {
        ServerAttributeFixture::SetUp();
        SetCombatNeighbours(&mGraphics, &mUI);
        // The services are a global setting, so the former ones are kept and put back in TearDown.
        mPrevious = OV::SetObjectRecordServices(&mServices);
    }
    void TearDown() override
    {
        // Undone in reverse order, so that the global pointers let go of mGraphics, mUI and
        // mServices before the fixture that owns them is destroyed.
        OV::SetObjectRecordServices(mPrevious);
        SetCombatNeighbours(nullptr, nullptr);
        ServerAttributeFixture::TearDown();
    }
    // A replicated hit-point value arriving through the field's receive hook.
    void Receive(cGameObject& object, float value)
    {
        // The field is found by name in the type's own table, so the hook gets the same descriptor
        // that the record type publishes.
        const OV::FieldDescriptor* field = nullptr;
        for (uint32_t i = 0; i < OV::gcCombatantDataType.mFieldCount; ++i)
            if (std::string(OV::gcCombatantDataType.mFields[i].mName) == "mHitPoints")
                field = &OV::gcCombatantDataType.mFields[i];
        // In a helper this leaves the helper alone; the calling test goes on, though it is marked
        // as failed.
        ASSERT_NE(field, nullptr);
        // The stored value is still the old one when the hook starts. Having both at hand is what
        // lets it tell a comeback from an ordinary change.
        OV::ReceiveHitPoints(object.mCombatantData, *field, &object.mCombatantData->mHitPoints, &value);
    }

    // mLog must be declared before mGraphics, which binds to it when it is constructed.
    cCallLog mLog;
    cFakeGameGraphics mGraphics{mLog};
    cRecordingGameUI mUI;
    cObjectRecordServices mServices;
    OV::IObjectRecordServices* mPrevious = nullptr;
};

class ClientCombatDataTest : public AttributeFixture
{
};

// Current points are filled from the computed maxima at creation, 40 and 100, so the class data
// has to be written before the spawn. Setting mana to 50 of 100 then gives the fraction 0.5.
TEST_F(CombatDataTest, AServerCombatantStartsFull)
{
    mStats->mBaseHealth = 40.0f;
    mStats->mBaseMana = 100.0f;
    cGameObject* grunt = SpawnGrunt();
    ASSERT_NE(grunt->mCombatantData, nullptr);
    const OV::cCombatantData& c = *grunt->mCombatantData;
    EXPECT_EQ(c.mOwner, grunt->mHandle);
    EXPECT_EQ(GetHitPoints(grunt), 40.0f);
    EXPECT_EQ(GetManaPoints(grunt), 100.0f);
    EXPECT_EQ(c.mPendingDrop[1], -1);
    EXPECT_EQ(c.mDeathEventId, 0u);
    SetManaPoints(grunt, 50.0f);
    EXPECT_EQ(GetManaFraction(grunt), 0.5f);
    EXPECT_FALSE(IsDead(grunt));
    SetDeathTimer(grunt, 2.5f);
    EXPECT_EQ(GetDeathTimer(grunt), 2.5f);
}

// A combatant without attributes gets a maximum of 1 hit point, so it starts alive. Its mana
// maximum is 0, and the fraction is then 0 instead of a division by zero. A null object has the
// same maximum of 1 but 0 hit points, and so counts as dead.
TEST_F(CombatDataTest, WithoutAttributesTheMaximaAreOneAndZero)
{
    OV::Noun* noun = nullptr;
    OV::cAsset* crate = MakeNoun("Crate.Noun", &noun);
    noun->mHasCombatantComponent = true;
    cGameObject* object = Spawn(crate);
    ASSERT_NE(object->mCombatantData, nullptr);
    EXPECT_EQ(object->mAttributeData, nullptr);
    EXPECT_EQ(GetMaxHitPoints(object), 1.0f);
    EXPECT_EQ(GetMaxManaPoints(object), 0.0f);
    EXPECT_EQ(GetHitPoints(object), 1.0f) << "a server combatant without attributes starts at 1";
    EXPECT_EQ(GetManaFraction(object), 0.0f);
    EXPECT_EQ(GetMaxHitPoints(nullptr), 1.0f);
    EXPECT_EQ(GetHitPoints(nullptr), 0.0f);
    EXPECT_TRUE(IsDead(nullptr));
    cGameObject* plain = Spawn(MakeNoun("Rock.Noun"));
    EXPECT_EQ(plain->mCombatantData, nullptr) << "no combatant component";
}

// Just the step from 0 to a positive value re-arms the effect. Going from 10 to 20 is a heal and
// 10 to 0 a death, and neither calls the graphics.
TEST_F(CombatDataTest, AReplicatedComebackReArmsTheDeathEffect)
{
    cGameObject* grunt = SpawnGrunt();
    struct Case
    {
        float before, after;
        bool rearmed;
    } cases[] = {{0.0f, 25.0f, true}, {10.0f, 0.0f, false}, {10.0f, 20.0f, false}};
    for (const Case& c : cases) {
        // Emptied per case, so the count below belongs to this one change.
        mLog.Clear();
        grunt->mCombatantData->mHitPoints = c.before;
        Receive(*grunt, c.after);
        EXPECT_EQ(GetHitPoints(grunt), c.after);
        EXPECT_EQ(mLog.Count("graphics.rearmDeathEffect"), c.rearmed ? 1u : 0u) << c.before << " -> " << c.after;
    }
}

TEST_F(CombatDataTest, AHudEntryStillHeldIsReleasedWithTheCombatant)
{
    cGameObject* grunt = SpawnGrunt();
    cGameObject* other = SpawnGrunt();
    grunt->mCombatantData->mHudEntry = 7;
    mManager->DestroyObject(other->mHandle);
    EXPECT_TRUE(mUI.mReleasedHudEntries.empty()) << "no entry held";
    mManager->DestroyObject(grunt->mHandle);
    EXPECT_EQ(mUI.mReleasedHudEntries, std::vector<uint32_t>{7});
}

// The class data would give 40 on a server. The client shows 100 instead, which proves that it
// reads placeholders and does not compute from the class.
TEST_F(ClientCombatDataTest, AClientCombatantReadsPlaceholdersUntilReplication)
{
    mStats->mBaseHealth = 40.0f;
    cGameObject* grunt = SpawnGrunt();
    ASSERT_NE(grunt->mCombatantData, nullptr);
    EXPECT_EQ(GetHitPoints(grunt), 100.0f);
    EXPECT_EQ(GetManaPoints(grunt), 100.0f);
    EXPECT_EQ(GetMaxHitPoints(grunt), 100.0f);
    EXPECT_EQ(grunt->mCombatantData->mPendingDrop[1], 0) << "the server's set-up is not run";
    mManager->DestroyObject(grunt->mHandle);
    EXPECT_EQ(grunt->mCombatantData, nullptr);
}

} // namespace
