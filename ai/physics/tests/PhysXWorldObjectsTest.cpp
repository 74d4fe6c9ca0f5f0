// Objects in the physics world: their records, the actor each physics type gets, the switches
// and moves, and objects falling under the scene's gravity.

#include "ai/physics/tests/PhysicsSimFixture.h"
#include "simulator/core/ComponentPool.h"
#include "simulator/core/ComponentRecords.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

using namespace OV;
using namespace compat::physx;

namespace {

// Boxes and capsules made for objects are grown by this on every side, so a half extent of 1 is
// expected as 1.0125. Spheres are not grown, which is why the sphere case below is checked against
// a plain 0.5.
constexpr float kHalfSkin = 0.0125f; // half the default skin width 0.025
// The half side of a cube whose diagonal is 1: a bounding radius of 0.5.
const float kUnitDiagonal = 0.5f / std::sqrt(3.0f);

using PhysXWorldObjectsTest = PhysicsSimFixture;

// AddPhysicsData gives an object at most one record: type none makes nothing, and a second call
// returns the first record with its type and density kept. RemoveObjectPhysics must cut both ways
// of reaching it, the object's pointer and the lookup by handle.
TEST_F(PhysXWorldObjectsTest, RecordsAreMadeOnceAndNeverForTypeNone)
{
    OV::Noun& noun = NewNoun({-1, -1, 0}, {1, 1, 2}, kPhysicsBox);
    cGameObject* object = Spawn(noun, 0, 0, 0, false);
    const Zo::ResourceKey key{7, 8, 9};
    EXPECT_EQ(mWorld.AddPhysicsData(*object, kPhysicsNone, key, 3.0f), nullptr);
    EXPECT_EQ(object->mPhysXObjectData, nullptr);

    cPhysXObjectData* first = mWorld.AddPhysicsData(*object, kPhysicsSphere, key, 3.0f);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->mObject, object);
    EXPECT_EQ(first->mMeshKey, key);
    EXPECT_EQ(first->mFlags, cPhysXObjectData::kCollisionEnabled);
    EXPECT_EQ(first->mActor, nullptr);
    EXPECT_EQ(mWorld.GetPhysicsData(first->mHandle), first);
    EXPECT_EQ(mWorld.AddPhysicsData(*object, kPhysicsBox, Zo::ResourceKey{}, 5.0f), first);
    EXPECT_EQ(first->mPhysicsType, kPhysicsSphere);
    EXPECT_EQ(first->mDensity, 3.0f);

    // Copied out first, because the record must not be read once the removal has given it up.
    const uint32_t handle = first->mHandle;
    mWorld.RemoveObjectPhysics(*object);
    EXPECT_EQ(object->mPhysXObjectData, nullptr);
    EXPECT_EQ(mWorld.GetPhysicsData(handle), nullptr);
}

