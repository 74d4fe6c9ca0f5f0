/*
 * Drives the object-level navigation hooks (creation, settings refresh, teleport, destruction)
 * against a real navigation space and reads the results back from the kit's movers and obstacles.
 * The fixture brings up the asset catalog, the kit system and then the space for each test, and
 * takes them down in reverse. Game objects point at noun assets and locomotion data that the
 * fixture owns, so both must outlive the objects' use. Simulation steps move the kit's mover; the
 * tests read the game object's own position after SyncObjectFromMover.
 */
#include "ai/navigation/NavObjects.h"
#include "ai/navigation/NavigationQueries.h"
#include "ai/navigation/NavigationSpace.h"
#include "compat/navpower/tests/NavTestGeometry.h"
#include "data/descriptors/level/LocomotionData.h"
#include "data/descriptors/TypeRegistry.h"
#include "data/descriptors/tables/DifficultyTuning.h"
#include "data/descriptors/tables/LevelMarkers.h"
#include "simulator/assets/Asset.h"
#include "simulator/assets/AssetCatalog.h"
#include "simulator/core/GameObject.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <memory>

namespace np = compat::navpower;

namespace {

// Walkers of footprint radius sqrt(0.3^2 + 0.3^2) (the first layer, 0.5) on the walled floor.
class NavObjects : public ::testing::Test
{
protected:
    static void SetUpTestSuite() { OV::InitTypeDescriptors(); }
    void SetUp() override
    {
        OV::AssetCatalog::Init({});
        ASSERT_TRUE(np::SystemCreate({}, nullptr));
        mSpace = std::make_unique<Navigation::cNavigationSpace>();
        std::string error;
        // Two layers are built, so the later check for plan layer 0 is a real choice between them.
        const auto record = np::BuildNavMeshRecord(NavTest::WalledFloor(), {{}, {1.5f, 2, 0.5f, 45, 0.25f, 0.1f}},
                                                   error);
        ASSERT_TRUE(mSpace->LoadRecord(record.data(), record.size()));
    }
    void TearDown() override
    {
        // The space wraps a kit space, so it has to go while the kit system still exists.
        mSpace.reset();
        np::SystemDestroy();
        // The assets only borrow their records. The level test's record is a local that is already
        // freed by now, so the pointers are cleared before the catalog shuts down and can't be
        // followed there.
        for (OV::cAsset* asset : mAssets)
            asset->mData = nullptr;
        OV::AssetCatalog::Shutdown();
    }
    // A noun whose bounding box is the given one.
    OV::cAsset* Noun(const char* name, OV::cOVVector3 min, OV::cOVVector3 max)
    {
        auto record = std::make_unique<OV::Noun>();
        // Everything except the box set below reads as zero, whatever the constructor does.
        std::memset(static_cast<void*>(record.get()), 0, sizeof(OV::Noun));
        record->mBbox.mMin = min;
        record->mBbox.mMax = max;
        OV::cAsset* asset = OV::AssetCatalog::CreateAsset(name);
        asset->mData = record.get();
        asset->mDataOwner = OV::kAssetDataNone;
        // Moving the unique_ptr does not move the record, so asset->mData stays valid even when
        // the vector grows.
        mNouns.push_back(std::move(record));
        mAssets.push_back(asset);
        return asset;
    }
    std::vector<std::unique_ptr<OV::Noun>> mNouns;
    std::vector<OV::cAsset*> mAssets;
    std::unique_ptr<cGameObject> Walker(float x, float y, bool player, uint8_t team)
    {
        auto object = std::make_unique<cGameObject>();
        object->mPosition = {x, y, 0};
        object->mOrientation = {0, 0, 0, 1};
        object->mbPlayerControlled = player;
        object->mTeam = team;
        // Shared by all walkers of a test: a change to mLocomotion is seen by each later
        // OnObjectCreated.
        object->mLocomotionData = &mLocomotion;
        object->mScale = 1.0f;
        // Made on the first call and reused, so a test with two walkers creates the asset name
        // once.
        object->mNoun = mWalkerNoun ? mWalkerNoun : (mWalkerNoun = Noun("Walker.Noun", {-0.3f, -0.3f, 0}, {0.3f, 0.3f, 2}));
        return object;
    }

