/*
 * Spawns objects from nouns that carry an interactable definition and checks the component record
 * each one gets, from its first values to its return to the pool. Obelisk() builds such a noun,
 * the object manager makes the object, and DataOf() reaches the record through the object. The
 * same record then decides what CanInteract and GetInteractionId answer. The server-side tests
 * expect the definition's values in the record, while the client-side test expects zeros there.
 */
#include "gameplay/rules/tests/RulesFixture.h"

#include "Core/AxlKernel/memory/FNV1Hash.h"
#include "data/descriptors/tables/InteractableRecords.h"
#include "data/descriptors/tables/ObjectRecords.h"
#include "simulator/components/InteractableData.h"
#include "simulator/core/ComponentPool.h"

using namespace Gameplay;

namespace {

class InteractableTest : public RulesFixture
{
protected:
    // The mode must be set in the constructor, which runs before SetUp. ClientInteractableTest
    // uses the bare fixture and so keeps its client mode.
    InteractableTest() { mClientMode = false; }
    // A noun whose shared component data has an interactable definition.
    OV::cAsset* Obelisk(const char* name, int32_t uses, OV::InteractableDef** out = nullptr)
    {
        OV::Noun* record = nullptr;
        OV::cAsset* noun = MakeNoun(name, &record);
        OV::InteractableDef* def = ArenaRecord<OV::InteractableDef>();
        def->mNumUsesAllowed = uses;
        def->mChallengeValue = 7;
        // The key's instance is the case-insensitive hash of the ability's name, and
        // GetInteractionId returns that same number.
        def->mInteractableAbilityKey.mInstance = Zo::StdC::FNV1HashString8NoCase("InteractWithObelisk");
        def->mStartInteractEventKey.mInstance = 0x11;
        def->mEndInteractEventKey.mInstance = 0x22;
        record->mComponentData.mInteractable.Set(def);
        // The definition is handed out for tests that need more than the noun itself.
        if (out)
            *out = def;
        return noun;
    }
};

using ClientInteractableTest = RulesFixture;

// A null pointer stays null through the cast, so a test must know the object has the component
// before it reads a field.
OV::cInteractableData* DataOf(const cGameObject& object)
{
    return static_cast<OV::cInteractableData*>(object.mInteractableData);
}

} // namespace

TEST_F(InteractableTest, AOneUseInteractableIsUsableOnce)
{
    cGameObject* object = Spawn(Obelisk("Obelisk.Noun", 1));
    OV::cInteractableData* data = DataOf(*object);
    ASSERT_NE(data, nullptr);
    EXPECT_EQ(data->mOwner, object->mHandle);
    EXPECT_EQ(data->mNumUsesAllowed, 1);
    EXPECT_EQ(data->mChallengeValue, 7);
    EXPECT_EQ(data->mEventIds[0], 0x11u);
    EXPECT_EQ(data->mEventIds[1], 0x22u);
    EXPECT_EQ(OV::GetInteractionId(*object), Zo::StdC::FNV1HashString8NoCase("InteractWithObelisk"));
    EXPECT_TRUE(OV::CanInteract(*object));
    // The use count is written straight into the record: 1 use of 1 allowed leaves none, so the
    // next CanInteract is false.
    data->mNumTimesUsed = 1;
    EXPECT_FALSE(OV::CanInteract(*object));
    EXPECT_FALSE(OV::CanInteract(*Spawn())) << "nothing to use";
    EXPECT_EQ(OV::GetInteractionId(*Spawn()), 0u);
    // The first sent hashes: three 4-byte fields, each the FNV-1 hash of four zero bytes.
    EXPECT_EQ(data->mFieldHashes[0], 0x4b95f515u);
    EXPECT_EQ(data->mFieldHashes[2], 0x4b95f515u);

    mManager->DestroyObject(object->mHandle);
    // The two plain objects spawned above still exist, so a count of 0 also shows that they took
    // no record.
    EXPECT_EQ(OV::InteractableComponent::GetPool()->Pool().GetUsedCount(), 0u) << "the record went back";
}

TEST_F(InteractableTest, TheMarkersDefinitionComesFirst)
{
    OV::InteractableDef* nounDef = nullptr;
    OV::cAsset* noun = Obelisk("Console.Noun", 3, &nounDef);
    OV::cTarnMarker* marker = Marker(noun, 5);
    OV::InteractableDef* markerDef = ArenaRecord<OV::InteractableDef>();
    // 2 here against the noun's 3 tells which definition was read. The challenge value stays
    // unset, so that field has to fall back to the noun's 7.
    markerDef->mNumUsesAllowed = 2;
    marker->mComponentData.mInteractable.Set(markerDef);
    cGameObject* object = mManager->CreateObject(*marker, nullptr, 0);
    EXPECT_EQ(DataOf(*object)->mNumUsesAllowed, 2);
    EXPECT_EQ(DataOf(*object)->mChallengeValue, 7) << "the marker's 0 takes the noun's value";
}

TEST_F(InteractableTest, The65thInteractableGetsNoComponent)
{
    OV::cAsset* noun = Obelisk("Shrine.Noun", 1);
    // One noun serves all the objects, because the pool gives out a record per object and not per
    // noun.
    for (uint32_t i = 0; i < OV::InteractableComponent::kCapacity; ++i)
        ASSERT_NE(Spawn(noun)->mInteractableData, nullptr) << i;
    cGameObject* late = Spawn(noun);
    ASSERT_NE(late, nullptr) << "the object is still made";
    EXPECT_EQ(late->mInteractableData, nullptr);
    EXPECT_FALSE(OV::CanInteract(*late));
}

TEST_F(InteractableTest, ADoorReportsItsOwnInteraction)
{
    OV::Noun* record = nullptr;
    OV::cAsset* noun = Obelisk("Gate.Noun", 1);
    // The noun keeps its own interactable definition, with the InteractWithObelisk ability, so the
    // door has to take precedence over it for the id checked below.
    record = static_cast<OV::Noun*>(noun->mData);
    OV::cDoorDef* door = ArenaRecord<OV::cDoorDef>();
    door->mClickToOpen = true;
    door->mInitialState = 2; // closed
    record->mDoorDef.Set(door);
    cGameObject* object = Spawn(noun);
    EXPECT_EQ(OV::GetInteractionId(*object), Zo::StdC::FNV1HashString8NoCase("InteractWithDoor"));
    EXPECT_TRUE(OV::CanInteract(*object));
}

TEST_F(ClientInteractableTest, AClientRecordWaitsForTheServersValues)
{
    OV::Noun* record = nullptr;
    OV::cAsset* noun = MakeNoun("Obelisk.Noun", &record);
    OV::InteractableDef* def = ArenaRecord<OV::InteractableDef>();
    // The 4 uses and the ability 0x99 differ from zero so that a copy of the definition into the
    // client's record would show up below.
    def->mNumUsesAllowed = 4;
    def->mInteractableAbilityKey.mInstance = 0x99;
    record->mComponentData.mInteractable.Set(def);
    cGameObject* object = Spawn(noun);
    ASSERT_NE(DataOf(*object), nullptr);
    EXPECT_EQ(DataOf(*object)->mNumUsesAllowed, 0);
    EXPECT_EQ(DataOf(*object)->mInteractableAbility, 0u);
}
