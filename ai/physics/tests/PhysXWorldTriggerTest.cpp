/*
 * Checks how a trigger shape turns overlaps with actors into enter, exit and stay calls. Tests put
 * kinematic spheres in the world's scene, create triggers whose entries are the three recording
 * functions, and compare the shared list gCalls with the expected text. Calls can come from two
 * places, CreateTriggerShape itself and a later Update, so the list is often cleared between steps
 * to show which of them made a call.
 */
#include "ai/physics/IPhysicsWorld.h"
#include "ai/physics/PhysXWorld.h"
#include "compat/physx/PhysicsSDK.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace OV;

namespace {

// Stand-ins for game objects: only their addresses are used.
int gObjectA = 0, gObjectB = 0;
cGameObject* const kA = reinterpret_cast<cGameObject*>(&gObjectA);
cGameObject* const kB = reinterpret_cast<cGameObject*>(&gObjectB);

// Global because the entries are plain functions that receive only the user value and the object.
// SetUp empties it, as it would otherwise carry calls from one test to the next.
std::vector<std::string> gCalls;

// An object that is neither A nor B, null included, gives "?", so an unexpected call shows up as a
// text mismatch.
std::string Name(cGameObject* object) { return object == kA ? "A" : object == kB ? "B" : "?"; }
void OnEnter(uint32_t value, cGameObject* object) { gCalls.push_back("enter " + std::to_string(value) + " " + Name(object)); }
void OnExit(uint32_t value, cGameObject* object) { gCalls.push_back("exit " + std::to_string(value) + " " + Name(object)); }
void OnStay(uint32_t value, cGameObject* object) { gCalls.push_back("stay " + std::to_string(value) + " " + Name(object)); }
// The contact flags pick among these: 1 for enter, 2 for exit, 4 for stay. Descriptors hold the
// address of this object, so it has static lifetime.
const cTriggerContactEntries kEntries{OnEnter, OnExit, OnStay};

class PhysXWorldTriggerTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        gCalls.clear();
        mWorld.Init(false);
        ASSERT_NE(mWorld.GetScene(), nullptr);
    }
    // A creature's actor: a kinematic sphere of radius 0.5 that stays where it is put.
    compat::physx::Actor* AddObject(compat::physx::Vec3 at, cGameObject* object, uint16_t group = 3)
    {
        compat::physx::ActorDesc desc;
        compat::physx::ShapeDesc shape;
        shape.type = compat::physx::ShapeType::Sphere;
        shape.radius = 0.5f;
        desc.shapes.push_back(shape);
        desc.hasBody = true;
        desc.bodyFlags = compat::physx::kBodyDefaults | compat::physx::kBodyKinematic;
        desc.position = at;
        desc.group = group;
        // The scene knows the game object only through this value. A null object is stored as 0,
        // which must produce no calls.
        desc.userData = reinterpret_cast<uintptr_t>(object);
        return mWorld.GetScene()->CreateActor(desc);
    }
    // Starts from a zeroed descriptor and puts the shape at (x, 0, 1) with the identity rotation,
    // whose w comes last. The three extents are equal, so a sphere gets radius 2 whichever of them
    // it reads.
    static cTriggerShapeDesc Shape(int32_t kind, float x, uint32_t flags, uint32_t value)
    {
        cTriggerShapeDesc desc{};
        desc.mCentre[0] = x;
        desc.mCentre[2] = 1.0f;
        desc.mOrientation[3] = 1.0f;
        desc.mShape = kind;
        desc.mExtents[0] = 2.0f;
        desc.mExtents[1] = 2.0f;
        desc.mExtents[2] = 2.0f;
        desc.mContactFlags = flags;
        desc.mUserValue = value;
        desc.mKinematic = true;
        desc.mEntries = &kEntries;
        return desc;
    }
    // The tests count on one such update being enough to carry out pending moves and deliver the
    // reports.
    void Tick()
    {
        mWorld.Update(0.04f);
    }

    cPhysXWorld mWorld;
};

TEST_F(PhysXWorldTriggerTest, NewSphereAnnouncesWhatItStartsOverOnceThenReports)
{
    compat::physx::Actor* a = AddObject({0, 0, 1}, kA);
    // B is 10 away from the trigger's centre, far beyond the 2 + 0.5 at which the two spheres
    // touch, so it must stay out of every list below.
    AddObject({10, 0, 1}, kB);
    const uint32_t handle = mWorld.CreateTriggerShape(Shape(cTriggerShapeDesc::kSphere, 0, 1 | 2 | 4, 7));
    EXPECT_NE(handle, 0u);
    EXPECT_EQ(gCalls, (std::vector<std::string>{"enter 7 A"}));
    gCalls.clear();
    Tick();
    // The enter was already given at creation, so the first report must be a stay and not a second
    // enter.
    EXPECT_EQ(gCalls, (std::vector<std::string>{"stay 7 A"}));
    gCalls.clear();
    // A kinematic actor reaches its new pose when the scene steps, so the exit is looked for after
    // the Tick.
    a->MoveGlobalPose({20, 0, 1}, {});
    Tick();
    EXPECT_EQ(gCalls, (std::vector<std::string>{"exit 7 A"}));
    gCalls.clear();
    mWorld.RemoveTriggerShape(handle);
    a->MoveGlobalPose({0, 0, 1}, {});
    Tick();
    EXPECT_TRUE(gCalls.empty());
}

