/*
 * Runs a simulator tick by tick over a walled floor and checks where walking, leaping, sliding and
 * flying objects end up. Each test spawns objects, gives them orders or partial goals, advances
 * the clock through Ticks and then compares positions, locomotion state, the kit's call log or the
 * calls recorded by the physics world. The orders have to be in place before the ticks that should
 * carry them out. Two fixtures share these helpers, one of them with client mode switched off.
 */
#include "ai/navigation/MoverUpdate.h"
#include "ai/navigation/tests/SimulatorNavigationFixture.h"
#include "ai/physics/IGroundQuery.h"
#include "data/descriptors/level/AttributeRecords.h"
#include "gameplay/rules/ProjectileFlight.h"
#include "gameplay/rules/Projectiles.h"
#include "simulator/core/SimPlayer.h"

#include <algorithm>
#include <cmath>
#include <memory>

namespace np = compat::navpower;

namespace {

// Records the collision switches and actor moves the movers step asks of the physics world;
// its ground is the plane z = 0.
class cPhysicsLog final : public SimTest::cRecordingPhysicsWorld, public IGroundQuery
{
public:
    // The cast selects the IGroundQuery base before the pointer becomes void*. The class has two
    // bases, so a plain this could point at the wrong one for a caller that casts it back.
    void* GetPhysicsInterface() override { return static_cast<IGroundQuery*>(this); }
    float GetGroundHeight(const float[3]) override { return 0.0f; }
    void GetGroundPoint(float out[3], const float p[3]) override { out[0] = p[0], out[1] = p[1], out[2] = 0.0f; }
    void GetGroundNormal(float out[3], const float[3]) override { out[0] = 0.0f, out[1] = 0.0f, out[2] = 1.0f; }
    void GetUpVector(float out[3], const float[3]) override { out[0] = 0.0f, out[1] = 0.0f, out[2] = 1.0f; }
    bool RaycastGround(const float[3], const float[3], float[3], float[3], bool) override { return false; }

    void SetCollisionEnabled(cGameObject& object, bool enabled) override
    {
        mLog.push_back("SetCollisionEnabled " + std::to_string(object.mHandle) + (enabled ? " on" : " off"));
    }
    void SyncActorsToObject(cGameObject& object) override { ++mSyncs[object.mHandle]; }
    // The latest collision switch, empty when none.
    std::string LastSwitch() const
    {
        // Walks from the newest entry back, and the search at position 0 tests for a prefix, so
        // other recorded calls are skipped.
        for (auto it = mLog.rbegin(); it != mLog.rend(); ++it)
            if (it->rfind("SetCollisionEnabled", 0) == 0)
                return *it;
        return {};
    }
    std::map<uint32_t, int> mSyncs;
};

// A running simulator over the walled floor (a wall over x in [-0.5, 0.5] from y = -10 to 6);
// its ticks step 25 ms, so the movers step runs with dt 0.025 s.
class MoverUpdate : public SimulatorNavigation
{
protected:
    void SetUp() override
    {
        mPhysicsWorld = &mPhysics;
        SimulatorNavigation::SetUp();
        mSim->BeginPlay(nullptr, 0, 0);
    }
    void TearDown() override
    {
        for (cGameObject* object : mWithAttributes)
            object->mAttributeData = nullptr;
        SimulatorNavigation::TearDown();
    }
    // A walker that moves at 5 units per second (out of combat).
    cGameObject* Mobile(float x, float y, bool player = false)
    {
        cGameObject* object = Walker(x, y, player);
        // The fixture owns the record and the object holds a plain pointer to it. Moving the
        // unique_ptr into the vector does not move the record, so the pointer stays valid as the
        // vector grows.
        auto attributes = std::make_unique<cAttributeData>();
        // Zeroed first, so every attribute a test does not set reads 0, including the immobilized
        // one.
        std::memset(static_cast<void*>(attributes.get()), 0, sizeof(cAttributeData));
        attributes->mCachedAttributeValues[kAttribute_NonCombatSpeed] = 5.0f;
        object->mAttributeData = attributes.get();
        mAttributes.push_back(std::move(attributes));
        mWithAttributes.push_back(object);
        return object;
    }
    void Ticks(int count, bool replay = false)
    {
        for (int i = 0; i < count; ++i)
        {
            // The clock moves before the tick, so each tick sees 25 ms gone by; 40 ticks make one
            // second.
            mClock.AdvanceMilliseconds(25);
            Gameplay::AdvanceWallTime();
            mSim->Tick(replay, 0);
        }
    }
    // The player of index 0 controls the object.
    void MakeLocal(cGameObject& object)
    {
        cSimPlayer* player = mSim->AddPlayer(0, 0);
        ASSERT_NE(player, nullptr);
        // The link is by handle, so it has to be set again for each new object.
        player->mCurrentCreatureId = object.mHandle;
    }
    // Leaves height out, because the mesh lies slightly above the floor and a walker's z says
    // nothing about arrival.
    static float Horizontal(const cGameObject& object, float x, float y)
    {
        return std::hypot(object.mPosition.x - x, object.mPosition.y - y);
    }