// Each row makes one noun and one object at the origin, then reads back the record and the actor.
// The actors pile up in one place from row to row, which does no harm because the world is not
// stepped here.
TEST_F(PhysXWorldObjectsTest, EachPhysicsTypeGetsItsShapeAndBody)
{
    const struct
    {
        const char* name;
        int32_t type;
        OV::cOVVector3 lo, hi;
        bool fixed, locomotion;
        ShapeType shape;
        // A fixed object gets a static actor whatever its locomotion says, but the record's
        // kinematic flag still follows locomotion. So the fixed box that walks has the flag set
        // and an actor that is not kinematic, while the tall capsule has both.
        bool dynamic, kinematicRecord;
        // box: half extents; sphere: radius in x; capsule: radius, height
        float a, b, c;
        float centreZ; // of the actor, object at the origin
    } cases[] = {
        // Half extents (1, 0.5, 1) plus half the skin width; the centre is the box's.
        {"movable box", 1, {-1, -0.5f, 0}, {1, 0.5f, 2}, false, false, ShapeType::Box, true, false,
         1 + kHalfSkin, 0.5f + kHalfSkin, 1 + kHalfSkin, 1},
        {"fixed box that walks", 1, {-1, -0.5f, 0}, {1, 0.5f, 2}, true, true, ShapeType::Box, false, true,
         1 + kHalfSkin, 0.5f + kHalfSkin, 1 + kHalfSkin, 1},
        {"sphere", 2, {-kUnitDiagonal, -kUnitDiagonal, -kUnitDiagonal}, {kUnitDiagonal, kUnitDiagonal, kUnitDiagonal},
         false, false, ShapeType::Sphere, true, false, 0.5f, 0, 0, 0},
        // Footprint sqrt(0.3^2 + 0.4^2) = 0.5; r = 0.5125, height 3 - 2r = 1.975.
        {"tall capsule", 3, {-0.3f, -0.4f, 0}, {0.3f, 0.4f, 3}, false, true, ShapeType::Capsule, true, true,
         0.5f + kHalfSkin, 3 - 2 * (0.5f + kHalfSkin), 0, 1.5f},
        // Height 1 - 2r is below 0.1.
        {"short capsule", 3, {-0.3f, -0.4f, 0}, {0.3f, 0.4f, 1}, false, false, ShapeType::Capsule, true, false,
         0.5f + kHalfSkin, 0.1f, 0, 0.5f},
    };
    for (const auto& c : cases)
    {
        OV::Noun& noun = NewNoun(c.lo, c.hi, c.type);
        noun.mIsFixed = c.fixed;
        noun.mHasLocomotion = c.locomotion;
        cGameObject* object = Spawn(noun, 0, 0, 0);
        Actor* actor = DataOf(*object)->mActor;
        ASSERT_NE(actor, nullptr) << c.name;
        ASSERT_EQ(actor->GetShapes().size(), 1u) << c.name;
        const ShapeDesc& shape = actor->GetShapes()[0];
        EXPECT_EQ(shape.type, c.shape) << c.name;
        EXPECT_EQ(actor->IsDynamic(), c.dynamic) << c.name;
        // A static actor has material 0; a dynamic one has the world's dynamic material, whether
        // or not it is kinematic.
        EXPECT_EQ(shape.material, c.dynamic ? mWorld.GetDynamicMaterial() : 0) << c.name;
        EXPECT_EQ((DataOf(*object)->mFlags & cPhysXObjectData::kKinematic) != 0, c.kinematicRecord) << c.name;
        EXPECT_EQ(actor->IsKinematic(), c.dynamic && c.kinematicRecord) << c.name;
        EXPECT_EQ(actor->GetGroup(), 1) << c.name;
        EXPECT_EQ(reinterpret_cast<cGameObject*>(actor->userData), object) << c.name;
        EXPECT_NEAR(actor->GetGlobalPosition().z, c.centreZ, 1e-5f) << c.name;
        switch (c.shape)
        {
        case ShapeType::Box:
            EXPECT_NEAR(shape.halfExtents.x, c.a, 1e-5f) << c.name;
            EXPECT_NEAR(shape.halfExtents.y, c.b, 1e-5f) << c.name;
            EXPECT_NEAR(shape.halfExtents.z, c.c, 1e-5f) << c.name;
            break;
        case ShapeType::Sphere: EXPECT_NEAR(shape.radius, c.a, 1e-5f) << c.name; break;
        default:
            EXPECT_NEAR(shape.radius, c.a, 1e-5f) << c.name;
            // The short capsule would come out at 1 - 2 x 0.5125 = -0.025, a height no capsule can
            // have, so it is held at 0.1.
            EXPECT_NEAR(shape.height, c.b, 1e-5f) << c.name;
            break;
        }
    }
}

// Being self-powered overrides the noun's sphere type: the bounds become a box, 2.0125 in half
// extent along y, and the actor is kinematic although no locomotion is set on the noun.
TEST_F(PhysXWorldObjectsTest, SelfPoweredObjectsAreKinematicBoxesOfTheirOwnMaterial)
{
    OV::Noun& noun = NewNoun({-1, -2, 0}, {1, 2, 1}, kPhysicsSphere);
    noun.mIsSelfPowered = true;
    cGameObject* object = Spawn(noun, 5, 0, 0);
    Actor* actor = DataOf(*object)->mActor;
    ASSERT_NE(actor, nullptr);
    const ShapeDesc& shape = actor->GetShapes()[0];
    EXPECT_EQ(shape.type, ShapeType::Box);
    EXPECT_NEAR(shape.halfExtents.y, 2 + kHalfSkin, 1e-5f);
    EXPECT_EQ(shape.material, mWorld.GetSelfPoweredMaterial());
    EXPECT_TRUE(actor->IsKinematic());
    EXPECT_TRUE(mWorld.IsKinematic(*object));
}

