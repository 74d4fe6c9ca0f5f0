/*
 * Checks how nouns become game objects through three spawn calls: directly, from a server
 * description and from a level marker. Each fixture test makes a noun, edits its record, the
 * description or the marker, spawns, and then reads the result from the object, the simulator or
 * the navigation log. Orientation takes two forms on the way, quaternions for objects and degrees
 * for markers, so one plain test first shows that the two conversions undo each other.
 */
#include "data/descriptors/level/GameObjectCreateData.h"
#include "gameplay/rules/Spawning.h"
#include "gameplay/rules/tests/RulesFixture.h"
#include "simulator/components/NounHelpers.h"
#include "simulator/components/RotationMath.h"

#include <cmath>

namespace {

class Spawning : public RulesFixture
{
};

// The spawner's conversion of an orientation into the marker's angles.
void ToDegrees(const float q[4], float out[3])
{
    // The Euler angles come back in radians; the factor below is 180 / pi, so pi / 2 becomes 90.
    OV::QuaternionToEuler(out, q[0], q[1], q[2], q[3]);
    for (int i = 0; i < 3; ++i)
        out[i] *= 57.29577951308232f;
}

TEST(SpawningAngles, QuaternionsTurnIntoTheMarkersAnglesAndBack)
{
    // A quarter turn about z: (0, 0, sin 45, cos 45) is (0, 0, 90) degrees.
    const float quarter[4] = {0, 0, 0.70710677f, 0.70710677f};
    float degrees[3];
    ToDegrees(quarter, degrees);
    EXPECT_NEAR(degrees[0], 0, 1e-4);
    EXPECT_NEAR(degrees[1], 0, 1e-4);
    EXPECT_NEAR(degrees[2], 90, 1e-4);
    // The loop compares angles, not rotations, so each triple has to be the very one that the way
    // back yields. Every y angle here stays between -90 and 90 degrees.
    const float angles[][3] = {{0, 0, 0}, {30, 0, 0}, {0, -45, 0}, {10, 20, 170}, {-120, 60, -35}, {179, -80, 45}};
    for (const auto& a : angles)
    {
        float q[4], back[3];
        Gameplay::QuaternionFromDegrees(q, a[0], a[1], a[2]);
        ToDegrees(q, back);
        for (int i = 0; i < 3; ++i)
            EXPECT_NEAR(back[i], a[i], 2e-3) << a[0] << " " << a[1] << " " << a[2];
    }
}

TEST_F(Spawning, NullPointersSpawnAtTheOriginUnrotatedWithTheAssetsId)
{
    OV::Noun* record = nullptr;
    OV::cAsset* noun = MakeNoun("Crate.Noun", &record);
    record->mAssetId = 0x1234567890ull;
    // With an id of 0 the object takes the asset id of the noun's record; the 77 further down is
    // kept as passed.
    cGameObject* object = Gameplay::SpawnGameObject(*mManager, noun, 0, nullptr, nullptr, nullptr, nullptr);
    ASSERT_NE(object, nullptr);
    EXPECT_EQ(object->mPosition.x, 0.0f);
    EXPECT_EQ(object->mPosition.z, 0.0f);
    EXPECT_EQ(object->mOrientation.z, 0.0f);
    EXPECT_EQ(object->mOrientation.w, 1.0f);
    EXPECT_EQ(object->mScale, 1.0f);
    EXPECT_EQ(object->mObjectId, 0x1234567890ull);

    const float quarter[4] = {0, 0, 0.70710677f, 0.70710677f}, at[3] = {1, 2, 3}, scale = 2.0f;
    cGameObject* turned = Gameplay::SpawnGameObject(*mManager, noun, 77, &scale, at, quarter, nullptr);
    ASSERT_NE(turned, nullptr);
    EXPECT_EQ(turned->mObjectId, 77u);
    EXPECT_EQ(turned->mScale, 2.0f);
    EXPECT_EQ(turned->mPosition.y, 2.0f);
    EXPECT_NEAR(turned->mOrientation.z, quarter[2], 1e-6);
    EXPECT_NEAR(turned->mOrientation.w, quarter[3], 1e-6);
}

TEST_F(Spawning, AServerDescriptionSpawnsItsNounWithItsTeam)
{
    OV::cAsset* noun = MakeNoun("Grunt.Noun");
    cGameObjectCreateData description;
    cGameObjectCreateData::Init(description);
    description.noun = OV::AssetCatalog::SlotOf(noun);
    description.position = {4, 5, 6};
    description.rotZDegrees = 90;
    description.assetId = 99;
    description.team = 2;
    description.playerControlled = true;
    // The log may hold entries already, so only growth past this size shows that the spawn reached
    // the navigation.
    const size_t logBefore = mNeighbours.mNavigation.mLog.size();
    cGameObject* object = Gameplay::SpawnFromServerDescription(*mManager, description);
    ASSERT_NE(object, nullptr);
    EXPECT_EQ(object->mTeam, 2);
    EXPECT_TRUE(object->mbPlayerControlled);
    EXPECT_EQ(object->mObjectId, 99u);
    EXPECT_NEAR(object->mOrientation.z, 0.70710677f, 1e-6);
    ASSERT_GT(mNeighbours.mNavigation.mLog.size(), logBefore);
    EXPECT_EQ(mNeighbours.mNavigation.mLog.back(), "settings " + std::to_string(object->mHandle));

    // Both failing descriptions must return null and leave no extra object behind, hence the count
    // from before.
    const int32_t count = mManager->GetObjectCount();
    description.noun = 0xFFFFF0u; // no such catalog entry
    EXPECT_EQ(Gameplay::SpawnFromServerDescription(*mManager, description), nullptr);
    description.noun = 0;
    EXPECT_EQ(Gameplay::SpawnFromServerDescription(*mManager, description), nullptr);
    EXPECT_EQ(mManager->GetObjectCount(), count);
}

TEST_F(Spawning, ATeamSpawnPointMarkerAddsOneSpawnPointPerCreation)
{
    OV::Noun* record = nullptr;
    OV::cAsset* point = MakeNoun("TeamTwo.Noun", &record);
    record->mNounType = OV::kNounTypeSpawnPoint;
    record->mSpawnTeamId = 2;
    OV::cTarnMarker* marker = Marker(point, 41);
    marker->mPos = {1, 2, 3};
    marker->mRotDegrees = {0, 0, 90};
    // The same marker is spawned twice. Nothing is merged by marker or position, so team 2 has n
    // points after creation n.
    for (uint32_t n = 1; n <= 2; ++n)
    {
        cGameObject* object = Gameplay::SpawnFromMarker(*mManager, nullptr, *marker, 5);
        ASSERT_NE(object, nullptr);
        EXPECT_EQ(mSim->GetSpawnPointCount(2), n);
    }
    float position[3], orientation[4];
    // Both points come from one marker, so index 1 carries that marker's place and turn.
    mSim->GetSpawnPoint(2, 1, position, orientation);
    EXPECT_EQ(position[1], 2.0f);
    EXPECT_NEAR(orientation[2], 0.70710677f, 1e-6); // 90 degrees about z
    EXPECT_NEAR(orientation[3], 0.70710677f, 1e-6);

    // Team 0, or a noun that is not a spawn point, adds none.
    record->mSpawnTeamId = 0;
    // The object itself is still created; only the spawn point is left out, so team 2 keeps the 2
    // from the loop above.
    EXPECT_NE(Gameplay::SpawnFromMarker(*mManager, nullptr, *marker, 5), nullptr);
    OV::cTarnMarker* crate = Marker(MakeNoun("Crate.Noun"), 42);
    EXPECT_NE(Gameplay::SpawnFromMarker(*mManager, nullptr, *crate, 6), nullptr);
    for (uint32_t team = 0; team < cGameSimulator::kSpawnTeamCount; ++team)
        EXPECT_EQ(mSim->GetSpawnPointCount(team), team == 2 ? 2u : 0u) << team;
}

} // namespace
