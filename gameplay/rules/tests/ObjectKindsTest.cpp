/*
 * Checks how nouns, markers and live objects are sorted into category bits, creation modes,
 * always-active markers and deactivation kinds. A test builds a noun with MakeNoun, keeps a
 * pointer to its record and rewrites that record between checks, so the functions under test have
 * to read the record afresh at each call. Markers and spawned objects are then made from the noun.
 * Deactivation is checked in client mode and, through a second fixture, in server mode, where the
 * answer also depends on the level's marker map and on the object's owner.
 */
#include "gameplay/rules/ObjectKinds.h"
#include "gameplay/rules/tests/RulesFixture.h"

#include "data/descriptors/tables/ClassRecords.h"
#include "data/descriptors/tables/ObjectRecords.h"

using namespace Gameplay;

namespace {

using ObjectKindsTest = RulesFixture;

// Runs the same fixture in server mode. GoogleTest constructs the fixture before it calls SetUp,
// so the flag is already in place for whatever SetUp builds.
class ServerObjectKindsTest : public RulesFixture
{
protected:
    ServerObjectKindsTest() { mClientMode = false; }
};

} // namespace

TEST_F(ObjectKindsTest, CategoryBitsByKind)
{
    // A missing noun gives the same bit, 0x002, as a noun of an unlisted type such as 0x12345678
    // below.
    EXPECT_EQ(GetObjectCategory(nullptr), 0x002u) << "no noun";
    const struct
    {
        uint32_t mType;
        uint32_t mCategory;
    } cases[] = {
        {0x06c27d00u, 0x008}, {0xd9eaf104u, 0x100}, {0x93555dcbu, 0x200}, {0x8b1018a4u, 0x200},
        {0x9e3c3dfau, 0x400}, {0x02adb47au, 0x010}, {0xa12b2c18u, 0x010}, {0x383a0a75u, 0x800},
        {0x253f6f5cu, 0x002}, {0x6fedae4du, 0x002}, {0x12345678u, 0x002},
    };
    OV::Noun* record = nullptr;
    OV::cAsset* noun = MakeNoun("Kind.Noun", &record);
    for (const auto& c : cases) {
        // The record holds a signed type, so ids above 0x7fffffff, such as 0xd9eaf104, are stored
        // as negative numbers and must still match.
        record->mNounType = int32_t(c.mType);
        EXPECT_EQ(GetObjectCategory(noun), c.mCategory) << std::hex << c.mType;
    }
}

TEST_F(ObjectKindsTest, MarkerCreationModes)
{
    OV::Noun* creature = nullptr;
    OV::cAsset* creatureNoun = MakeNoun("Beast.Noun", &creature);
    creature->mNounType = int32_t(NounKind::kCreature);
    OV::cTarnMarker* marker = Marker(creatureNoun, 1);
    EXPECT_EQ(GetMarkerCreationModes(*marker), 0x200u);
    // The same marker changes from 0x200 to 0x100 although its noun is still a creature, so light
    // data is weighed before the kind.
    marker->mPointLightData.Set(ArenaRecord<OV::cPointLightData>());
    EXPECT_EQ(GetMarkerCreationModes(*marker), 0x100u) << "light data: the client makes it, whatever the kind";

    OV::Noun* spawn = nullptr;
    OV::cAsset* spawnNoun = MakeNoun("Start.Noun", &spawn);
    spawn->mNounType = int32_t(NounKind::kSpawnPoint);
    EXPECT_EQ(GetMarkerCreationModes(*Marker(spawnNoun, 2)), 0x200u);
    // Team 0 gave 0x200 just above; a nonzero team adds 0x100, which makes 0x300.
    spawn->mSpawnTeamId = 1;
    EXPECT_EQ(GetMarkerCreationModes(*Marker(spawnNoun, 3)), 0x300u) << "a team spawn point";

    OV::Noun* crate = nullptr;
    OV::cAsset* crateNoun = MakeNoun("Crate.Noun", &crate);
    // A noun with no special kind gets both bits. The flag and the water type below each take it
    // down to 0x100.
    EXPECT_EQ(GetMarkerCreationModes(*Marker(crateNoun, 4)), 0x300u);
    crate->mClientOnly = true;
    EXPECT_EQ(GetMarkerCreationModes(*Marker(crateNoun, 5)), 0x100u);
    // The flag is cleared first, so the next 0x100 can come from the water type alone.
    crate->mClientOnly = false;
    crate->mNounType = int32_t(NounKind::kWater);
    EXPECT_EQ(GetMarkerCreationModes(*Marker(crateNoun, 6)), 0x100u);
}

