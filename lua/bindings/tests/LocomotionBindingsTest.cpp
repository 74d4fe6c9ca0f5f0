#include "lua/bindings/LocomotionBindings.h"
#include "lua/bindings/AgentControl.h"
#include "lua/bindings/tests/BindingFixture.h"

#include "ai/behavior/AbilityDataContainer.h"
#include "ai/messages/SimulatorMessages.h"
#include "data/descriptors/TypeRegistry.h"
#include "data/descriptors/level/LocomotionData.h"
#include "src/Message.h"

#include <cmath>

namespace {

// Adds the locomotion namespace to the shared binding fixture, with helpers for objects that can
// move and for threads that give them orders.
class Locomotion : public BindingTest::Fixture
{
protected:
    // The test framework calls this once before the suite's first test, so the descriptors are
    // ready before any object is created.
    static void SetUpTestSuite() { OV::InitTypeDescriptors(); }
    // The base set-up comes first because the namespace and the two globals go into its Lua state.
    // An empty log later means that a thread has not yet reached the line that writes it.
    void SetUp() override
    {
        Fixture::SetUp();
        uint32_t count = 0;
        const cLuaNamespaceEntry* entries = LocomotionEntries(&count);
        Enter(kLocomotionNamespace, entries, count);
        ASSERT_TRUE(Run("nTest = {}\nlog = ''\n"));
    }
    // The lent container is a member of this fixture and not the object's own, so the pointer is
    // taken back before the base tear-down runs.
    void TearDown() override
    {
        for (cGameObject* object : mLent)
            if (mOwner->FindObject(object->mHandle) == object)
                object->mAbilityDataContainer = nullptr;
        Fixture::TearDown();
    }
    // EXPECT is used here and in Start because the framework's ASSERT macros return without a
    // value, which a function with a result cannot do.
    cGameObject* Walker(const char* name, float x, float y, float z, float footprint)
    {
        cGameObject* object = Create(name, x, y, z, footprint);
        EXPECT_NE(cLocomotionData::AddToObject(object), nullptr);
        return object;
    }
    // A thread running nTest[function] on the next tick.
    cLuaThread* Start(const char* function, uint32_t controlMode = 0, uint32_t context = 0)
    {
        // The thread is only scheduled here, so its effects show after the next Tick. The default
        // mode and context of 0 give a level thread; an ability thread passes
        // kAbilityThreadControlMode and the handle of its ability instance.
        cLuaThread* thread = mLua.CreateThread(false);
        EXPECT_NE(thread, nullptr);
        thread->mControlMode = controlMode;
        EXPECT_TRUE(thread->StartFunction("nTest", function, context, nullptr, 0));
        mLua.ScheduleThread(thread->GetHandle());
        return thread;
    }
    // There is one container per fixture, so a second call changes the holder for every object it
    // was lent to before.
    void LendContainer(cGameObject* object, uint32_t holder)
    {
        mContainer.mAIAbilityHolder = holder;
        object->mAbilityDataContainer = &mContainer;
        mLent.push_back(object);
    }
    // An event without a message is passed over; the comparison adds 1 for a match and 0
    // otherwise.
    size_t Sent(uint32_t id) const
    {
        size_t n = 0;
        for (const auto& e : mSim->GetOutgoingEvents())
            n += e.mMessage && e.mMessage->GetMessageId() == id;
        return n;
    }

