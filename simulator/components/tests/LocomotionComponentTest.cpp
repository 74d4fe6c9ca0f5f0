// The locomotion component: adding and removing it, the movement orders and the bits they set,
// the goal queries, jumps over the flat-plane navigation double and the partial goal's send
// test against the simulator's period mask.

#include "data/descriptors/TypeRegistry.h"
#include "data/descriptors/level/LocomotionData.h"
#include "simulator/core/ComponentPool.h"
#include "simulator/core/tests/SimFixture.h"

#include <limits>
#include <string>
#include <vector>

namespace {

using OV::cOVVector3;
using Strings = std::vector<std::string>;

class Locomotion : public SimFixture
{
protected:
    static void SetUpTestSuite() { OV::InitTypeDescriptors(); }

    cGameObject* Mover(float x, float y, float footprint, bool withNavMover = true)
    {
        cGameObject* object = mOwner->Create(x, y, 0);
        mOwner->mFootprints[object->mHandle] = footprint;
        EXPECT_NE(cLocomotionData::AddToObject(object), nullptr);
        if (withNavMover)
            mNeighbours.mNavigation.mMovers.insert(object->mHandle);
        return object;
    }
    Strings& NavLog() { return mNeighbours.mNavigation.mLog; }
};

TEST_F(Locomotion, AddedOnceLinkedAndRemovedWithItsObstacle)
{
    cGameObject* object = Mover(0, 0, 1);
    cLocomotionData* d = object->mLocomotionData;
    ASSERT_NE(d, nullptr);
    EXPECT_EQ(d->mOwner, object);
    EXPECT_EQ(cLocomotionData::GetPool()->Find(d->mHandle), d);
    EXPECT_EQ(d->mSentHashes[0], 0x9be17165u); // lobStartTime: FNV-1 of 8 zero bytes
    EXPECT_EQ(d->mSentHashes[4], 0u);          // mGoalFlags: its 4-byte default
    EXPECT_EQ(cLocomotionData::AddToObject(object), nullptr);
    d->mObstacle = 7;
    cLocomotionData::RemoveFromObject(object);
    EXPECT_EQ(object->mLocomotionData, nullptr);
    EXPECT_EQ(NavLog(), (Strings{"release obstacle 7"}));
    // Orders on an object without the component do nothing.
    cLocomotionData::MoveToPoint(object, {1, 2, 3});
    cLocomotionData::Stop(object);
    EXPECT_FALSE(cLocomotionData::HasReachedGoal(object, 10, 0));
}

TEST_F(Locomotion, StopAddsTheBitAndClearExternalVelocityReplacesAll)
{
    cGameObject* object = Mover(0, 0, 1);
    cLocomotionData* d = object->mLocomotionData;
    cLocomotionData::ApplyExternalVelocity(object, {1, 2, 3});
    EXPECT_EQ(d->mGoalFlags, 0x8u);
    d->mGoalFlags |= 0x41;
    cLocomotionData::Stop(object);
    EXPECT_EQ(d->mGoalFlags, 0x69u);
    EXPECT_EQ(d->mExternalLinearVelocity.y, 2.0f);
    d->mTargetObjectId = 12;
    cLocomotionData::ClearExternalVelocity(object);
    EXPECT_EQ(d->mGoalFlags, 0x20u);
    EXPECT_EQ(d->mExternalLinearVelocity.y, 0.0f);
    EXPECT_EQ(d->mTargetObjectId, 12u); // nothing else is reset
}

TEST_F(Locomotion, MoveToObjectAddsTheTargetRadiusOnlyForAMover)
{
    cGameObject* object = Mover(0, 0, 1.0f);
    cGameObject* prop = mOwner->Create(5, 0, 0);
    mOwner->mFootprints[prop->mHandle] = 2.0f;
    cGameObject* walker = Mover(0, 5, 3.0f);
    cLocomotionData* d = object->mLocomotionData;

    cLocomotionData::MoveToObject(object, prop, 0.5f, true, true);
    EXPECT_EQ(d->mGoalFlags, 0xC1u);
    EXPECT_EQ(d->mTargetObjectId, prop->mHandle);
    EXPECT_EQ(d->mGoalPosition.x, 5.0f);
    EXPECT_EQ(d->mAllowedStopDistance, 1.5f);
    EXPECT_EQ(d->mDesiredStopDistance, 1.5f);

    cLocomotionData::MoveToObject(object, walker, 0.5f, false, false);
    EXPECT_EQ(d->mGoalFlags, 0x1u);
    EXPECT_EQ(d->mAllowedStopDistance, 4.5f);
}

TEST_F(Locomotion, OrderBitsAndStopDistances)
{
    cGameObject* object = Mover(0, 0, 1.0f);
    cGameObject* target = Mover(0, 4, 1.0f);
    cLocomotionData* d = object->mLocomotionData;
    struct Case
    {
        const char* mName;
        void (*mOrder)(cGameObject*, cGameObject*);
        uint32_t mFlags;
        float mStop;
    };
    const Case cases[] = {
        {"MoveToPoint", [](cGameObject* o, cGameObject*) { cLocomotionData::MoveToPoint(o, {3, 0, 0}); }, 0x1, 0},
        {"WithinRange", [](cGameObject* o, cGameObject*) { cLocomotionData::MoveToPointWithinRange(o, {3, 0, 0}, 2); },
         0x1, 3},
        {"FollowAsPet", [](cGameObject* o, cGameObject* t) { cLocomotionData::FollowAsPet(o, t, 6, true); }, 0x440, 6},
        {"WhileFacing",
         [](cGameObject* o, cGameObject* t) { cLocomotionData::MoveToPointWhileFacingTarget(o, {3, 0, 0}, t); }, 0x101,
         0},
        {"TurnToFace", [](cGameObject* o, cGameObject*) { cLocomotionData::TurnToFace(o, {0, 3, 0}); }, 0x42, 9},
        {"TurnToTarget", [](cGameObject* o, cGameObject* t) { cLocomotionData::TurnToFaceTargetObject(o, t); }, 0x102,
         1},
    };
    for (const Case& c : cases)
    {
        d->mAllowedStopDistance = d->mDesiredStopDistance = 9.0f; // kept unless the order sets them
        d->mExternalLinearVelocity = {1, 1, 1};
        c.mOrder(object, target);
        EXPECT_EQ(d->mGoalFlags, c.mFlags) << c.mName;
        EXPECT_EQ(d->mAllowedStopDistance, c.mStop) << c.mName;
        EXPECT_EQ(d->mExternalLinearVelocity.x, 0.0f) << c.mName;
    }
    // The last turn faces the target at (0, 4): the unit vector (0, 1, 0).
    EXPECT_NEAR(d->mFacing.y, 1.0f, 1e-6f);
    EXPECT_EQ(d->mTargetObjectId, target->mHandle);
}

TEST_F(Locomotion, HasReachedGoal)
{
    cGameObject* object = Mover(0, 0, 1.0f);
    cLocomotionData* d = object->mLocomotionData;
    cLocomotionData::MoveToPoint(object, {0, 0, 10}); // straight above: only the horizontal part counts
    EXPECT_TRUE(cLocomotionData::HasReachedGoal(object, 0, 0));
    // Tolerance 0 stands for 1/65536 (1.53e-5).
    cLocomotionData::MoveToPoint(object, {1.0e-5f, 0, 0});
    EXPECT_TRUE(cLocomotionData::HasReachedGoal(object, 0, 0));
    cLocomotionData::MoveToPoint(object, {2.0e-5f, 0, 0});
    EXPECT_FALSE(cLocomotionData::HasReachedGoal(object, 0, 0));
    EXPECT_TRUE(cLocomotionData::HasReachedGoal(object, 0.1f, 0));
    // The larger stop distance is taken off.
    cLocomotionData::MoveToPoint(object, {3, 0, 0});
    d->mDesiredStopDistance = 2.5f;
    EXPECT_TRUE(cLocomotionData::HasReachedGoal(object, 0.5f, 0));
    EXPECT_FALSE(cLocomotionData::HasReachedGoal(object, 0.4f, 0));
    // A turn order also wants the facing (identity orientation: facing +y).
    cLocomotionData::TurnToFace(object, {0, 3, 0});
    EXPECT_TRUE(cLocomotionData::HasReachedGoal(object, 1, 0.5f));
    cLocomotionData::TurnToFace(object, {3, 0, 0});
    EXPECT_FALSE(cLocomotionData::HasReachedGoal(object, 1, 0.5f));
}

TEST_F(Locomotion, JumpsAndTheirStates)
{
    cGameObject* object = Mover(0, 0, 1.0f);
    cLocomotionData* d = object->mLocomotionData;
    ASSERT_TRUE(cLocomotionData::JumpInDirection(object, {1, 0, 0}, 5, 7, {1, 0, 0}, 1, 2, 3, true));
    EXPECT_EQ(d->mJumpState, 1u);
    EXPECT_EQ(d->mGoalFlags, 0x4u);
    EXPECT_EQ(d->mLandingPosition.x, 5.0f);
    EXPECT_EQ(d->mJumpParams[0], 7.0f);
    EXPECT_EQ(d->mObstacle, 1u);
    EXPECT_EQ(NavLog(), (Strings{"release " + std::to_string(object->mHandle), "ray 0 0 -> 5",
                                 "closest 5 0 r3 l-1", "obstacle 5 0 0.8 0.8 1 kind 2"}));
    // A second jump while the first is starting stays in state 1 and drops the old obstacle.
    NavLog().clear();
    ASSERT_TRUE(cLocomotionData::JumpInDirection(object, {0, 1, 0}, 2, 7, {0, 1, 0}, 0, 0, 0, false));
    EXPECT_EQ(d->mJumpState, 1u);
    EXPECT_EQ(d->mObstacle, 0u);
    EXPECT_EQ(NavLog()[2], "release obstacle 1");
    EXPECT_TRUE(cLocomotionData::IsJumping(object));
    // Under way (state 2) a new jump is re-targeted.
    d->mJumpState = 2;
    ASSERT_TRUE(cLocomotionData::SlideToPoint(object, {0, 3, 0}, 4));
    EXPECT_EQ(d->mJumpState, 4u);
    EXPECT_NEAR(d->mLandingPosition.y, 3.0f, 1e-3f);
}

TEST_F(Locomotion, JumpRefusals)
{
    cGameObject* noMover = Mover(0, 0, 1.0f, false);
    EXPECT_FALSE(cLocomotionData::JumpInDirection(noMover, {1, 0, 0}, 5, 1, {1, 0, 0}, 0, 0, 0, false));
    // Nothing walkable within 3 of any point searched back from (20, 0): the jump fails, the
    // record is already reset (the object stops).
    mNeighbours.mNavigation.mWalkableRadius = 1.0f;
    cGameObject* far = Mover(30, 0, 1.0f);
    far->mLocomotionData->mGoalFlags = 0x1;
    EXPECT_FALSE(cLocomotionData::JumpInDirection(far, {1, 0, 0}, 20, 1, {1, 0, 0}, 0, 0, 0, false));
    EXPECT_EQ(far->mLocomotionData->mGoalFlags, 0u);
}

// Distances and directions of no finite size are refused before anything is asked or changed;
// huge ones search back from the ray's end for at most 256 points (51.2 units), so every call
// ends after a bounded number of navigation queries.
TEST_F(Locomotion, JumpsOfAnyLengthEnd)
{
    mNeighbours.mNavigation.mWalkableRadius = 1.0f;
    cGameObject* object = Mover(0, 0, 1.0f);
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    const struct
    {
        cOVVector3 direction;
        float distance;
        size_t queries; // navigation calls made: 0 when refused at once
    } cases[] = {
        {{1, 0, 0}, nan, 0},   {{1, 0, 0}, inf, 0},  {{1, 0, 0}, -inf, 0},  {{nan, 0, 0}, 5, 0},
        {{0, inf, 0}, 5, 0},   {{1, 0, 0}, 1e8f, 2 + 256}, {{1, 0, 0}, 2147483648.0f, 2 + 256},
        {{0, -1, 0}, 100, 2 + 256}, // walkable ground 99 back from the end is past the search
    };
    for (const auto& c : cases) {
        NavLog().clear();
        object->mLocomotionData->mJumpState = 0; // each from the standing start
        object->mLocomotionData->mGoalFlags = 0x1;
        EXPECT_FALSE(cLocomotionData::JumpInDirection(object, c.direction, c.distance, 1, {1, 0, 0}, 0, 0, 0, false))
            << c.distance;
        EXPECT_EQ(NavLog().size(), c.queries) << c.distance; // the halt, the ray, then the points
        EXPECT_EQ(object->mLocomotionData->mGoalFlags, c.queries == 0 ? 0x1u : 0u) << c.distance;
    }
    // A slide to a point of no finite position is refused the same way.
    NavLog().clear();
    EXPECT_FALSE(cLocomotionData::SlideToPoint(object, {nan, 0, 0}, 1));
    EXPECT_FALSE(cLocomotionData::SlideToPoint(object, {3e38f, 3e38f, 0}, 1));
    EXPECT_TRUE(NavLog().empty());
    object->mLocomotionData->mJumpState = 0;
    EXPECT_FALSE(cLocomotionData::SlideToPoint(object, {1e8f, 0, 0}, 1));
    EXPECT_EQ(NavLog().size(), 2u + 256u);
}

TEST_F(Locomotion, PartialGoalSentByDistanceOrThe100MsBit)
{
    cGameObject* object = Mover(0, 0, 1.0f);
    cLocomotionData* d = object->mLocomotionData;
    const OV::FieldDescriptor* field = OV::gcLocomotionDataType.FindField(
        OV::gcLocomotionDataType.mFields[5].mNameId); // mPartialGoalPosition, class 4
    ASSERT_NE(field, nullptr);
    struct Case
    {
        float mMoved;
        bool mPeriodDue;
        bool mSent;
    };
    const Case cases[] = {{0.5f, true, true}, {0.5f, false, false}, {1.5f, false, true}, {0.0f, true, false}};
    for (const Case& c : cases)
    {
        d->mLastSentPartialGoal = {0, 0, 0};
        d->mPartialGoalPosition = {c.mMoved, 0, 0};
        if (c.mPeriodDue)
            mSim->ResetTickPeriods(); // 0x1F9: bit 4 set
        else
            mSim->UpdateTickPeriods(); // a 0 ms frame: 0x9
        EXPECT_EQ(cLocomotionData::PartialGoalChanged(d, *field, &d->mPartialGoalPosition), c.mSent)
            << c.mMoved << " " << c.mPeriodDue;
    }
}

TEST_F(Locomotion, AClientSendsNoMoveEvent)
{
    SimTest::cRecordingAbilityEvents events;
    mSim->SetAbilityEvents(&events);
    cGameObject* object = Mover(0, 0, 1.0f);
    cLocomotionData::MoveToPoint(object, {1, 0, 0});
    EXPECT_TRUE(events.mLog.empty());
    mSim->SetAbilityEvents(nullptr);
}

TEST_F(Locomotion, IsWithinRange)
{
    cGameObject* a = Mover(0, 0, 1.0f);
    cGameObject* b = Mover(4, 0, 1.0f);
    EXPECT_TRUE(cLocomotionData::IsWithinRange(a, b, 2.5f));
    EXPECT_FALSE(cLocomotionData::IsWithinRange(a, b, 2.0f));
}

} // namespace