// A mesh that cannot be found still leaves the object its record, only without an actor. The
// switches must then skip the actor and change the record's flags, which is where the answers
// below come from, and a move reports false because nothing was moved.
TEST_F(PhysXWorldObjectsTest, MissingMeshesGiveNoActorAndSwitchesThenDoNothing)
{
    OV::Noun& mesh = NewNoun({-1, -1, 0}, {1, 1, 1}, kPhysicsMesh);
    mesh.mPhysicsKeyKey = Zo::ResourceKey{1, 2, 3}; // in no database
    cGameObject* object = Spawn(mesh, 0, 0, 0);
    ASSERT_NE(DataOf(*object), nullptr);
    EXPECT_EQ(DataOf(*object)->mActor, nullptr);
    mWorld.SetKinematic(*object, true);
    mWorld.SetCollisionEnabled(*object, false);
    EXPECT_TRUE(mWorld.IsKinematic(*object));
    EXPECT_FALSE(mWorld.IsCollisionEnabled(*object));
    EXPECT_FALSE(mWorld.IsObjectDynamic(*object));
    const float here[3] = {1, 1, 1}, turn[4] = {0, 0, 0, 1};
    EXPECT_FALSE(mWorld.MoveObjectActors(*object, here, turn));
}

// The sphere falls 4.5 from z = 5 to its radius, which takes about 0.96 s at a gravity of 9.8, so
// two seconds of updates leave it a second to settle. The drop is then repeated in a fresh scene
// to show that the simulation is repeatable.
TEST_F(PhysXWorldObjectsTest, SphereDroppedFromFiveRestsOnTheGroundAndTheObjectFollowsInModeZero)
{
    OV::Noun& noun = NewNoun({-kUnitDiagonal, -kUnitDiagonal, -kUnitDiagonal},
                             {kUnitDiagonal, kUnitDiagonal, kUnitDiagonal}, kPhysicsSphere);
    auto drop = [&]() {
        cGameObject* object = Spawn(noun, 1, 2, 5);
        for (int tick = 0; tick * 33 < 2000; ++tick)
            mWorld.Update(0.033f);
        const Vec3 p = DataOf(*object)->mActor->GetGlobalPosition();
        EXPECT_NEAR(p.z, 0.5f, 0.05f);
        // The object follows moves of more than 1/256 (squared distance 2^-16).
        EXPECT_NEAR(object->mPosition.z, p.z, 1.0f / 256.0f) << "the object takes its actor's place";
        EXPECT_NEAR(object->mPosition.x, 1.0f, 1.0f / 256.0f);
        // Gathered before the object is destroyed, since neither it nor its actor may be read
        // afterwards.
        const std::vector<float> position{p.x, p.y, p.z, object->mPosition.z};
        mOwner->DestroyObject(object->mHandle);
        return position;
    };
    const std::vector<float> first = drop();
    // A new scene: the second run starts from the same state.
    mWorld.Shutdown();
    mWorld.Init(true);
    // Compared exactly, with no tolerance: the same drop must give the very same floats.
    EXPECT_EQ(first, drop());
}

TEST_F(PhysXWorldObjectsTest, StepsAreWholeThirtiethsAtMostThreeAndModeTwoLeavesObjectsAlone)
{
    OV::Noun& noun = NewNoun({-0.5f, -0.5f, -0.5f}, {0.5f, 0.5f, 0.5f}, kPhysicsBox);
    cGameObject* object = Spawn(noun, 0, 0, 5);
    mWorld.SetUpdateMode(2);
    mWorld.Update(0.2f);
    EXPECT_EQ(mWorld.GetScene()->LastSubSteps(), 3);
    // The 0.2 s before held six thirtieths, of which three were run. No step is due now, so the
    // surplus was dropped and not saved up, and 0.02 s alone is short of 0.0333.
    mWorld.Update(0.02f);
    EXPECT_EQ(mWorld.GetScene()->LastSubSteps(), 0);
    // The two short frames add up to 0.04 s, enough for one step: time below a whole step is
    // carried over.
    mWorld.Update(0.02f);
    EXPECT_EQ(mWorld.GetScene()->LastSubSteps(), 1);
    // Four steps have run in all, a fall of 9.8 / 900 x (1 + 2 + 3 + 4) = 0.109, while the object
    // keeps its height.
    EXPECT_LT(DataOf(*object)->mActor->GetGlobalPosition().z, 5.0f);
    EXPECT_EQ(object->mPosition.z, 5.0f);
}