    std::unique_ptr<Navigation::cNavigationSpace> mSpace;
    cLocomotionData mLocomotion{};
    OV::cAsset* mWalkerNoun = nullptr;
};

TEST_F(NavObjects, AWalkerGetsAMoverTunedFromTheObject)
{
    auto player = Walker(-5, 0, true, 3);
    Navigation::OnObjectCreated(*mSpace, *player, {});
    np::MoverTune tune;
    ASSERT_TRUE(np::MoverGetTune(Navigation::ObjectMover(*player), tune));
    // Team 3 gives the identity bit 1 << 3 = 0x8. The blockage mask is that bit taken out of
    // 0x7FFFFFFF, so walkers of one team do not repel each other.
    EXPECT_EQ(tune.m_repulsorIdentityFlags, 0x8u);
    EXPECT_EQ(tune.m_repulsorBlockageFlags, 0x7FFFFFF7u);
    EXPECT_EQ(tune.m_linkUsageFlags, 1u);
    EXPECT_EQ(tune.m_obstacleBlockageFlags, 1u);
    EXPECT_EQ(tune.m_planLayer, 0);
    EXPECT_EQ(tune.m_cruiseAcc, 30.0f);
    EXPECT_EQ(tune.RepulsionAccelerationTune.m_innerCushionAcc, 10.0f);

    // Instant acceleration.
    mLocomotion.mGoalFlags = 0x800;
    // The flag is set before creation because the mover's tune is filled in there.
    auto quick = Walker(-5, 2, false, 3);
    Navigation::OnObjectCreated(*mSpace, *quick, {});
    ASSERT_TRUE(np::MoverGetTune(Navigation::ObjectMover(*quick), tune));
    EXPECT_EQ(tune.m_cruiseAcc, 1000.0f);
    EXPECT_EQ(tune.m_pathAcc, 1000.0f);
    EXPECT_EQ(tune.TurnInPlaceTune.m_speed, 1800.0f);
    EXPECT_EQ(tune.m_linkUsageFlags, 0u);

    // A follower of a player after a settings refresh; repulsion switched off.
    Navigation::UpdateNavMoverSettings(*mSpace, *quick, true);
    ASSERT_TRUE(np::MoverGetTune(Navigation::ObjectMover(*quick), tune));
    // Following a player adds bit 31 to both masks: 0x8 becomes 0x80000008 and 0x7FFFFFF7 becomes
    // 0xFFFFFFF7. The link usage flag also goes from 0 to the player's 1.
    EXPECT_EQ(tune.m_repulsorIdentityFlags, 0x80000008u);
    EXPECT_EQ(tune.m_repulsorBlockageFlags, 0xFFFFFFF7u);
    EXPECT_EQ(tune.m_linkUsageFlags, 1u);
    quick->mDisableRepulsion = true;
    Navigation::UpdateNavMoverSettings(*mSpace, *quick, true);
    ASSERT_TRUE(np::MoverGetTune(Navigation::ObjectMover(*quick), tune));
    EXPECT_EQ(tune.m_repulsorIdentityFlags, 0u);
    EXPECT_EQ(tune.m_repulsorBlockageFlags, 0u);

    Navigation::OnObjectDestroyed(*player);
    EXPECT_EQ(player->mNavigationHandle.mValue, 0u);
    float p[3];
    // The object's own handle is already zero, so the kit is asked with a literal 1, standing for
    // the first mover made since SetUp.
    EXPECT_FALSE(np::MoverGetPosition(np::MoverHandle{1}, p));
}

TEST_F(NavObjects, ALocomotionObjectThatDoesNotWalkGetsNoMover)
{
    auto thrown = Walker(-5, 0, false, 1);
    // The only difference from an ordinary walker, which would get a mover; noun and locomotion
    // data are both present.
    thrown->mMovementType = 1;
    Navigation::OnObjectCreated(*mSpace, *thrown, {});
    EXPECT_EQ(thrown->mNavigationHandle.mValue, 0u);
}

TEST_F(NavObjects, AnObstacleFollowsItsObjectAndTheMoverFollowsThePath)
{
    // A door filling the doorway: 1 x 4 x 2 about its position.
    cGameObject door{};
    // Placed at y = 8, the box spans y 6 to 10, from the wall's end to the floor's edge, and is as
    // thick as the wall (x -0.5 to 0.5).
    door.mNoun = Noun("Door.Noun", {-0.5f, -2, 0}, {0.5f, 2, 2});
    door.mScale = 1.0f;
    door.mPosition = {0, 8, 0};
    door.mOrientation = {0, 0, 0, 1};
    door.mbHasCollision = true;
    Navigation::cNavAssetInfo doorAsset;
    doorAsset.obstacle = doorAsset.collision = true;
    Navigation::OnObjectCreated(*mSpace, door, doorAsset);
    ASSERT_TRUE(Navigation::ObjectObstacle(door).IsValid());

    auto walker = Walker(-5, 8, false, 2);
    Navigation::OnObjectCreated(*mSpace, *walker, {});
    const float goal[3] = {5, 8, 0};
    ASSERT_TRUE(np::MoverGotoPos(Navigation::ObjectMover(*walker), goal, {}, false));
    // Five simulated seconds, with the goal 10 units away on the far side of the door.
    for (int i = 0; i < 150; ++i)
        np::SimulateSpace(mSpace->Space(), 1.0f / 30);
    Navigation::SyncObjectFromMover(*walker);
    EXPECT_LT(walker->mPosition.x, -0.5f); // held at the door
    // Facing east: the yaw of -90 degrees about Z.
    EXPECT_NEAR(walker->mOrientation.z, -std::sin(0.7853982f), 1e-4);
    // The quaternion holds half the angle, 45 degrees, hence z = -0.7071 and w = 0.7071. Yaw 0
    // therefore faces +y.
    EXPECT_NEAR(walker->mOrientation.w, std::cos(0.7853982f), 1e-4);

    // The door is placed elsewhere: its obstacle goes with it, and the walker passes.
    door.mPosition = {-8, -8, 0};
    // No new goto is issued: the walker still holds its first goal and must resume by itself once
    // the obstacle has moved.
    Navigation::OnObjectTeleported(*mSpace, door, doorAsset);
    for (int i = 0; i < 150 && !np::MoverReachedGoal(Navigation::ObjectMover(*walker)); ++i)
        np::SimulateSpace(mSpace->Space(), 1.0f / 30);
    EXPECT_TRUE(np::MoverReachedGoal(Navigation::ObjectMover(*walker)));
    EXPECT_TRUE(Navigation::SyncObjectFromMover(*walker));
    EXPECT_NEAR(walker->mPosition.x, 5.0f, 1e-3);
    Navigation::OnObjectDestroyed(door);
    Navigation::OnObjectDestroyed(*walker);
}

} // namespace