    cPhysicsLog mPhysics;
    std::vector<std::unique_ptr<cAttributeData>> mAttributes;
    std::vector<cGameObject*> mWithAttributes;
};

class ServerMoverUpdate : public MoverUpdate
{
protected:
    // Set in the constructor, which gtest runs before SetUp.
    ServerMoverUpdate() { mClientMode = false; }
};

TEST(ExternalForceMultiplier, AheadBehindAndSidewaysOfTheMover)
{
    // Forward is +y for a mover of heading 0 and +x for one turned to face east (-90 degrees).
    float north[4], east[4];
    np::KitRotationFromHeading(0.0f, north);
    np::KitRotationFromHeading(-1.5707964f, east);
    const struct
    {
        const float* rotation;
        OV::cOVVector3 force;
        float maximum, expected;
    } cases[] = {
        {north, {0, 0.8f, 0}, 2.0f, 1.8f},  // ahead: 0.8 + 1
        {north, {0, -3.0f, 0}, 2.0f, 0.2f}, // behind, cut to 0.8: -0.8 + 1
        {north, {0.8f, 0, 0}, 2.0f, 0.6f},  // sideways: sqrt(1 - 0.64)
        {east, {5.0f, 0, 0}, 2.0f, 1.8f},   // ahead of a mover facing east
        {east, {0, 0.8f, 0}, 2.0f, 0.6f},   // and to its side
        {north, {0, 0.8f, 0}, 1.5f, 1.5f},  // clamped to the maximum
        {north, {0, 0, 0}, 2.0f, 1.0f},     // no force
    };
    // Each expected value is the force's part along the heading plus sqrt(1 - sideways part
    // squared), with the force first cut to a length of 0.8. A force of 5 straight ahead thus
    // counts as 0.8 and gives 1.8.
    for (const auto& c : cases)
        EXPECT_NEAR(Navigation::ExternalForceSpeedMultiplier(c.rotation, c.force, 0.1f, c.maximum), c.expected, 1e-5f)
            << c.force.x << " " << c.force.y;
}

TEST_F(MoverUpdate, AnImmobilisedMoverFreezesInPlaceAndIsFreedTheTickAfter)
{
    cGameObject* walker = Mobile(-5, 0);
    walker->mLocomotionData->mPartialGoalPosition = {-5, 5, 0};
    walker->mAttributeData->mCachedAttributeValues[kAttribute_Immobilized] = 1.0f;
    const np::MoverHandle mover = Navigation::ObjectMover(*walker);
    // Half a second, in which a free walker would cover up to 2.5 units; the exact comparison of y
    // below shows that it did not creep.
    Ticks(20);
    EXPECT_TRUE(np::MoverIsFrozen(mover));
    EXPECT_EQ(walker->mPosition.y, 0.0f);

    walker->mAttributeData->mCachedAttributeValues[kAttribute_Immobilized] = 0.0f;
    Ticks(1);
    EXPECT_FALSE(np::MoverIsFrozen(mover));
    // The 5 units take one second at full speed, so 1.5 seconds leave room for speeding up and
    // braking.
    Ticks(60);
    EXPECT_LT(Horizontal(*walker, -5, 5), 1e-3f);
}

TEST_F(MoverUpdate, TheLocalObjectFollowsItsOwnOrdersAndTheOthersTheirPartialGoals)
{
    const struct
    {
        bool replay;
        float localX, localY; // where the local object ends
    } cases[] = {{false, -5, 4}, {true, -8, 0}};
    // The local object has two goals at once, its own order to (-5, 4) and a partial goal at (-8,
    // 0), so its end point tells which one was used: the order in a normal tick, the partial goal
    // in a replay.
    for (const auto& c : cases)
    {
        cGameObject* local = Mobile(-5, 0, true);
        MakeLocal(*local);
        cLocomotionData::MoveToPoint(local, {-5, 4, 0});
        local->mLocomotionData->mPartialGoalPosition = {-8, 0, 0};
        cGameObject* other = Mobile(-7, -6);
        other->mLocomotionData->mPartialGoalPosition = {-3, -6, 0};

        Ticks(60, c.replay);
        EXPECT_LT(Horizontal(*local, c.localX, c.localY), 1e-3f) << c.replay;
        EXPECT_LT(Horizontal(*other, -3, -6), 1e-3f) << c.replay;
        EXPECT_TRUE(other->mLocomotionData->mGoalFlags & cLocomotionData::kGoalMove);
        EXPECT_EQ(other->mLinearVelocity.x, 0.0f) << "arrived and still";
        EXPECT_GT(mPhysics.mSyncs[other->mHandle], 0) << "its actors followed it";
        // Both objects and the player go, so the next case can add player 0 again and meets no
        // leftover walkers.
        mManager->DestroyObject(local->mHandle);
        mManager->DestroyObject(other->mHandle);
        mSim->RemovePlayer(0);
    }
}

TEST_F(ServerMoverUpdate, AFollowerWhoseTargetVanishesStopsAtOnceWithoutANewOrder)
{
    cGameObject* target = Mobile(-5, 6);
    cGameObject* follower = Mobile(-5, -6);
    cLocomotionData::MoveToObject(follower, target, 1.0f, false, false);
    // Lets the follower get under way first, otherwise the stop would prove nothing.
    Ticks(10);
    EXPECT_GT(follower->mPosition.y, -6.0f);
    mManager->DestroyObject(target->mHandle);
    // Cleared after the target is destroyed, so the log holds just the calls of the next tick.
    np::ClearCallLog();
    Ticks(1);
    const std::vector<std::string> log = np::CallLog();
    EXPECT_NE(std::find(log.begin(), log.end(), "Mover::Stop"), log.end());
    // None of these may appear: the mover is stopped without being given a new goal, target or
    // tuning.
    for (const char* call : {"Mover::GotoPos", "Mover::FollowMover", "Mover::SetTune"})
        EXPECT_EQ(std::find(log.begin(), log.end(), call), log.end()) << call;
}

TEST_F(ServerMoverUpdate, ArrivingWithTheFollowFlagKeepsFollowingTheGoal)
{
    // The two runs differ in the face-target flag and the watched object. Without them arrival
    // sets mArrived and ends the order; with them mArrived stays 0 and the order lives on.
    for (const bool follow : {false, true})
    {
        cGameObject* walker = Mobile(-5, 0);
        cGameObject* watched = Mobile(-8, 3);
        cLocomotionData::MoveToPoint(walker, {-5, 3, 0});
        if (follow)
        {
            walker->mLocomotionData->mGoalFlags |= cLocomotionData::kGoalFaceTargetOnly;
            walker->mLocomotionData->mTargetObjectId = watched->mHandle;
        }
        Ticks(60);
        EXPECT_LT(Horizontal(*walker, -5, 3), 1e-3f) << follow;
        EXPECT_EQ(walker->mLocomotionData->mArrived, follow ? 0 : 1);
        if (follow) // it faces the watched object, due west: yaw +90 degrees
        {
            EXPECT_NEAR(walker->mOrientation.z, 0.70710677f, 1e-4f);
            EXPECT_NEAR(walker->mOrientation.w, 0.70710677f, 1e-4f);
        }
        // The goal moves: a follower goes after it, an arrived walker stays.
        walker->mLocomotionData->mGoalPosition = {-5, -2, 0};
        // The new goal is 5 units away, one second's walk, so a walker still following has time to
        // arrive.
        Ticks(60);
        EXPECT_LT(Horizontal(*walker, -5, follow ? -2 : 3), 1e-3f) << follow;
        mManager->DestroyObject(walker->mHandle);
        mManager->DestroyObject(watched->mHandle);
    }
}

TEST_F(ServerMoverUpdate, ALeapFliesItsArcWithCollisionOffAndLandsOnItsTarget)
{
    cGameObject* leaper = Mobile(-5, -5);
    // 4 units north at 8 per second, apex between 0.5 and 2, half-distance 3: a short leap
    // (4 <= 2 x 3) with apex height max(0.5, 4 / 6 x 2) = 4/3 at 2 units.
    ASSERT_TRUE(cLocomotionData::JumpInDirection(leaper, {0, 1, 0}, 4.0f, 8.0f, {0, 1, 0}, 0.5f, 2.0f, 3.0f, false));
    // A reference, so the checks in the loop read the live state; the target and start below are
    // copies, since the leaper's own position changes in flight.
    const cLocomotionData& d = *leaper->mLocomotionData;
    ASSERT_EQ(d.mJumpState, 1u);
    const OV::cOVVector3 target = d.mLandingPosition, start = leaper->mPosition;
    ASSERT_NEAR(target.y, -1.0f, 1e-3f);
    ASSERT_LT(std::fabs(target.z - start.z), 0.2f);
    const std::string off = "SetCollisionEnabled " + std::to_string(leaper->mHandle) + " off";
    const std::string on = "SetCollisionEnabled " + std::to_string(leaper->mHandle) + " on";

    std::vector<uint32_t> states;
    float highest = 0.0f;
    // Ends when the jump state returns to 0. Four units at 8 per second take 0.5 s, or 20 flying
    // ticks, so the limit of 40 is there for a leap that never lands.
    for (int tick = 1; tick <= 40 && (states.empty() || states.back() != 0); ++tick)
    {
        Ticks(1);
        // Stores a state when it changes, so the list holds the sequence and not one entry per
        // tick. State 1 is missing from it because the first tick already moves on to 2.
        if (states.empty() || states.back() != d.mJumpState)
            states.push_back(d.mJumpState);
        highest = std::max(highest, leaper->mPosition.z);
        // A step is 8 x 0.025 = 0.2 units. The first tick takes off without moving, which is why
        // ten steps are done at tick 11.
        if (tick == 11) // ten flying steps of 0.2: at 2.0, the apex
        {
            // The ground track runs straight from the take-off point to the target (which lies
            // on the mesh, a little above the floor the leaper stood on).
            EXPECT_NEAR(leaper->mPosition.y, -3.0f, 1e-3f);
            EXPECT_NEAR(leaper->mPosition.z, start.z + (target.z - start.z) / 2 + 4.0f / 3, 2e-3f);
        }
        if (d.mJumpState == 2)
        {
            EXPECT_EQ(mPhysics.LastSwitch(), off);
        }
    }
    EXPECT_EQ(states, (std::vector<uint32_t>{2, 3, 0}));
    // The arc is added to the straight line between start and target, so the higher end plus the
    // apex bounds it.
    EXPECT_LE(highest, std::max(start.z, target.z) + 4.0f / 3 + 2e-3f);
    // Collision goes off once for the whole flight and not again on each tick.
    EXPECT_EQ(std::count(mPhysics.mLog.begin(), mPhysics.mLog.end(), off), 1);
    EXPECT_EQ(mPhysics.LastSwitch(), on);
    // Compared exactly: landing must put the leaper on the target itself, not merely near it.
    EXPECT_EQ(leaper->mPosition.x, target.x);
    EXPECT_EQ(leaper->mPosition.y, target.y);
    EXPECT_EQ(leaper->mPosition.z, target.z);
}

TEST_F(ServerMoverUpdate, ASlideOfNoApexStaysOnTheGroundWhenRetargetedInFlight)
{
    cGameObject* slider = Mobile(-5, -5);
    ASSERT_TRUE(cLocomotionData::SlideToPoint(slider, {-5, -3, 0}, 6.0f));
    for (int tick = 0; tick < 40; ++tick)
    {
        // The first slide covers 2 units at 0.15 a tick, about 14 ticks, so after five ticks it is
        // still in flight.
        if (tick == 5) // in flight: a new slide re-plans the arc from where it is
        {
            ASSERT_TRUE(cLocomotionData::SlideToPoint(slider, {-5, -2, 0}, 6.0f));
            EXPECT_EQ(slider->mLocomotionData->mJumpState, 4u);
        }
        Ticks(1);
        // On the straight ground track between the floor and the mesh (0.1 above it).
        ASSERT_FALSE(std::isnan(slider->mPosition.z)) << tick;
        EXPECT_GE(slider->mPosition.z, -1e-3f) << tick;
        EXPECT_LE(slider->mPosition.z, slider->mLocomotionData->mLandingPosition.z + 1e-3f) << tick;
    }
    // The second slide has under 3 units left, at most 20 ticks, and 35 remain after the new
    // order.
    EXPECT_EQ(slider->mLocomotionData->mJumpState, 0u);
    EXPECT_LT(Horizontal(*slider, -5, -2), 1e-3f);
}

TEST_F(MoverUpdate, ShotsAndLobsFlyInARunningTick)
{
    OV::cAsset* noun = MakeNoun("Bolt.Noun");
    cGameObject* shot = Spawn(noun);
    shot->mPosition = {-5, -5, 1};
    cLocomotionData::AddToObject(shot);
    OV::ProjectileParams& p = shot->mLocomotionData->mProjectileParams;
    p.mDirection = {1, 0, 0};
    p.mSpeed = 10.0f;
    p.mRange = 100.0f;
    // The shot is set up by hand, with movement type, velocity and parameters filled in directly,
    // while the lob below goes through its launch function.
    shot->mMovementType = Gameplay::kMoveStraight;
    shot->mLinearVelocity = {10, 0, 0};
    shot->mLocomotionData->reflectedLastUpdate = 1000;

    cGameObject* orb = Spawn(noun);
    orb->mPosition = {-5, 5, 0};
    cLocomotionData::AddToObject(orb);
    // Four units in 0.5 s with an apex of 2: after 0.25 s the orb is at x = -3 and z = 2.
    Gameplay::LaunchLobbed(*orb, {-1, 5, 0}, 2.0f, 0.5f, 0.0f, false, 0, 0.0f, false);
    ASSERT_EQ(orb->mMovementType, Gameplay::kMoveLobbed);

    Ticks(10); // 0.25 s: the lob is at its apex halfway, the shot 2.5 units on
    EXPECT_NEAR(shot->mPosition.x, -2.5f, 1e-3f);
    EXPECT_NEAR(orb->mPosition.x, -3.0f, 1e-3f);
    EXPECT_NEAR(orb->mPosition.z, 2.0f, 1e-3f);
    Ticks(10);
    // At y = -5 the wall spans x from -0.5 to 0.5, so a shot at x = 0 shows that the nav-mesh does
    // not hold projectiles back.
    EXPECT_NEAR(shot->mPosition.x, 0.0f, 1e-3f);
    // The lob's time is up, so it sits exactly on its target and its movement type is back to
    // stopped.
    EXPECT_EQ(orb->mPosition.x, -1.0f);
    EXPECT_EQ(orb->mPosition.z, 0.0f);
    EXPECT_EQ(orb->mMovementType, Gameplay::kMoveStopped);
}

TEST_F(MoverUpdate, NothingMovesWithoutANavMesh)
{
    cGameObject* walker = Mobile(-5, 0);
    walker->mLocomotionData->mPartialGoalPosition = {-5, 5, 0};
    // Unloaded after the walker has its goal, so the ticks meet an object that wants to move in a
    // space without a mesh; with one it would get up to 2.5 units along.
    mNavigation->space.Unload();
    Ticks(20);
    EXPECT_EQ(walker->mPosition.y, 0.0f);
}

} // namespace