// MoveKinematicActor compares positions only, so a turn on the spot is ignored, and a move that
// does count takes effect in the next step. That is why each move here is followed by one update
// of a thirtieth before the actor is read.
TEST_F(PhysXWorldObjectsTest, KinematicMovesNeedANewPositionAndSwitchingBackLetsItFall)
{
    OV::Noun& noun = NewNoun({-0.5f, -0.5f, 0}, {0.5f, 0.5f, 1}, kPhysicsBox);
    noun.mHasLocomotion = true;
    cGameObject* object = Spawn(noun, 0, 0, 3);
    Actor* actor = DataOf(*object)->mActor;
    ASSERT_TRUE(actor->IsKinematic());
    const float quarter[4] = {0, 0, std::sqrt(0.5f), std::sqrt(0.5f)};
    // The actor's present place: the noun's bounds reach from 0 to 1 above the object at z = 3, so
    // their centre is at 3.5.
    const float same[3] = {0, 0, 3.5f};
    mWorld.MoveKinematicActor(actor, same, quarter);
    mWorld.SetUpdateMode(2);
    mWorld.Update(1.0f / 30.0f);
    EXPECT_FLOAT_EQ(actor->GetGlobalOrientation().w, 1.0f) << "a new rotation alone changes nothing";
    const float there[3] = {4, 0, 3.5f};
    mWorld.MoveKinematicActor(actor, there, quarter);
    mWorld.Update(1.0f / 30.0f);
    EXPECT_NEAR(actor->GetGlobalPosition().x, 4.0f, 1e-4f);
    EXPECT_NEAR(actor->GetGlobalOrientation().w, std::sqrt(0.5f), 1e-4f);

    // Mode 2 has left the object at x = 0 while its actor went to 4, so the two places can be told
    // apart when the actor is put back.
    mWorld.SetKinematic(*object, false);
    EXPECT_FALSE(actor->IsKinematic());
    EXPECT_NEAR(actor->GetGlobalPosition().x, 0.0f, 1e-4f) << "put back at the object's bounds centre";
    for (int i = 0; i < 60; ++i)
        mWorld.Update(1.0f / 30.0f);
    EXPECT_NEAR(actor->GetGlobalPosition().z, 0.5f + kHalfSkin, 0.05f);
}

TEST_F(PhysXWorldObjectsTest, CollisionOffLetsAnObjectFallThroughTheGroundAndImpulsesPushByTheMass)
{
    OV::Noun& noun = NewNoun({-0.5f, -0.5f, -0.5f}, {0.5f, 0.5f, 0.5f}, kPhysicsSphere);
    cGameObject* ghost = Spawn(noun, 0, 0, 1);
    mWorld.SetCollisionEnabled(*ghost, false);
    EXPECT_EQ(DataOf(*ghost)->mActor->GetActorFlags() & kActorDisableCollision, kActorDisableCollision);
    mWorld.SetUpdateMode(2);
    // Thirty steps fall 9.8 / 900 x 465 = 5.06, taking the centre from 1 to about -4. With
    // collision on, the sphere would have come to rest above the ground.
    for (int i = 0; i < 30; ++i)
        mWorld.Update(1.0f / 30.0f);
    EXPECT_LT(DataOf(*ghost)->mActor->GetGlobalPosition().z, -1.0f);

    // A box of side 1 + 2 x 0.0125 at density 2.
    OV::Noun& crate = NewNoun({-0.5f, -0.5f, -0.5f}, {0.5f, 0.5f, 0.5f}, kPhysicsBox);
    cGameObject* box = Spawn(crate, 10, 0, 20);
    // The new density must change the mass at once, with no step between: 2 x 1.025^3 = 2.154.
    mWorld.SetDensity(*box, 2.0f);
    const float side = 1.0f + 2 * kHalfSkin;
    const float mass = 2.0f * side * side * side;
    EXPECT_NEAR(DataOf(*box)->mActor->GetMass(), mass, 1e-4f);
    const float impulse[3] = {mass * 3.0f, 0, 0};
    // An impulse changes the velocity by its size over the mass, so three times the mass gives a
    // speed of 3.
    mWorld.ApplyObjectImpulse(*box, impulse);
    EXPECT_NEAR(DataOf(*box)->mActor->GetLinearVelocity().x, 3.0f, 1e-4f);
}

// NoteExit is a plain function with no test instance to write to, so the exits are kept here and
// the test clears them before use.
std::vector<std::string> gExits;
void NoteExit(uint32_t value, cGameObject* object)
{
    gExits.push_back(std::to_string(value) + " " + std::to_string(object->mHandle));
}

