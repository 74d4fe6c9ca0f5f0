#include "ai/navigation/ObjectNavigation.h"
#include "ai/navigation/ObjectQueries.h"
#include "ai/navigation/tests/SimulatorNavigationFixture.h"
#include "ai/physics/tests/PhysicsTestDatabase.h"
#include "data/descriptors/level/GameObjectCreateData.h"
#include "gameplay/rules/Spawning.h"
#include "gameplay/rules/Targeting.h"
#include "simulator/replication/CatalogReplicatedAssets.h"
#include "simulator/replication/DeltaReader.h"
#include "simulator/replication/ObjectDeltaReaders.h"

#include <cmath>

namespace np = compat::navpower;

namespace {

constexpr float kSin45 = 0.70710677f;

TEST_F(SimulatorNavigation, TheSystemsCallbacksGiveMoversAndObstaclesAndTakeThemAway)
{
    cTarnAStarSystem* astar = mSim->GetAStarSystem();
    ASSERT_NE(astar->Callbacks().mCollisionAdded, nullptr);
    cGameObject* walker = Walker(-5, 8);
    np::MoverTune tune;
    ASSERT_TRUE(np::MoverGetTune(Navigation::ObjectMover(*walker), tune));
    EXPECT_EQ(tune.m_cruiseAcc, 12.0f); // the asset's locomotion tuning
    EXPECT_EQ(tune.m_pathAcc, 20.0f);
    EXPECT_EQ(tune.TurnInPlaceTune.m_speed, 90.0f);

    // A door in the doorway: an obstacle, whose blockage leaves bit 2 clear (no dynamic wall).
    OV::Noun* doorRecord = nullptr;
    OV::cAsset* doorNoun = MakeNoun("Door.Noun", &doorRecord);
    doorRecord->mBbox.mMin = {-0.5f, -2, 0};
    doorRecord->mBbox.mMax = {0.5f, 2, 2};
    doorRecord->mAffectsNavMesh = true;
    doorRecord->mPhysicsType = 1;
    cGameObject* door = Spawn(doorNoun);
    door->mPosition = {0, 8, 0};
    door->mbHasCollision = true;
    astar->NotifyCollisionAdded(*door);
    ASSERT_TRUE(Navigation::ObjectObstacle(*door).IsValid());
    EXPECT_FALSE(Navigation::ObjectMover(*door).IsValid());

    const float goal[3] = {5, 8, 0};
    ASSERT_TRUE(np::MoverGotoPos(Navigation::ObjectMover(*walker), goal, {}, false));
    Step(150);
    Navigation::SyncObjectFromMover(*walker);
    EXPECT_LT(walker->mPosition.x, -0.5f); // the closed door holds it

    // Placing the door elsewhere moves its obstacle with it; the walker passes.
    const float away[3] = {-8, -8, 0}, unturned[4] = {0, 0, 0, 1};
    Gameplay::PlaceObject(*door, away, unturned);
    Step(150);
    EXPECT_TRUE(np::MoverReachedGoal(Navigation::ObjectMover(*walker)));

    // Destroying the objects takes their mover and obstacle away.
    const uint32_t moverId = Navigation::ObjectMover(*walker).id;
    mManager->DestroyObject(walker->mHandle);
    float p[3];
    EXPECT_FALSE(np::MoverGetPosition({moverId}, p));
    EXPECT_EQ(astar->NotifyCollisionRemoved(*door), 0);
    EXPECT_EQ(door->mNavigationHandle.mValue, 0u);
}

TEST_F(SimulatorNavigation, LevelLinksAndASecondLevelOfAnotherKeyType)
{
    // Markers: 1 and 2 name each other across the wall, 3 names a missing one, 4 is a pressure
    // switch naming 1 (its door) and is no link.
    const uint32_t block = OV::cRecordArena::Global().Allocate(4 * sizeof(OV::cTarnMarker));
    mArena.push_back(block);
    auto* markers = static_cast<OV::cTarnMarker*>(OV::cRecordArena::Global().Resolve(block));
    std::memset(static_cast<void*>(markers), 0, 4 * sizeof(OV::cTarnMarker));
    const struct
    {
        uint32_t id, target;
        float x, y;
    } rows[] = {{1, 2, -3, -5}, {2, 1, 3, -5}, {3, 99, -3, 0}, {4, 1, -4, 0}};
    for (int i = 0; i < 4; ++i)
    {
        markers[i].mMarkerId = rows[i].id;
        markers[i].mTargetMarkerId = rows[i].target;
        markers[i].mPos = {rows[i].x, rows[i].y, 0};
    }
    OV::Noun* switchRecord = nullptr;
    markers[3].mNounDef.SetOffset(OV::AssetCatalog::SlotOf(MakeNoun("Switch.Noun", &switchRecord)));
    ArenaRecord<OV::cPressureSwitchDef>();
    switchRecord->mPressureSwitchDef.SetOffset(mArena.back());
    OV::Markerset* set = nullptr;
    OV::cAsset* setAsset = MakeAsset<OV::Markerset>("Links.Markerset", &set);
    set->mMarkers.SetOffset(block);
    set->mMarkersCount = 4;
    auto* entry = ArenaRecord<OV::LevelMarkerset>();
    entry->mMarkersetAsset.SetOffset(OV::AssetCatalog::SlotOf(setAsset));
    OV::Level* level = nullptr;
    OV::cAsset* levelAsset = MakeAsset<OV::Level>("Links.Level", &level);
    level->mMarkersets.SetOffset(mArena.back());
    level->mMarkersetsCount = 1;
    level->mNavMeshKey = {0x51, np::kNavMeshResourceType, 0x7};

    PhysicsTest::MeshDatabase database;
    database.Put(level->mNavMeshKey, mRecord);
    ASSERT_TRUE(Navigation::LoadSimulatorLevel(*mNavigation, levelAsset, &database));
    EXPECT_EQ(mNavigation->space.LinkCount(), 1u);
    EXPECT_EQ(np::SpaceLinkCount(mNavigation->space.Space()), 1);

    // A player walker takes the link through the wall; the path through the doorway is longer.
    cGameObject* player = Walker(-3, -5, true);
    std::vector<Navigation::PathPiece> pieces;
    ASSERT_TRUE(Navigation::FindNavPath(*mNavigation, *player, {3, -5, 0}, 0, pieces));
    bool linked = false;
    for (const auto& piece : pieces)
        linked = linked || piece.kind == 1;
    EXPECT_TRUE(linked);
    EXPECT_EQ(mNavigation->pathCache.goal.x, 3.0f);

    // The simulator loads a level whose navMesh names a record of another type: every link and
    // the record go, and queries find nothing.
    level->mNavMeshKey = {0x51, 0x2AE9952Du, 0x7};
    mSim->LoadLevel(levelAsset, 1);
    EXPECT_FALSE(mNavigation->space.HasData());
    EXPECT_EQ(np::SpaceLinkCount(mNavigation->space.Space()), 0);
    EXPECT_FALSE(Navigation::FindClosestNavPositionFromPoint(mNavigation->space, {-5, 0, 0}, 0, ~0u).flag);
    EXPECT_FALSE(Navigation::IsPositionReachable(mNavigation->space, *player, {-4, -5, 0}));
    EXPECT_EQ(Navigation::GetObjectWalkingDistance(mNavigation->space, *player, {-4, -5, 0}, 0), -1.0f);
}

TEST_F(SimulatorNavigation, SpeedOrdersFollowTheTargetOnlyOnAServer)
{
    cGameObject* walker = Walker(-5, 0);
    cLocomotionData* locomotion = walker->mLocomotionData;
    locomotion->mGoalFlags = cLocomotionData::kGoalFollow;
    locomotion->mTargetObjectId = 7;
    const Navigation::cNavAssetInfo asset = Navigation::NavAssetInfoOf(*walker);
    const struct
    {
        bool client;
        uint32_t flags;
        float fraction, acceleration;
    } cases[] = {
        {false, cLocomotionData::kGoalFollow, 1.0f, 12.0f},
        {true, cLocomotionData::kGoalFollow, 1.25f, 12.0f},
        {false, 0x800, 1.25f, 1000.0f}, // instant acceleration, not following
    };
    for (const auto& c : cases)
    {
        locomotion->mGoalFlags = c.flags;
        ASSERT_TRUE(Navigation::UpdateMoverSpeed(*walker, asset, c.client, 0));
        np::MoverTune tune;
        ASSERT_TRUE(np::MoverGetTune(Navigation::ObjectMover(*walker), tune));
        EXPECT_EQ(tune.m_maxSpeedFraction, c.fraction) << c.client << " " << c.flags;
        EXPECT_EQ(tune.m_cruiseAcc, c.acceleration) << c.flags;
        EXPECT_EQ(tune.m_speed, Gameplay::GetMovementSpeed(walker, 0)); // 0: no attributes
    }
    cGameObject* crate = Spawn(MakeNoun("Crate.Noun"));
    EXPECT_FALSE(Navigation::UpdateMoverSpeed(*crate, asset, false, 0));
}

TEST_F(SimulatorNavigation, OrientationOrdersByPrecedence)
{
    cGameObject* walker = Walker(-5, 0);
    cGameObject* target = Walker(-5, 5); // to the north
    cLocomotionData* locomotion = walker->mLocomotionData;
    locomotion->mTargetPosition = {-8, 0, 0}; // to the west
    locomotion->mFacing = {1, 0, 0};          // east
    const struct
    {
        const char* name;
        uint32_t flags;
        bool arrived;
        const cGameObject* target;
        float z, w; // the yaw quaternion facing that way (forward is +y)
    } cases[] = {
        {"towards the followed target", cLocomotionData::kGoalHold, false, target, 0, 1},
        {"face-target-only towards the target", cLocomotionData::kGoalFaceTargetOnly, false, target, 0, 1},
        {"arrived: towards the target position", cLocomotionData::kGoalHold, true, target, kSin45, kSin45},
        {"no target: towards the target position", cLocomotionData::kGoalHold, false, nullptr, kSin45, kSin45},
        {"jump: along the facing", cLocomotionData::kGoalJump, false, nullptr, -kSin45, kSin45},
        {"stopped, no order: unchanged", 0, false, nullptr, -kSin45, kSin45},
    };
    for (const auto& c : cases)
    {
        locomotion->mGoalFlags = c.flags;
        Navigation::UpdateMoverOrientation(*walker, c.arrived, c.target);
        const auto [z, w] = MoverYaw(*walker);
        EXPECT_NEAR(z, c.z, 1e-5) << c.name;
        EXPECT_NEAR(w, c.w, 1e-5) << c.name;
    }
    // Travelling south with no order: it faces the way it goes.
    locomotion->mGoalFlags = 0;
    const float goal[3] = {-5, -6, 0};
    ASSERT_TRUE(np::MoverGotoPos(Navigation::ObjectMover(*walker), goal, {}, false));
    Step(2);
    Navigation::UpdateMoverOrientation(*walker, false, nullptr);
    Step(1);
    const auto [z, w] = MoverYaw(*walker);
    EXPECT_NEAR(std::fabs(z), 1.0f, 1e-4);
    EXPECT_NEAR(w, 0.0f, 1e-4);
}

TEST_F(SimulatorNavigation, ProgressAndTheLocomotionObstacle)
{
    cGameObject* walker = Walker(-5, 0);
    cGameObject* crate = Spawn(MakeNoun("Crate.Noun"));
    EXPECT_FALSE(Navigation::IsMoverProgressing(*crate));
    EXPECT_FALSE(Navigation::IsMoverProgressing(*walker)); // no goal yet
    const float goal[3] = {-5, -3, 0};
    ASSERT_TRUE(np::MoverGotoPos(Navigation::ObjectMover(*walker), goal, {}, false));
    Step(1);
    EXPECT_TRUE(Navigation::IsMoverProgressing(*walker));
    Step(150);
    EXPECT_FALSE(Navigation::IsMoverProgressing(*walker)); // arrived

    const float at[3] = {-5, 2, 0}, yaw[4] = {0, 0, 0, 1}, extents[3] = {1, 1, 2};
    Navigation::cNavigationSpace& space = mNavigation->space;
    EXPECT_FALSE(Navigation::CreateLocomotionObstacle(space, *crate, at, yaw, extents, 2)); // no locomotion
    ASSERT_TRUE(Navigation::CreateLocomotionObstacle(space, *walker, at, yaw, extents, 2));
    const uint32_t first = walker->mLocomotionData->mObstacle;
    EXPECT_NE(first, 0u);
    EXPECT_FALSE(Navigation::CreateLocomotionObstacle(space, *walker, at, yaw, extents, 2)); // has one
    EXPECT_EQ(walker->mLocomotionData->mObstacle, first);
    // The obstacle blocks the walker's way north.
    const float north[3] = {-5, 5, 0};
    ASSERT_TRUE(np::MoverGotoPos(Navigation::ObjectMover(*walker), north, {}, false));
    Step(150);
    Navigation::SyncObjectFromMover(*walker);
    EXPECT_LT(walker->mPosition.y, 1.5f);
    EXPECT_TRUE(Navigation::DestroyLocomotionObstacle(*walker));
    EXPECT_EQ(walker->mLocomotionData->mObstacle, 0u);
    EXPECT_TRUE(Navigation::DestroyLocomotionObstacle(*walker));
}

TEST_F(SimulatorNavigation, ObjectQueries)
{
    cGameObject* walker = Walker(-5, 0);
    const Navigation::cNavigationSpace& space = mNavigation->space;
    const struct
    {
        float z;
        bool reachable, exact;
    } heights[] = {{0, true, true}, {0.5f, true, true}, {1.5f, true, false}, {-0.2f, true, false},
                   {6, false, false}};
    for (const auto& h : heights)
    {
        EXPECT_EQ(Navigation::IsPositionReachable(space, *walker, {-3, 0, h.z}), h.reachable) << h.z;
        EXPECT_EQ(Navigation::IsPositionReachableExact(space, *walker, {-3, 0, h.z}), h.exact) << h.z;
    }
    cGameObject* crate = Spawn(MakeNoun("Crate.Noun"));
    EXPECT_FALSE(Navigation::IsPositionReachable(space, *crate, {-3, 0, 0})); // no mover

    // Between the wall (its face less the radius, x = -1) and the floor's edge (x = -9.5), each
    // to within a cell of the mesh: (-1 - 9.5) / 2.
    const Navigation::Vec3 centre = Navigation::CenterBetweenWalls(space, *walker, {-5, 0, 0}, {0, 1, 0}, 20);
    EXPECT_NEAR(centre.x, -5.25f, 0.26f);
    EXPECT_NEAR(centre.y, 0.0f, 1e-4);
    const Navigation::Vec3 off = Navigation::CenterBetweenWalls(space, *walker, {-50, 0, 0}, {0, 1, 0}, 20);
    EXPECT_EQ(off.x, -50.0f); // no area there: the point itself

    // A path round the wall: walked pieces from the walker to the goal through the doorway.
    std::vector<Navigation::PathPiece> pieces;
    ASSERT_TRUE(Navigation::FindNavPath(*mNavigation, *walker, {5, 0, 0}, 0, pieces));
    EXPECT_NEAR(pieces.front().start.x, -5.0f, 1e-3);
    EXPECT_NEAR(pieces.back().end.x, 5.0f, 1e-3);
    float highest = -1e9f;
    for (const auto& piece : pieces)
        highest = std::max(highest, piece.end.y);
    EXPECT_GT(highest, 6.0f);
    const float walked = Navigation::GetObjectWalkingDistance(space, *walker, {5, 0, 0}, 0);
    // Round the wall's end, corners at x = -1 and 1 above y = 6: at least 2 sqrt(4^2 + 6^2).
    EXPECT_GT(walked, 14.42f);

    // The object-level interface answers for the current simulator.
    Navigation::cObjectNavigation& objects = Navigation::cObjectNavigation::Instance();
    EXPECT_TRUE(objects.HasMover(*walker));
    OV::cOVVector3 out{};
    EXPECT_TRUE(objects.FindClosestNavPosition(*walker, {-5, 0, 3}, out, 0, -1));
    EXPECT_NEAR(out.z, 0.0f, 0.2f);
    uint32_t handle = objects.PlaceBoxObstacle({-5, 2, 0}, {0, 0, 0, 1}, 0.5f, 0.5f, 1, 2);
    EXPECT_NE(handle, 0u);
    objects.ReleaseObstacleHandle(handle);
    EXPECT_EQ(handle, 0u);
    // The script queries: reach in the two height bands, the walk, a probe that stops at the
    // wall's face less the radius (x = -1), and a roll the wall stops.
    EXPECT_TRUE(objects.IsPositionReachable(*walker, {-3, 0, 1.5f}, false));
    EXPECT_FALSE(objects.IsPositionReachable(*walker, {-3, 0, 1.5f}, true));
    EXPECT_FALSE(objects.IsPositionReachable(*crate, {-3, 0, 0}, false));
    EXPECT_EQ(objects.GetWalkingDistance(*walker, {5, 0, 0}, 0), walked);
    OV::cOVVector3 end{};
    ASSERT_TRUE(objects.ProbeFromObject(*walker, {1, 0, 0}, 20, end));
    EXPECT_NEAR(end.x, -1.0f, 0.26f);
    EXPECT_FALSE(objects.FindBallRollPosition(*walker, {5, 0, 0}, false, out));
}

TEST_F(SimulatorNavigation, ACreateRecordFromBytesSpawnsItsNounWithItsTeamsMoverSettings)
{
    Walker(-9, -9); // makes the walker noun
    OV::Noun* record = nullptr;
    OV::cAsset* noun = MakeNoun("Wanderer.Noun", &record);
    *record = *static_cast<OV::Noun*>(mWalkerNoun->mData);
    record->mHasLocomotion = true;
    // Fields noun (bit 0), position (bit 1) and team (bit 7): the noun's asset id, (-5, 0, 0), 3.
    auto bytesOf = [](uint32_t id) {
        std::vector<uint8_t> bytes = {0x83, 0x00};
        auto put = [&bytes](uint32_t word) {
            for (int i = 0; i < 4; ++i)
                bytes.push_back(uint8_t(word >> (8 * i)));
        };
        put(id);
        put(0xC0A00000u); // -5.0f
        put(0);
        put(0);
        bytes.push_back(3);
        return bytes;
    };
    OV::cCatalogReplicatedAssets assets;
    const std::vector<uint8_t> bytes = bytesOf(noun->mId);
    const OV::cDeltaPayload message{bytes.data(), bytes.size()};
    OV::cDeltaReadContext context{message.mData, message.mSize, 0};
    cGameObjectCreateData description;
    cGameObjectCreateData::Init(description);
    ASSERT_TRUE(OV::ReadGameObjectCreateData(message, context, description, &assets));
    cGameObject* object = Gameplay::SpawnFromServerDescription(*mManager, description);
    ASSERT_NE(object, nullptr);
    EXPECT_EQ(object->mTeam, 3);
    EXPECT_EQ(object->mPosition.x, -5.0f);
    // Its physics turning on gives it a mover with team 3's filter; a later change of team is
    // refreshed through the object-level navigation.
    mSim->GetAStarSystem()->NotifyCollisionAdded(*object);
    np::MoverTune tune;
    ASSERT_TRUE(np::MoverGetTune(Navigation::ObjectMover(*object), tune));
    EXPECT_EQ(tune.m_repulsorIdentityFlags, 0x8u);
    EXPECT_EQ(tune.m_repulsorBlockageFlags, 0xFFFFFFFFu);
    object->mTeam = 4;
    cGameSimulator::GetCurrentNavigation()->UpdateNavMoverSettings(*object);
    ASSERT_TRUE(np::MoverGetTune(Navigation::ObjectMover(*object), tune));
    EXPECT_EQ(tune.m_repulsorIdentityFlags, 0x10u);

    // A record naming a noun the catalog does not know is refused: nothing is spawned.
    const int32_t count = mManager->GetObjectCount();
    const std::vector<uint8_t> unknown = bytesOf(noun->mId ^ 0x5A5A5A5Au);
    const OV::cDeltaPayload other{unknown.data(), unknown.size()};
    OV::cDeltaReadContext otherContext{other.mData, other.mSize, 0};
    cGameObjectCreateData::Init(description);
    EXPECT_FALSE(OV::ReadGameObjectCreateData(other, otherContext, description, &assets));
    EXPECT_EQ(Gameplay::SpawnFromServerDescription(*mManager, description), nullptr);
    EXPECT_EQ(mManager->GetObjectCount(), count);
}

TEST_F(SimulatorNavigation, GoalsOfMoveCommandsAndTheLayersOfAssets)
{
    cGameObject* walker = Walker(-5, 0);
    const Navigation::cNavigationSpace& space = mNavigation->space;
    // A goal across the wall lies on the mesh: kept. One 20 beyond the floor's east edge (x = 10)
    // lies nowhere near the mesh: refused without fallback; with it, the farthest whole-unit
    // step towards it within 1 of the reachable floor (x = -5 + 15), probed on towards it.
    const struct
    {
        const char* name;
        Navigation::Vec3 goal;
        bool fallback, found, kept;
    } goals[] = {
        {"across the wall", {5, 0, 0}, false, true, true},
        {"off the mesh", {30, 0, 0}, false, false, true},
        {"off the mesh, with fallback", {30, 0, 0}, true, true, false},
    };
    for (const auto& g : goals)
    {
        const Navigation::PointResult r = Navigation::ResolveObjectGoal(space, *walker, g.goal, g.fallback);
        EXPECT_EQ(r.flag, g.found) << g.name;
        EXPECT_EQ(r.point.x == g.goal.x && r.point.y == g.goal.y, g.kept) << g.name;
        if (g.found && !g.kept)
        {
            EXPECT_GT(r.point.x, 9.0f) << g.name;
            EXPECT_LE(r.point.x, 10.0f) << g.name;
        }
    }
    const Navigation::PointResult roll = Navigation::FindBallRollPosition(space, *walker, {-5, 5, 0}, false);
    EXPECT_TRUE(roll.flag);
    EXPECT_EQ(roll.point.y, 5.0f);
    EXPECT_FALSE(Navigation::FindBallRollPosition(space, *walker, {5, 0, 0}, false).flag); // the wall

    // An asset's layer from the horizontal diagonal of its bounds: 0.28, 0.85 and 2.83 against
    // the layers' radii 0.5 and 1.5.
    const struct
    {
        float half;
        int32_t layer;
    } sizes[] = {{0.1f, 0}, {0.3f, 1}, {1.0f, 1}};
    for (const auto& size : sizes)
    {
        OV::Noun* record = nullptr;
        OV::cAsset* noun = MakeNoun(("Sized" + std::to_string(int(size.half * 10)) + ".Noun").c_str(), &record);
        record->mBbox.mMin = {-size.half, -size.half, 0};
        record->mBbox.mMax = {size.half, size.half, 1};
        EXPECT_EQ(Navigation::AssetNavSizeClass(space, noun), size.layer) << size.half;
    }
    // On the large layer the nearest point by the wall is a radius of 1.5 from its face.
    const Navigation::PointResult near =
        Navigation::FindClosestNavPositionForAsset(space, mWalkerNoun, {-0.9f, 0, 0}, 0, 0xFFFFFFFFu);
    ASSERT_TRUE(near.flag);
    EXPECT_NEAR(near.point.x, -2.0f, 0.26f);
}

TEST_F(SimulatorNavigation, PathsThroughADoorByItsWallFlagAndTheCallersFlags)
{
    cGameObject* walker = Walker(-5, 8);
    const struct
    {
        bool dynamicWall;
        uint32_t flags;
        bool found;
    } cases[] = {
        {false, 0, false}, // a creature's path (2 | 4) meets the door's 0xFFFB
        {false, 1, true},  // bit 0: only bit 2 asked, which the door leaves clear
        {true, 1, false},  // a dynamic wall (0xFFFF) blocks even that
    };
    // One list for every search, first filled by an open way: a blocked search empties it.
    std::vector<Navigation::PathPiece> pieces;
    ASSERT_TRUE(Navigation::FindNavPath(*mNavigation, *walker, {5, 8, 0}, 0, pieces));
    ASSERT_FALSE(pieces.empty());
    for (const auto& c : cases)
    {
        OV::Noun* record = nullptr;
        OV::cAsset* noun = MakeNoun(c.dynamicWall ? "WallDoor.Noun" : "PlainDoor.Noun", &record);
        record->mBbox.mMin = {-0.5f, -2, 0};
        record->mBbox.mMax = {0.5f, 2, 2};
        record->mAffectsNavMesh = true;
        record->mPhysicsType = 1;
        record->mDynamicWall = c.dynamicWall;
        cGameObject* door = Spawn(noun);
        door->mPosition = {0, 8, 0};
        door->mbHasCollision = true;
        mSim->GetAStarSystem()->NotifyCollisionAdded(*door);
        EXPECT_EQ(Navigation::FindNavPath(*mNavigation, *walker, {5, 8, 0}, c.flags, pieces), c.found)
            << c.dynamicWall << " " << c.flags;
        EXPECT_EQ(pieces.empty(), !c.found) << c.dynamicWall << " " << c.flags;
        mManager->DestroyObject(door->mHandle);
    }
}

} // namespace