    cAbilityDataContainer mContainer;
    std::vector<cGameObject*> mLent;
};

TEST_F(Locomotion, AMoveToAnObjectStopsWithTheGapClosedToTheExtraDistance)
{
    cGameObject* a = Walker("a", 0, 0, 0, 1.0f);
    Create("b", 10, 0, 0, 2.0f);
    EXPECT_EQ(Eval("nLocomotion.MoveToObject(a, b)"), "true");
    // A reference to the live data, so the checks below see what the latest command wrote.
    const cLocomotionData& d = *a->mLocomotionData;
    EXPECT_EQ(d.mGoalFlags, cLocomotionData::kGoalMove);
    // Both footprints and 2^-16: 3.0000152587890625.
    EXPECT_EQ(d.mAllowedStopDistance, 3.0000152587890625f);
    // The extra distance takes the place of the 2^-16 default: 1 + 2 + 0.5 = 3.5. These sums are
    // exact in a float, so plain equality works. The last argument adds the instant acceleration
    // flag.
    EXPECT_EQ(Eval("nLocomotion.MoveToObject(a, b, 0.5, true)"), "true");
    EXPECT_EQ(d.mAllowedStopDistance, 3.5f);
    EXPECT_EQ(d.mGoalFlags, cLocomotionData::kGoalMove | kGoalInstantAcceleration);
    // For the same pair the pet distance is 2 + 2^-16, which is 1 less than the plain move's 3 +
    // 2^-16.
    EXPECT_EQ(Eval("nLocomotion.FollowAsPet(a, b)"), "true");
    EXPECT_EQ(d.mAllowedStopDistance, 2.0000152587890625f);
}

TEST_F(Locomotion, AnExactMoveNeedsItsPointButAnswersTheVerdictRegardless)
{
    cGameObject* a = Walker("a", 0, 0, 0, 0.5f);
    // Cleared first, so that a 0 after the next call proves that no move was ordered. That call
    // leaves out z and still answers true.
    a->mLocomotionData->mGoalFlags = 0;
    EXPECT_EQ(Eval("nLocomotion.MoveToPointExact(a, 4, 5)"), "true");
    EXPECT_EQ(a->mLocomotionData->mGoalFlags, 0u);
    EXPECT_EQ(Eval("nLocomotion.MoveToPointExact(a, 4, 5, 0, true)"), "true");
    EXPECT_EQ(a->mLocomotionData->mGoalFlags, cLocomotionData::kGoalMove | kGoalInstantAcceleration);
    EXPECT_FLOAT_EQ(a->mLocomotionData->mGoalPosition.y, 5.0f);
    // The stop distance is the circle's radius plus the walker's own footprint: 2 + 0.5 = 2.5.
    EXPECT_EQ(Eval("nLocomotion.MoveToCircleEdge(a, 4, 5, 0, 2)"), "true");
    EXPECT_FLOAT_EQ(a->mLocomotionData->mAllowedStopDistance, 2.5f);
}

// Two kinds of answer are told apart. The guarded commands return the value false, while the
// others return no value whatever, which select('#') shows as a count of 0; a returned nil would
// count as 1.
TEST_F(Locomotion, GuardedCommandsAnswerFalseForAMissingObject)
{
    for (const char* call : {"JumpInDirection(nil, 1, 0, 0, 5, 1, 1, 0, 0, 1, 2, 3)", "MoveToPointExact(nil, 1, 2, 3)",
                             "MoveToCircleEdge(nil, 1, 2, 3, 4)", "MoveToPointWithinRange(nil, 1, 2, 3, 4)",
                             "MoveToObject(nil, nil)", "FollowAsPet(nil, nil)", "ApplyExternalVelocity(nil, 1, 2, 3)",
                             "ClearExternalVelocity(nil)", "Stop(nil)"})
        EXPECT_EQ(Eval(std::string("nLocomotion.") + call), "false") << call;
    // The unguarded ones do nothing, without an error.
    for (const char* call : {"TeleportAndFace(nil, 1, 2, 3, 1, 0, 0)", "TeleportObject(nil, 1, 2, 3, true)",
                             "TurnToFace(nil, 1, 2, 3, true)", "TurnToFaceTargetObject(nil, nil)",
                             "SlideToPoint(nil, 1, 2, 3, 4)", "ClearTargetObject(nil)",
                             "FaceObjectDuringMove(nil, nil)", "MoveToPointWhileFacingTarget(nil, 1, 2, 3, nil)"})
        EXPECT_EQ(Eval(std::string("select('#', nLocomotion.") + call + ")"), "0") << call;
    // The two distance queries answer the number 0 for a missing object, so a script can go on
    // calculating with the result.
    EXPECT_EQ(Eval("nLocomotion.DistanceToObstacle(nil, 1, 0, 0), nLocomotion.WalkingDistance(nil, 1, 0, 0)"), "0,0");
}

// Orders from an ability thread count only when its context is the holder in the object's
// container. Holder 0x55 refuses context 0x66, and the refused calls neither change the goal flags
// nor name an acting controller.
TEST_F(Locomotion, AnAbilityThreadWithoutTheAgentMovesNothing)
{
    cGameObject* a = Walker("a", 0, 0, 0, 0.5f);
    Create("b", 10, 0, 0, 0.5f);
    LendContainer(a, 0x55);
    // A known starting value: an order that slipped through would replace kGoalHold.
    a->mLocomotionData->mGoalFlags = cLocomotionData::kGoalHold;
    // The four verdicts are joined without a separator, so four refusals read as one run of
    // "false".
    ASSERT_TRUE(Run("function nTest.Orders()\n"
                    "  log = tostring(nLocomotion.MoveToPointExact(a, 1, 2, 3)) .. tostring(nLocomotion.Stop(a))\n"
                    "    .. tostring(nLocomotion.MoveToObject(a, b)) .. tostring(nLocomotion.ApplyExternalVelocity(a, 1, 0, 0))\n"
                    "end\n"));
    Start("Orders", kAbilityThreadControlMode, 0x66);
    Tick(33);
    EXPECT_EQ(Eval("log"), "falsefalsefalsefalse");
    EXPECT_EQ(a->mLocomotionData->mGoalFlags, cLocomotionData::kGoalHold);
    EXPECT_EQ(mContainer.mAIActingController, 0u);

    // The holding instance takes control; a level thread always has it.
    Start("Orders", kAbilityThreadControlMode, 0x55);
    Tick(33);
    EXPECT_EQ(Eval("log"), "truetruetruetrue");
    EXPECT_EQ(mContainer.mAIActingController, 0x55u);
    Start("Orders");
    Tick(33);
    EXPECT_EQ(Eval("log"), "truetruetruetrue");
}

// Called from a thread, the function places its move order at once and then suspends the thread
// until the object is near enough.
TEST_F(Locomotion, AMoveWithinRangeWaitsUntilTheObjectIsInRange)
{
    cGameObject* a = Walker("a", 0, 0, 0, 0.0f);
    ASSERT_TRUE(Run("function nTest.Walk()\n"
                    "  local r = nLocomotion.MoveToPointWithinRange(a, 10, 0, 0, 1)\n"
                    "  log = 'arrived ' .. tostring(r)\n"
                    "end\n"));
    Start("Walk");
    Tick(33);
    EXPECT_EQ(Eval("log"), "");
    // The order is already in place while the script still waits: range 1 plus a footprint of 0
    // gives 1.
    EXPECT_FLOAT_EQ(a->mLocomotionData->mAllowedStopDistance, 1.0f);
    // At x 8.5 the point at 10 is 1.5 away, outside the range of 1, so the thread stays suspended.
    // At 9.5 the gap is 0.5 and the next tick resumes it.
    a->mPosition = {8.5f, 0.0f, 0.0f};
    Tick(33);
    EXPECT_EQ(Eval("log"), "");
    a->mPosition = {9.5f, 0.0f, 0.0f};
    Tick(33);
    // The resumed call hands the script no value, hence nil in place of a verdict.
    EXPECT_EQ(Eval("log"), "arrived nil");
    // From the main state there is nothing to wait in: the verdict at once.
    EXPECT_EQ(Eval("nLocomotion.MoveToPointWithinRange(a, 10, 0, 0, 1)"), "true");
}

// The spot lies at the sum of both footprints from the target, 1 + 1 = 2, and has to pass both the
// physics box test and the navigation test.
TEST_F(Locomotion, AMeleeSpotTriesTheFrontThenEightTurnsInOrder)
{
    OV::cAsset* noun = nullptr;
    NewNoun("Fighter.Noun", &noun);
    cGameObject* a = CreateWithNoun("a", noun, 0, -5, 0); // faces +y, toward the target
    // The footprint is entered by hand, since this way of creating the object is given none.
    mOwner->mFootprints[a->mHandle] = 1.0f;
    Create("t", 0, 0, 0, 1.0f);
    // Distance 2 from the target's centre on the attacker's side, 0.1 above the ground.
    EXPECT_EQ(Eval("(nLocomotion.FindGoodMeleePosition(a, t))"), "true");
    // Element 0 is the verdict and elements 1 to 3 are x, y and z.
    const std::vector<double> front = Numbers("nLocomotion.FindGoodMeleePosition(a, t)");
    ASSERT_EQ(front.size(), 4u);
    EXPECT_NEAR(front[1], 0.0, 1e-6);
    EXPECT_NEAR(front[2], -2.0, 1e-6);
    EXPECT_NEAR(front[3], 0.1, 1e-6);

    // The front and the turn by 0 blocked: the turn by 45 degrees counter-clockwise.
    mPhysics.mBoxes.clear();
    // The first two box tests report a hit and the third passes, so three boxes are recorded. The
    // turn by 0 repeats the front, which is why box 1 is again at (0, -2). Turning that by 45
    // degrees gives about (1.414, -1.414).
    mPhysics.mBlockedBoxes = 2;
    const std::vector<double> turned = Numbers("nLocomotion.FindGoodMeleePosition(a, t)");
    ASSERT_EQ(turned.size(), 4u);
    EXPECT_NEAR(turned[1], 2.0 * std::sqrt(0.5), 1e-5);
    EXPECT_NEAR(turned[2], -2.0 * std::sqrt(0.5), 1e-5);
    ASSERT_EQ(mPhysics.mBoxes.size(), 3u);
    EXPECT_NEAR(mPhysics.mBoxes[1][0], 0.0, 1e-6);
    EXPECT_NEAR(mPhysics.mBoxes[1][1], -2.0, 1e-6);

    // Nothing free: nine candidates, then false and zeros.
    mPhysics.mBoxes.clear();
    // More than the search can use up: the front and eight turns make nine tests.
    mPhysics.mBlockedBoxes = 100;
    EXPECT_EQ(Eval("nLocomotion.FindGoodMeleePosition(a, t)"), "false,0,0,0");
    EXPECT_EQ(mPhysics.mBoxes.size(), 9u);
    mPhysics.mBlockedBoxes = 0;
    // The boxes are free again, so this failure comes from navigation alone.
    mNeighbours.mNavigation.mUnreachable = true;
    EXPECT_EQ(Eval("nLocomotion.FindGoodMeleePosition(a, t)"), "false,0,0,0");
}

// Inside the walkable radius of 50 a point is accepted and its height becomes the mesh's 0. Beyond
// it the closest position functions raise a Lua error, while IsPositionReachable and
// FindBallRollPosition answer false.
TEST_F(Locomotion, ClosestPositionsFarOffTheMeshRaiseTheirErrors)
{
    Walker("a", 0, 0, 0, 0.5f);
    mNeighbours.mNavigation.mWalkableRadius = 50.0f;
    EXPECT_EQ(Eval("nLocomotion.GetClosestPosition(a, 3, 4, 5)"), "3,4,0");
    EXPECT_EQ(Eval("nLocomotion.GetClosestPosition(a, 1000, 0, 0)"), "<error>Could not get closest position!\n");
    EXPECT_EQ(Eval("nLocomotion.GetClosestPositionFromPoint(1000, 0, 0)"), "<error>Could not get closest position!\n");
    // The spawn variant has its own error text and reaches it even with nil for the object.
    EXPECT_EQ(Eval("nLocomotion.GetClosestSpawnPosition(nil, 1000, 0, 0)"),
              "<error>Could not get closest spawn position!\n");
    EXPECT_EQ(Eval("nLocomotion.IsPositionReachable(a, 3, 4, 0), nLocomotion.IsPositionReachable(a, 100, 0, 0)"),
              "true,false");
    EXPECT_EQ(Eval("nLocomotion.FindBallRollPosition(a, 100, 0, 0)"), "false,0,0,0");
    EXPECT_EQ(Eval("nLocomotion.FindBallRollPosition(a, 3, 4, 9)"), "true,3,4,0");
    EXPECT_EQ(Eval("nLocomotion.WalkingDistance(a, 3, 4, 0)"), "5");
    // The result is the navigation probe's 4, not the length 2 of the vector passed in.
    mNeighbours.mNavigation.mProbeLimit = 4.0f;
    EXPECT_EQ(Eval("nLocomotion.DistanceToObstacle(a, 0, 2, 0)"), "4");
    // The height comes from the physics world; the z of 3 in the call does not show in the result.
    mPhysics.mGroundHeight = 1.5f;
    EXPECT_EQ(Eval("nLocomotion.GetTerrainHeight(1, 2, 3)"), "1.5");
}

TEST_F(Locomotion, TeleportsPlaceTheObjectAndAreAnnounced)
{
    cGameObject* a = Walker("a", 0, 0, 0, 0.5f);
    // The step from x 0 to 5 also moves the target position to 10, as far again beyond the new
    // place.
    Eval("nLocomotion.TeleportObject(a, 5, 0, 0, true)");
    EXPECT_FLOAT_EQ(a->mPosition.x, 5.0f);
    // It faces on along its former line.
    EXPECT_FLOAT_EQ(a->mLocomotionData->mTargetPosition.x, 10.0f);
    Eval("nLocomotion.TeleportAndFace(a, 1, 1, 0, -1, 0, 0)");
    EXPECT_FLOAT_EQ(a->mPosition.y, 1.0f);
    const OV::cOVVector3 facing = cGameObject::GetFacing(a);
    EXPECT_NEAR(facing.x, -1.0f, 1e-5f);
    EXPECT_NEAR(facing.y, 0.0f, 1e-5f);
    // Straight up faces nowhere: the orientation stays.
    Eval("nLocomotion.TeleportAndFace(a, 2, 1, 0, 0, 0, 1)");
    EXPECT_NEAR(cGameObject::GetFacing(a).x, -1.0f, 1e-5f);
    // Three teleports, three messages: the one whose facing could not be used still moved the
    // object and was announced.
    EXPECT_EQ(Sent(nSimMessages::kGmsObjectTeleport), 3u);

    // Turning with the fast flag on an object without locomotion data changes nothing.
    cGameObject* still = Create("still", 0, 0, 0);
    Eval("nLocomotion.TurnToFace(still, 1, 0, 0, true)");
    EXPECT_EQ(still->mLocomotionData, nullptr);
    Eval("nLocomotion.TurnToFace(a, 9, 1, 0, true)");
    // Masked because the turn may set other goal bits too.
    EXPECT_EQ(a->mLocomotionData->mGoalFlags & kGoalInstantAcceleration, kGoalInstantAcceleration);
}

} // namespace