// The world is not updated in this test, so no step could notice that an object has left a
// trigger. The exit has to come from RemoveObjectPhysics itself, once for each trigger shape the
// object is in.
TEST_F(PhysXWorldObjectsTest, ASelfPoweredObjectLeavesTheTriggerShapesItIsInWhenItsPhysicsGoes)
{
    gExits.clear();
    // The descriptors take this object's address; static storage keeps it alive for as long as a
    // trigger shape may point to it.
    static const cTriggerContactEntries entries{nullptr, NoteExit, nullptr};
    cTriggerShapeDesc desc{};
    desc.mCentre[2] = 1.0f;
    desc.mOrientation[3] = 1.0f;
    desc.mShape = cTriggerShapeDesc::kBox;
    desc.mExtents[0] = desc.mExtents[1] = desc.mExtents[2] = 2.0f;
    desc.mContactFlags = 2;
    desc.mUserValue = 42;
    desc.mEntries = &entries;
    ASSERT_NE(mWorld.CreateTriggerShape(desc), 0u);
    desc.mCentre[0] = 30.0f; // far away
    desc.mUserValue = 43;
    ASSERT_NE(mWorld.CreateTriggerShape(desc), 0u);

    OV::Noun& ordinary = NewNoun({-0.5f, -0.5f, 0}, {0.5f, 0.5f, 1}, kPhysicsBox);
    ordinary.mIsFixed = true;
    cGameObject* still = Spawn(ordinary, 0, 0, 0);
    mWorld.RemoveObjectPhysics(*still);
    EXPECT_TRUE(gExits.empty()) << "only self-powered objects are let out";

    OV::Noun& powered = NewNoun({-0.5f, -0.5f, 0}, {0.5f, 0.5f, 1}, kPhysicsBox);
    powered.mIsSelfPowered = true;
    cGameObject* mover = Spawn(powered, 0, 0, 0);
    // Counted after the mover's actor is made, so that its removal shows as exactly one fewer.
    const size_t actors = mWorld.GetScene()->ActorCount();
    mWorld.RemoveObjectPhysics(*mover);
    EXPECT_EQ(gExits, (std::vector<std::string>{"42 " + std::to_string(mover->mHandle)}));
    EXPECT_EQ(mWorld.GetScene()->ActorCount(), actors - 1);
}

// The walker is changed directly, its scale to 2 and then its position, and the next Update has to
// carry both over to the actor. The two modes differ in the box they make: half extent 0.5 x 2 = 1
// in mode 0, 1.0125 with the skin in mode 1.
TEST_F(PhysXWorldObjectsTest, ModeZeroActorsFollowTheirObjectsAndModeOnePutsThemThere)
{
    OV::Noun& noun = NewNoun({-0.5f, -0.5f, 0}, {0.5f, 0.5f, 1}, kPhysicsBox);
    noun.mHasLocomotion = true;
    cGameObject* walker = Spawn(noun, 0, 0, 0);
    Actor* actor = DataOf(*walker)->mActor;
    ASSERT_TRUE(actor->IsKinematic());

    // Mode 0: the kinematic actor takes half the object's size (no skin) and goes to its
    // bounds centre by the step.
    walker->mScale = 2.0f;
    walker->mPosition.x = 3.0f;
    mWorld.SetUpdateMode(0);
    mWorld.Update(1.0f / 30.0f);
    EXPECT_FLOAT_EQ(actor->GetShapes()[0].halfExtents.x, 1.0f);
    EXPECT_NEAR(actor->GetGlobalPosition().x, 3.0f, 1e-4f);
    EXPECT_NEAR(actor->GetGlobalPosition().z, 1.0f, 1e-4f);
    const float from[3] = {3, 0, 10}, down[3] = {0, 0, -1};
    float point[3];
    ASSERT_TRUE(mWorld.RaycastClosest(from, down, point));
    EXPECT_NEAR(point[2], 2.0f, 1e-3f) << "the resized box's top";

    // Mode 1: no step; the actor is put at the object at once, its box half the size plus skin.
    walker->mPosition.y = -4.0f;
    mWorld.SetUpdateMode(1);
    // The log still holds the step of the mode 0 update, so it is emptied to count only what mode
    // 1 calls.
    ClearCallLog();
    mWorld.Update(1.0f / 30.0f);
    EXPECT_EQ(std::count(CallLog().begin(), CallLog().end(), "Simulate"), 0);
    EXPECT_NEAR(actor->GetGlobalPosition().y, -4.0f, 1e-4f);
    EXPECT_FLOAT_EQ(actor->GetShapes()[0].halfExtents.y, 1.0f + kHalfSkin);
}