namespace {

TEST_F(NavObjects, ALevelKeyOfAnotherTypeLeavesTheSpaceWithoutData)
{
    auto record = std::make_unique<OV::Level>();
    std::memset(static_cast<void*>(record.get()), 0, sizeof(OV::Level));
    OV::cAsset* level = OV::AssetCatalog::CreateAsset("Nav.Level");
    ASSERT_NE(level, nullptr);
    level->mData = record.get();
    level->mDataOwner = OV::kAssetDataNone;
    // Registered so that TearDown clears mData, which would otherwise point at this test's freed
    // local.
    mAssets.push_back(level);

    // SetUp loaded a record, so the later HasData checks show that it was dropped and not merely
    // absent.
    ASSERT_TRUE(mSpace->HasData());
    record->mNavMeshKey = {0x1234u, 0x2AE9952Du, 0x5678u}; // a physics instance's type
    EXPECT_FALSE(mSpace->LoadLevelNavigation(level, nullptr));
    EXPECT_FALSE(mSpace->HasData()); // the previous level's record went first
    const Navigation::Vec3 p{-5, 0, 0};
    // Walkers in the other tests stand on the mesh at this very point; without data the query
    // finds nothing.
    EXPECT_FALSE(Navigation::FindClosestNavPositionOnLayer(*mSpace, p, 0, 0, 0xFFFFFFFFu).flag);
    // The right type, but no database holds it.
    record->mNavMeshKey = {0x1234u, np::kNavMeshResourceType, 0x5678u};
    EXPECT_FALSE(mSpace->LoadLevelNavigation(level, nullptr));
    EXPECT_FALSE(mSpace->LoadLevelNavigation(nullptr, nullptr));
    EXPECT_FALSE(mSpace->HasData());
}

} // namespace