TEST_F(ObjectKindsTest, AlwaysActiveMarkers)
{
    OV::Noun* record = nullptr;
    OV::cAsset* noun = MakeNoun("Prop.Noun", &record);
    OV::cTarnMarker* marker = Marker(noun, 1);
    EXPECT_FALSE(IsMarkerAlwaysActive(*marker));
    marker->mParallelLightData.Set(ArenaRecord<OV::cParallelLightData>());
    EXPECT_TRUE(IsMarkerAlwaysActive(*marker));
    record->mNounType = int32_t(NounKind::kMapCamera);
    EXPECT_TRUE(IsMarkerAlwaysActive(*Marker(noun, 2)));
    // The camera type is taken back and marker 3 has no light, which leaves the door definition as
    // the one reason for a true answer.
    record->mNounType = 0;
    record->mDoorDef.Set(ArenaRecord<OV::cDoorDef>());
    EXPECT_TRUE(IsMarkerAlwaysActive(*Marker(noun, 3)));
}

TEST_F(ObjectKindsTest, ADeadNpcStaysAndALiveOneBecomesACreatureRecord)
{
    OV::Noun* record = nullptr;
    OV::cAsset* noun = MakeNoun("Grunt.Noun", &record);
    OV::NonPlayerClass* npcClass = nullptr;
    record->mNpcClassData.SetOffset(OV::AssetCatalog::SlotOf(MakeAsset("Grunt.NonPlayerClass", &npcClass)));
    cGameObject* object = Spawn(noun);
    // This record lives on the test's stack, so the object's pointer to it is cleared on the last
    // line, before the record goes out of scope.
    OV::cCombatantData combat{};
    object->mCombatantData = &combat;
    combat.mHitPoints = 0.0f;
    EXPECT_EQ(GetDeactivationKind(*object), 0u);
    combat.mHitPoints = 40.0f;
    EXPECT_EQ(GetDeactivationKind(*object), 4u);
    object->mDependency = 1;
    EXPECT_EQ(GetDeactivationKind(*object), 0u) << "a dependent NPC";
    object->mCombatantData = nullptr;
}

TEST_F(ObjectKindsTest, ASpawnedPropIsServerOwnedOnTheClient)
{
    cGameObject* object = Spawn(MakeNoun("Barrel.Noun"));
    EXPECT_EQ(GetObjectCreationModes(*object), 0x200u);
    EXPECT_EQ(GetDeactivationKind(*object), 5u);
}

TEST_F(ServerObjectKindsTest, KindsOfServerObjects)
{
    OV::Noun* record = nullptr;
    OV::cAsset* noun = MakeNoun("Barrel.Noun", &record);
    cGameObject* spawned = Spawn(noun);
    EXPECT_EQ(GetDeactivationKind(*spawned), 5u) << "no marker, no special kind: destroyed without a record";

    OV::cTarnMarker* marker = Marker(noun, 9);
    // Files the marker in the world's map under its own id, 9. Without this entry the object could
    // not be traced back to a marker of the level.
    mNeighbours.mGameWorld.mMarkers[9] = marker;
    cGameObject* placed = mManager->CreateObject(*marker, nullptr, 0);
    EXPECT_EQ(GetDeactivationKind(*placed), 1u) << "placed by a marker of the level";

    // The noun's switch definition outranks the marker: the same object goes from 1 to 2.
    record->mSwitchDef.Set(ArenaRecord<OV::cSwitchDef>());
    EXPECT_EQ(GetDeactivationKind(*placed), 2u);
    // Offset 0 empties the reference again, so the switch has no part in the owner check below.
    record->mSwitchDef.SetOffset(0);

    cGameObject* player = Spawn(noun);
    player->mbPlayerControlled = true;
    // Ownership goes by handle. The object that answered 5 at the start now answers 0, with
    // nothing changed on it but its owner.
    spawned->mOwnerID = player->mHandle;
    EXPECT_EQ(GetDeactivationKind(*spawned), 0u) << "owned by a player-controlled object";
}