TEST_F(PhysXWorldObjectsTest, ASimulatorTickGivesAnObjectItsActorAndStepsItByTheFrameTime)
{
    OV::Noun& noun = NewNoun({-kUnitDiagonal, -kUnitDiagonal, -kUnitDiagonal},
                             {kUnitDiagonal, kUnitDiagonal, kUnitDiagonal}, kPhysicsSphere);
    mSim->LoadLevel(NewLevel(Zo::ResourceKey{}), 1); // mode 2
    mSim->BeginPlay(nullptr, 0, 0);
    cGameObject* ball = Spawn(noun, 0, 0, 5, false);
    ball->mbHasCollision = true;
    Tick(33); // the activation check of this tick makes the actor
    ASSERT_NE(DataOf(*ball), nullptr);
    Actor* actor = DataOf(*ball)->mActor;
    ASSERT_NE(actor, nullptr);
    // A tick of 33 ms is just short of a thirtieth of a second, 33.3 ms, so no sub-step has been
    // due and the height is still exactly 5.
    EXPECT_EQ(actor->GetGlobalPosition().z, 5.0f);
    Tick(100); // 0.1 s: three sub-steps of free fall
    // Semi-implicit Euler over three 1/30 s steps: z = 5 - g h^2 (1 + 2 + 3).
    const float h = 1.0f / 30.0f;
    EXPECT_NEAR(actor->GetGlobalPosition().z, 5.0f - 9.8f * h * h * 6.0f, 1e-3f);
    for (int tick = 0; tick < 60; ++tick)
        Tick(33);
    EXPECT_NEAR(actor->GetGlobalPosition().z, 0.5f, 0.05f);
}

// Records live in the pool of the simulator they were made under, and the current simulator can be
// a different one when they are freed. Removal must go by the object's own simulator; going by the
// current one would look for the handle in the wrong pool, where it could belong to another
// object's record.
TEST_F(PhysXWorldObjectsTest, AnotherSimulatorsObjectsGiveTheirRecordsBackToTheirOwnPool)
{
    OV::Noun& noun = NewNoun({-0.5f, -0.5f, 0}, {0.5f, 0.5f, 1}, kPhysicsBox);
    cGameObject* mine = Spawn(noun, 0, 0, 0);
    cPhysXObjectData* record = DataOf(*mine);
    ASSERT_NE(record, nullptr);

    // A second simulator with its own world and an object with physics.
    cPhysXWorld otherWorld;
    auto* otherOwner = new SimTest::cTestObjectManager();
    SimTest::cTestNeighbours otherNeighbours;
    otherNeighbours.mGameWorld.mObjects = otherOwner;
    cSimulatorNeighbours neighbours = otherNeighbours.Neighbours();
    neighbours.mPhysicsWorld = &otherWorld;
    cGameSimulator* other = cGameSimulator::Create(otherOwner, 1, true, neighbours);
    cGameSimulator::SetCurrent(other);
    Gameplay::cObjectCreateRequest request;
    request.mNoun = AssetOf(noun);
    cGameObject* theirs = otherOwner->CreateObject(request);
    cPhysXObjectData* theirRecord = otherWorld.AddPhysicsData(*theirs, kPhysicsBox, Zo::ResourceKey{}, 1.0f);
    cComponentPool* theirPool = cComponentPool::In(other->GetComponentStorage(), kPhysXObjectDataTypeId);
    // Kept before the removal, after which the record may no longer be read for its handle.
    const uint32_t theirHandle = theirRecord != nullptr ? theirRecord->mHandle : 0;

    // Its physics goes while this fixture's simulator is current.
    cGameSimulator::SetCurrent(mSim);
    otherWorld.RemoveObjectPhysics(*theirs);
    EXPECT_EQ(theirPool->Find(theirHandle), nullptr) << "freed in its own pool";
    EXPECT_EQ(mWorld.GetPhysicsData(record->mHandle), record);
    // Destroyed only after the checks, because theirPool lies in this simulator's component
    // storage. The fixture's own record must outlive it unchanged.
    cGameSimulator::Destroy(other);
    EXPECT_EQ(record->mObject, mine);
}

} // namespace