TEST_F(PhysXWorldTriggerTest, ContactFlagsChooseEntriesAndActorsWithoutObjectsAreIgnored)
{
    AddObject({0, 0, 1}, nullptr); // level-like actor of no game object
    mWorld.CreateTriggerShape(Shape(cTriggerShapeDesc::kBox, 0, 2, 3)); // exit only
    compat::physx::Actor* b = AddObject({10, 0, 1}, kB);
    b->MoveGlobalPose({0.5f, 0, 1}, {});
    // The first tick brings B inside, the second finds it still there and the third sees it leave.
    // With flags of 2 the enter and the stay are dropped, so one exit is all that the three ticks
    // record.
    Tick();
    Tick();
    b->MoveGlobalPose({10, 0, 1}, {});
    Tick();
    EXPECT_EQ(gCalls, (std::vector<std::string>{"exit 3 B"}));
}

TEST_F(PhysXWorldTriggerTest, TheFirstPassAnnouncesCombatantsOnly)
{
    AddObject({0, 0, 1}, kA, 1); // an ordinary object: learnt of from the report
    AddObject({0, 1, 1}, kB);    // a combatant
    mWorld.CreateTriggerShape(Shape(cTriggerShapeDesc::kSphere, 0, 1, 5));
    // Both spheres overlap the trigger from the start, at distances 0 and 1, so it is the group (1
    // for A, 3 for B) that decides who is announced at creation.
    EXPECT_EQ(gCalls, (std::vector<std::string>{"enter 5 B"}));
    gCalls.clear();
    Tick();
    EXPECT_EQ(gCalls, (std::vector<std::string>{"enter 5 A"}));
}

TEST_F(PhysXWorldTriggerTest, TheShapeIsGrownByHalfTheSkinWidth)
{
    // A sphere of radius 2 + 0.0125 meets a ball of radius 0.5 whose centre is 2.505 away
    // (2 + 0.5 would not reach it).
    mWorld.CreateTriggerShape(Shape(cTriggerShapeDesc::kSphere, 0, 1, 6));
    // Created well outside and then moved in, so the contact arises during a step. The distance
    // 2.505 lies between 2.5 and 2.5125, so the grown radius alone can account for the enter.
    AddObject({0, 12, 1}, kA)->MoveGlobalPose({0, 2.505f, 1}, {});
    Tick();
    EXPECT_EQ(gCalls, (std::vector<std::string>{"enter 6 A"}));
}

TEST_F(PhysXWorldTriggerTest, StaticTriggersStayAndFlagsOfZeroMakeNone)
{
    // Counts are compared with this starting value, so the test does not depend on what Init put
    // in the scene.
    const size_t actors = mWorld.GetScene()->ActorCount();
    EXPECT_EQ(mWorld.CreateTriggerShape(Shape(cTriggerShapeDesc::kSphere, 0, 0, 4)), 0u);
    EXPECT_EQ(mWorld.GetScene()->ActorCount(), actors) << "no actor for flags 0";

    cTriggerShapeDesc still = Shape(cTriggerShapeDesc::kSphere, 0, 1 | 2, 8);
    still.mKinematic = false;
    const uint32_t handle = mWorld.CreateTriggerShape(still);
    ASSERT_NE(handle, 0u);
    ASSERT_EQ(mWorld.GetScene()->ActorCount(), actors + 1);
    // It reports as a kinematic one does, and a move leaves it where it is (a kinematic one
    // would have gone to x = 30 and seen nothing).
    compat::physx::Actor* a = AddObject({10, 0, 1}, kA);
    const float away[3] = {30, 0, 1};
    const float identity[4] = {0, 0, 0, 1};
    mWorld.MoveTriggerShape(handle, away, identity);
    // At x = 0.5 A is inside a trigger still centred on 0 and nowhere near x = 30, so an enter
    // proves that the trigger did not move.
    a->MoveGlobalPose({0.5f, 0, 1}, {});
    Tick();
    EXPECT_EQ(gCalls, (std::vector<std::string>{"enter 8 A"}));
    gCalls.clear();
    cTriggerShapeDesc moving = Shape(cTriggerShapeDesc::kSphere, 0, 1 | 2, 9);
    const uint32_t follower = mWorld.CreateTriggerShape(moving);
    // Drops the enter that the new trigger gave for A at creation. The static trigger also still
    // holds A, but its flags lack 4, so it adds no stay to the list checked below.
    gCalls.clear();
    mWorld.MoveTriggerShape(follower, away, identity);
    Tick();
    EXPECT_EQ(gCalls, (std::vector<std::string>{"exit 9 A"})) << "the kinematic one left A behind";
}

TEST_F(PhysXWorldTriggerTest, CapsulesGetNoFirstPassAndLearnOfObjectsFromTheReport)
{
    AddObject({5, 0, 1}, kA);
    // A sits at the capsule's centre and is in group 3, which a sphere announces at creation; the
    // empty list is therefore due to the kind of shape.
    mWorld.CreateTriggerShape(Shape(cTriggerShapeDesc::kCapsule, 5, 1, 9));
    EXPECT_TRUE(gCalls.empty());
    Tick();
    EXPECT_EQ(gCalls, (std::vector<std::string>{"enter 9 A"}));
}

} // namespace
