/*
 * Exercises the physics layer through its public calls: creation and its refusals, stepping, ray,
 * overlap and sweep queries, body and actor switches, and the call log with its scripted failures.
 * The fixture makes one SDK and scene per test, and its helpers add actors to whatever scene
 * mScene points to. Only one SDK can exist at a time, so a test has to release its own before the
 * next can start. The call log and failure scripts are not tied to an SDK object, which is why the
 * fixture clears them separately. Expected values follow from the simple positions and sizes the
 * tests choose.
 */
#include "compat/physx/PhysXControl.h"
#include "compat/physx/PhysicsSDK.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <limits>
#include <map>

using namespace compat::physx;

namespace {

// Counts the blocks the SDK holds through its memory interface.
class CountingAllocator final : public IUserAllocator
{
public:
    void* Malloc(size_t size) override
    {
        void* block = std::malloc(size);
        // Counts Malloc calls only; a Realloc changes the live set but not this total.
        ++mTotal;
        mLive[block] = size;
        return block;
    }
    void* Realloc(void* block, size_t size) override
    {
        // The old address is dropped before the call because realloc may move the block and end
        // the old pointer's validity. The block is then listed again under its new address and
        // size. For a null block the erase does nothing, and the result counts as a new live
        // block.
        mLive.erase(block);
        void* moved = std::realloc(block, size);
        mLive[moved] = size;
        return moved;
    }
    void Free(void* block) override
    {
        if (block == nullptr)
            return;
        mLive.erase(block);
        std::free(block);
    }
    // Live and Total are read together: no live blocks at the end would also be true of an
    // allocator that was never called, and Total rules that out.
    size_t Live() const { return mLive.size(); }
    size_t Total() const { return mTotal; }

private:
    std::map<void*, size_t> mLive;
    size_t mTotal = 0;
};

// Gives each test an SDK with a counting allocator and a scene with default settings.
class PhysicsSDKTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Both are cleared before the SDK is made, since a leftover script for CreatePhysicsSDK
        // would make this very call fail. The calls below can add entries of their own, so tests
        // that compare the whole log clear it again first.
        ClearCallLog();
        ClearFailures();
        mSdk = NxCreatePhysicsSDK(kSdkVersion, &mAllocator, nullptr, SdkDesc{}, nullptr);
        ASSERT_NE(mSdk, nullptr);
        mScene = mSdk->CreateScene(SceneDesc{});
        ASSERT_NE(mScene, nullptr);
    }
    void TearDown() override
    {
        NxReleasePhysicsSDK(mSdk);
        // A script that was not used up must not hit a later test.
        ClearFailures();
    }

    // A static 40 x 40 floor whose top lies at z = 0.
    Actor* AddFloor(uint16_t group = 1)
    {
        // A centre at -0.5 plus a half height of 0.5 puts the top at 0.
        return AddBox({0, 0, -0.5f}, {20, 20, 0.5f}, false, group);
    }
    // The group is a bit number for queries: a mask of 1u << 3 finds actors of group 3.
    Actor* AddBox(Vec3 position, Vec3 halfExtents, bool dynamic, uint16_t group = 1)
    {
        ActorDesc desc;
        ShapeDesc shape;
        shape.type = ShapeType::Box;
        shape.halfExtents = halfExtents;
        desc.shapes.push_back(shape);
        desc.hasBody = dynamic;
        desc.position = position;
        desc.group = group;
        return mScene->CreateActor(desc);
    }
    Actor* AddSphere(Vec3 position, float radius)
    {
        ActorDesc desc;
        ShapeDesc shape;
        shape.type = ShapeType::Sphere;
        shape.radius = radius;
        desc.shapes.push_back(shape);
        desc.hasBody = true;
        desc.position = position;
        desc.group = 1;
        return mScene->CreateActor(desc);
    }

    CountingAllocator mAllocator;
    PhysicsSDK* mSdk = nullptr;
    Scene* mScene = nullptr;
};

TEST(PhysicsSDKCreate, RefusesWrongVersionMissingAllocatorSecondSdkAndScriptedFailure)
{
    CountingAllocator allocator;
    int error = -1;
    EXPECT_EQ(NxCreatePhysicsSDK(0x02080300, &allocator, nullptr, SdkDesc{}, &error), nullptr);
    EXPECT_EQ(error, kSdkErrorWrongVersion);
    EXPECT_EQ(NxCreatePhysicsSDK(kSdkVersion, nullptr, nullptr, SdkDesc{}, &error), nullptr);
    EXPECT_EQ(error, kSdkErrorNoAllocator);

    PhysicsSDK* sdk = NxCreatePhysicsSDK(kSdkVersion, &allocator, nullptr, SdkDesc{}, &error);
    ASSERT_NE(sdk, nullptr);
    EXPECT_EQ(error, kSdkErrorNone);
    EXPECT_EQ(sdk->GetDesc().hwPageSize, 65536u);
    // Refused because the first SDK is still alive, although the arguments are the same as those
    // that worked.
    EXPECT_EQ(NxCreatePhysicsSDK(kSdkVersion, &allocator, nullptr, SdkDesc{}, &error), nullptr);
    EXPECT_EQ(error, kSdkErrorFailed);
    // Released before the script is set, so that the next null can only come from the script.
    NxReleasePhysicsSDK(sdk);

    // The count starts at this call, not at the start of the test: the next creation fails, and
    // the one after it succeeds.
    FailNth("CreatePhysicsSDK", 1);
    EXPECT_EQ(NxCreatePhysicsSDK(kSdkVersion, &allocator, nullptr, SdkDesc{}, &error), nullptr);
    sdk = NxCreatePhysicsSDK(kSdkVersion, &allocator, nullptr, SdkDesc{}, &error);
    EXPECT_NE(sdk, nullptr);
    NxReleasePhysicsSDK(sdk);
}

TEST(PhysicsSDKCreate, BackEndMemoryGoesThroughTheAllocatorAndIsAllReturned)
{
    CountingAllocator allocator;
    PhysicsSDK* sdk = NxCreatePhysicsSDK(kSdkVersion, &allocator, nullptr, SdkDesc{}, nullptr);
    ASSERT_NE(sdk, nullptr);
    Scene* scene = sdk->CreateScene(SceneDesc{});
    ActorDesc desc;
    desc.shapes.push_back(ShapeDesc{ShapeType::Sphere, {}, 0.5f, 0.0f, {}, 0, 0});
    desc.hasBody = true;
    desc.position = {0, 0, 3};
    // A body, its shape and a step give the back end something to allocate.
    ASSERT_NE(scene->CreateActor(desc), nullptr);
    scene->Simulate(0.1f);
    EXPECT_GT(allocator.Live(), 0u);
    // Neither the scene nor the actor is released by hand, so releasing the SDK has to give back
    // their memory too.
    NxReleasePhysicsSDK(sdk);
    EXPECT_GT(allocator.Total(), 0u);
    EXPECT_EQ(allocator.Live(), 0u);
}

TEST_F(PhysicsSDKTest, SphereDroppedOnTheFloorRestsOnIt)
{
    AddFloor();
    Actor* sphere = AddSphere({0, 0, 5}, 0.5f);
    ASSERT_NE(sphere, nullptr);
    // 61 ticks of 33 ms, about 2 s. The fall of 4.5 takes just under 1 s, and the rest is for
    // settling.
    for (int tick = 0; tick * 33 < 2000; ++tick)
    {
        mScene->Simulate(0.033f);
        mScene->FlushStream();
        EXPECT_TRUE(mScene->FetchResults(true));
    }
    // At rest the centre is one radius above the floor's top.
    EXPECT_NEAR(sphere->GetGlobalPosition().z, 0.5f, 0.05f);
    EXPECT_NEAR(sphere->GetGlobalPosition().x, 0.0f, 0.01f);
}

TEST_F(PhysicsSDKTest, SubStepsAreFixedAndCapped)
{
    AddFloor();
    // 0.2 s holds six sub-steps of 1/30 s, but three is the most one call runs. The time left over
    // is dropped: if it were kept, the next call would run sub-steps as well.
    mScene->Simulate(0.2f);
    EXPECT_EQ(mScene->LastSubSteps(), 3);
    mScene->Simulate(0.02f);
    // 0.02 s is shorter than a sub-step, so it is only saved up. The next 0.02 s brings the sum to
    // 0.04 s, enough for one.
    EXPECT_EQ(mScene->LastSubSteps(), 0);
    mScene->Simulate(0.02f);
    EXPECT_EQ(mScene->LastSubSteps(), 1);
}

TEST_F(PhysicsSDKTest, TwoRunsGiveIdenticalPositions)
{
    // Builds and runs the same small world in a new scene each time.
    auto run = [this]() {
        Scene* scene = mSdk->CreateScene(SceneDesc{});
        // The helpers create actors in mScene, so the new scene takes its place for the run. The
        // second swap puts the fixture's scene back and leaves the new one in the local variable,
        // ready to be released.
        std::swap(scene, mScene);
        AddFloor();
        // The sphere falls onto the box and the box onto the floor within the 1.3 s run, so
        // contacts are part of what must repeat.
        Actor* a = AddBox({0.3f, 0, 3}, {0.5f, 0.5f, 0.5f}, true);
        Actor* b = AddSphere({0, 0.2f, 5}, 0.4f);
        for (int i = 0; i < 40; ++i)
            mScene->Simulate(0.033f);
        // Copied out before the scene, and the actors in it, are released.
        Vec3 pa = a->GetGlobalPosition(), pb = b->GetGlobalPosition();
        std::swap(scene, mScene);
        mSdk->ReleaseScene(scene);
        return std::vector<float>{pa.x, pa.y, pa.z, pb.x, pb.y, pb.z};
    };
    // Compared with no tolerance: the runs must agree to the last bit.
    EXPECT_EQ(run(), run());
}

TEST_F(PhysicsSDKTest, GravityIsTheScenesAndCanBeChanged)
{
    EXPECT_FLOAT_EQ(mScene->GetGravity().z, -9.8f);
    mScene->SetGravity({0, 0, -1});
    Actor* sphere = AddSphere({0, 0, 10}, 0.5f);
    for (int i = 0; i < 30; ++i) // 1 s
        mScene->Simulate(1.0f / 30.0f);
    // Fall under g = 1 over 1 s with 1/30 s semi-implicit Euler steps: 0.5 * (1 + 1/30).
    EXPECT_NEAR(sphere->GetGlobalPosition().z, 10.0f - 0.5f * (1.0f + 1.0f / 30.0f), 0.02f);
}

TEST_F(PhysicsSDKTest, ClosestRayHitsTheFloorTopAndHonoursGroups)
{
    Actor* floor = AddFloor(1);
    RaycastHit hit;
    ASSERT_TRUE(mScene->RaycastClosest({1, 2, 100}, {0, 0, -1}, 200, 1u << 1, hit));
    EXPECT_EQ(hit.actor, floor);
    EXPECT_NEAR(hit.point.z, 0.0f, 1e-4f);
    EXPECT_NEAR(hit.distance, 100.0f, 1e-3f);
    EXPECT_NEAR(hit.normal.z, 1.0f, 1e-4f);
    // The inverted mask holds every group except the floor's.
    EXPECT_FALSE(mScene->RaycastClosest({1, 2, 100}, {0, 0, -1}, 200, ~(1u << 1), hit));
    // A ray of length 50 from z = 100 ends at z = 50, well above the floor.
    EXPECT_FALSE(mScene->RaycastClosest({1, 2, 100}, {0, 0, -1}, 50, 1u << 1, hit));
    // A zero direction gives no hit.
    EXPECT_FALSE(mScene->RaycastClosest({1, 2, 100}, {0, 0, 0}, 200, 1u << 1, hit));
}

TEST_F(PhysicsSDKTest, AllHitsAreSortedByDistance)
{
    // Created far to near along the ray, so creation order differs from distance order.
    Actor* far = AddBox({9, 0, 0}, {0.5f, 0.5f, 0.5f}, false, 3);
    Actor* near = AddBox({3, 0, 0}, {0.5f, 0.5f, 0.5f}, false, 3);
    Actor* other = AddBox({6, 0, 0}, {0.5f, 0.5f, 0.5f}, false, 2);
    std::vector<RaycastHit> hits;
    // The group 2 box at x = 6 stands between the two but is not in the mask. Distances run to the
    // near faces: 3 - 0.5 = 2.5 and 9 - 0.5 = 8.5.
    ASSERT_EQ(mScene->RaycastAll({0, 0, 0}, {1, 0, 0}, 20, 1u << 3, hits), 2u);
    EXPECT_EQ(hits[0].actor, near);
    EXPECT_NEAR(hits[0].distance, 2.5f, 1e-3f);
    EXPECT_EQ(hits[1].actor, far);
    EXPECT_NEAR(hits[1].distance, 8.5f, 1e-3f);
    // The same vector is passed again and must be filled anew: with the old hits kept in front,
    // hits[1] would still be the far box.
    ASSERT_EQ(mScene->RaycastAll({0, 0, 0}, {1, 0, 0}, 20, (1u << 3) | (1u << 2), hits), 3u);
    EXPECT_EQ(hits[1].actor, other);
}

TEST_F(PhysicsSDKTest, OverlapWritesAtMostCapacityAndReportsTheTotal)
{
    std::vector<Actor*> boxes;
    for (int i = 0; i < 5; ++i)
        boxes.push_back(AddBox({float(i), 0, 0}, {0.25f, 0.25f, 0.25f}, false, 1));
    AddBox({50, 0, 0}, {0.25f, 0.25f, 0.25f}, false, 1); // outside
    Actor* out[4] = {nullptr, nullptr, nullptr, nullptr};
    // The query covers x from -1 to 5, so all five boxes at 0 to 4 count, but only three are
    // written. A caller can tell from a result above the capacity that the list was cut. The
    // fourth slot must stay null, since a write there would run past the capacity given.
    EXPECT_EQ(mScene->OverlapBox({2, 0, 0}, {3, 1, 1}, Quat{}, 1u << 1, out, 3), 5u);
    EXPECT_EQ(out[0], boxes[0]);
    EXPECT_EQ(out[1], boxes[1]);
    EXPECT_EQ(out[2], boxes[2]);
    EXPECT_EQ(out[3], nullptr);
    EXPECT_EQ(mScene->OverlapBox({2, 0, 0}, {3, 1, 1}, Quat{}, 1u << 2, out, 3), 0u);
    // The sphere reaches x = 0.5 and the second box starts at 0.75, so only the first is met.
    EXPECT_EQ(mScene->OverlapSphere({0, 0, 0}, 0.5f, 1u << 1, out, 4), 1u);
    EXPECT_EQ(out[0], boxes[0]);
}

TEST_F(PhysicsSDKTest, OrientedOverlapBoxTurnsWithItsRotation)
{
    Actor* box = AddBox({0, 3, 0}, {0.25f, 0.25f, 0.25f}, false, 1);
    Actor* out[1] = {nullptr};
    // A long thin box along x misses a box on the y axis until turned 90 degrees about z.
    EXPECT_EQ(mScene->OverlapBox({0, 0, 0}, {4, 0.1f, 0.1f}, Quat{}, ~0u, out, 1), 0u);
    // Sine and cosine of 45 degrees, half of the 90 degree turn. The long side then lies along y
    // from -4 to 4 and reaches the box at y = 3.
    const float s = 0.70710678f;
    EXPECT_EQ(mScene->OverlapBox({0, 0, 0}, {4, 0.1f, 0.1f}, Quat{0, 0, s, s}, ~0u, out, 1), 1u);
    EXPECT_EQ(out[0], box);
}

TEST_F(PhysicsSDKTest, KinematicActorsFollowTheirMoves)
{
    ActorDesc desc;
    desc.shapes.push_back(ShapeDesc{ShapeType::Capsule, {}, 0.5f, 1.0f, {}, 0, 0});
    desc.hasBody = true;
    // The kinematic bit is added to the defaults, not put in their place: 2304 | 128 = 2432.
    desc.bodyFlags = kBodyDefaults | kBodyKinematic;
    desc.position = {0, 0, 1};
    Actor* actor = mScene->CreateActor(desc);
    ASSERT_NE(actor, nullptr);
    EXPECT_TRUE(actor->IsKinematic());
    mScene->Simulate(0.1f);
    EXPECT_FLOAT_EQ(actor->GetGlobalPosition().z, 1.0f); // no gravity on a kinematic body
    actor->MoveGlobalPose({4, 0, 1}, Quat{});
    // 0.05 s holds a single sub-step, and that one has to carry the body the whole way to the
    // target.
    mScene->Simulate(0.05f);
    ASSERT_EQ(mScene->LastSubSteps(), 1);
    EXPECT_NEAR(actor->GetGlobalPosition().x, 4.0f, 1e-4f);
    // The capsule stands along +z: a ray from above meets its top cap at 1 + 0.5 + 0.5.
    RaycastHit hit;
    ASSERT_TRUE(mScene->RaycastClosest({4, 0, 10}, {0, 0, -1}, 20, ~0u, hit));
    EXPECT_NEAR(hit.point.z, 2.0f, 1e-3f);
}

TEST_F(PhysicsSDKTest, CallsAreLoggedAndScriptedFailuresHit)
{
    ClearCallLog();
    FailNth("CreateActor", 2);
    EXPECT_NE(AddFloor(), nullptr);
    EXPECT_EQ(AddFloor(), nullptr);
    EXPECT_EQ(mSdk->CreateScene(SceneDesc{}) != nullptr, true);
    mSdk->ConnectRemoteDebugger("localhost", 5425, 0xffffffffu);
    EXPECT_TRUE(mSdk->IsRemoteDebuggerConnected());
    // The failed second CreateActor is logged like the first, and asking whether the debugger is
    // connected adds no entry. The last number is 0xffffffff in decimal.
    const std::vector<std::string> expected = {"CreateActor", "CreateActor", "CreateScene",
                                               "ConnectRemoteDebugger localhost:5425 4294967295"};
    EXPECT_EQ(CallLog(), expected);
    EXPECT_FLOAT_EQ(mSdk->GetParameter(kParamSkinWidth), 0.025f);
}

TEST_F(PhysicsSDKTest, CallLogOfALongRunStaysBoundedAndKeepsTheNewestCalls)
{
    // Ten minutes of 30 ticks a second, each a step and its results.
    ClearCallLog();
    // Makes 36000 calls.
    for (int tick = 0; tick < 18000; ++tick) {
        mScene->Simulate(1.0f / 30.0f);
        mScene->FetchResults(true);
    }
    ASSERT_NE(AddFloor(), nullptr);
    const std::vector<std::string>& log = CallLog();
    EXPECT_LE(log.size(), kCallLogLimit);
    // Old entries may be dropped in bulk, but at least half the limit has to remain.
    EXPECT_GE(log.size(), kCallLogLimit / 2);
    // Stops the test before the subtractions below could wrap on a shorter log.
    ASSERT_GE(log.size(), 3u);
    EXPECT_EQ(log.back(), "CreateActor");
    EXPECT_EQ(log[log.size() - 2], "FetchResults");
    EXPECT_EQ(log[log.size() - 3], "Simulate");
}

} // namespace

namespace {

TEST_F(PhysicsSDKTest, SweepsGiveTheFirstOrEveryHitNearestFirst)
{
    // Unit cubes (half 0.5) at x = 3, 6 and 9; a 0.25-half box swept 20 along +x from x = 0.
    Actor* near = AddBox({3, 0, 0}, {0.5f, 0.5f, 0.5f}, false, 1);
    Actor* far = AddBox({9, 0, 0}, {0.5f, 0.5f, 0.5f}, false, 1);
    Actor* middle = AddBox({6, 0, 0}, {0.5f, 0.5f, 0.5f}, false, 2);
    RaycastHit hits[3];
    ClearCallLog();
    // These flags ask for the first hit alone, so the result is 1 although three cubes lie in the
    // path and there is room for three.
    ASSERT_EQ(mScene->SweepBox({0, 0, 0}, {0.25f, 0.25f, 0.25f}, Quat{}, {20, 0, 0}, kSweepStaticsDynamics,
                               (1u << 1) | (1u << 2), hits, 3),
              1u);
    EXPECT_EQ(hits[0].actor, near);
    // Contact when the box's front x = 0.25 + d meets the cube's face at 2.5.
    EXPECT_NEAR(hits[0].distance, 2.25f, 0.05f);
    // Room for two, yet the result counts all three. The middle cube comes second though it was
    // created last, so the order is by distance.
    ASSERT_EQ(mScene->SweepBox({0, 0, 0}, {0.25f, 0.25f, 0.25f}, Quat{}, {20, 0, 0}, kSweepAllHits,
                               (1u << 1) | (1u << 2), hits, 2),
              3u);
    EXPECT_EQ(hits[0].actor, near);
    EXPECT_EQ(hits[1].actor, middle);
    // A sweep is logged with its flags.
    EXPECT_EQ(CallLog(), (std::vector<std::string>{"SweepBox 3", "SweepBox 11"}));
    // The mask leaves out group 2, so the middle cube is passed over.
    ASSERT_EQ(mScene->SweepCapsule({0, 0, 0}, 0.25f, 1.0f, {20, 0, 0}, kSweepAllHits, 1u << 1, hits, 3), 2u);
    EXPECT_EQ(hits[0].actor, near);
    EXPECT_EQ(hits[1].actor, far);
    // Going the other way meets nothing.
    EXPECT_EQ(mScene->SweepCapsule({0, 0, 0}, 0.25f, 1.0f, {-20, 0, 0}, kSweepAllHits, ~0u, hits, 3), 0u);
}

TEST_F(PhysicsSDKTest, AnActorsOwnRayIgnoresEveryOtherActor)
{
    Actor* front = AddBox({3, 0, 0}, {0.5f, 0.5f, 0.5f}, false, 1);
    Actor* back = AddBox({6, 0, 0}, {0.5f, 0.5f, 0.5f}, false, 1);
    RaycastHit hit;
    // The front box lies on the same ray and is nearer, but only the named actor is tested: 6 -
    // 0.5 = 5.5.
    ASSERT_TRUE(mScene->RaycastActor(back, {0, 0, 0}, {1, 0, 0}, 20, hit));
    EXPECT_EQ(hit.actor, back);
    EXPECT_NEAR(hit.distance, 5.5f, 1e-3f);
    EXPECT_FALSE(mScene->RaycastActor(front, {0, 0, 0}, {-1, 0, 0}, 20, hit));
}

TEST_F(PhysicsSDKTest, StaticShapeRaysPassActorsWithBodies)
{
    Actor* floor = AddFloor();
    AddBox({0, 0, 2}, {0.5f, 0.5f, 0.5f}, true);
    RaycastHit hit;
    // No step is run, so the box still hangs at z = 2 with its top at 2.5, between the ray's start
    // and the floor.
    ASSERT_TRUE(mScene->RaycastClosest({0, 0, 10}, {0, 0, -1}, 20, ~0u, hit, kStaticShapes));
    EXPECT_EQ(hit.actor, floor);
    EXPECT_NEAR(hit.point.z, 0.0f, 1e-3f);
    ASSERT_TRUE(mScene->RaycastClosest({0, 0, 10}, {0, 0, -1}, 20, ~0u, hit, kDynamicShapes));
    EXPECT_NEAR(hit.point.z, 2.5f, 1e-3f);
    std::vector<RaycastHit> hits;
    EXPECT_EQ(mScene->RaycastAll({0, 0, 10}, {0, 0, -1}, 20, ~0u, hits, kStaticShapes), 1u);
    // An endless ray is cut to the longest one and still finds its hit where it is.
    ASSERT_TRUE(mScene->RaycastClosest({0, 0, 10}, {0, 0, -1}, std::numeric_limits<float>::max(), ~0u, hit,
                                       kStaticShapes));
    EXPECT_NEAR(hit.point.z, 0.0f, 1e-3f);
    EXPECT_NEAR(hit.distance, 10.0f, 1e-3f);
}

TEST_F(PhysicsSDKTest, DensityGivesTheMassAndAnImpulseChangesTheVelocityByItOverTheMass)
{
    ActorDesc desc;
    ShapeDesc shape;
    shape.type = ShapeType::Box;
    shape.halfExtents = {0.5f, 1.0f, 0.25f}; // 1 x 2 x 0.5: volume 1
    desc.shapes.push_back(shape);
    desc.hasBody = true;
    // Mass is density times volume, here 4 * 1.
    desc.density = 4.0f;
    desc.position = {0, 0, 50};
    Actor* box = mScene->CreateActor(desc);
    ASSERT_NE(box, nullptr);
    EXPECT_FLOAT_EQ(box->GetMass(), 4.0f);
    // With the second argument zero, the first is taken as a density: 10 * 1 = 10.
    box->UpdateMassFromShapes(10.0f, 0.0f);
    EXPECT_FLOAT_EQ(box->GetMass(), 10.0f);
    // 20 / 10 = 2. The new velocity can be read at once, with no step in between.
    box->AddForce({20, 0, 0}, kForceImpulse);
    EXPECT_NEAR(box->GetLinearVelocity().x, 2.0f, 1e-5f);
}

TEST_F(PhysicsSDKTest, KinematicAndCollisionSwitchesTakeEffectOnTheNextStep)
{
    AddFloor();
    Actor* held = AddBox({0, 0, 5}, {0.5f, 0.5f, 0.5f}, true);
    // Starts resting exactly on the floor, so only the collision switch lets it sink.
    Actor* ghost = AddBox({3, 0, 0.5f}, {0.5f, 0.5f, 0.5f}, true);
    held->RaiseBodyFlag(kBodyKinematic);
    EXPECT_TRUE(held->IsKinematic());
    ghost->RaiseActorFlag(kActorDisableCollision);
    // Half a second of free fall is about 1.3, which takes the second box from 0.5 to about -0.8.
    for (int i = 0; i < 15; ++i)
        mScene->Simulate(1.0f / 30.0f);
    EXPECT_NEAR(held->GetGlobalPosition().z, 5.0f, 1e-4f);
    EXPECT_LT(ghost->GetGlobalPosition().z, -0.5f) << "falls through the floor";
    // The body has to start falling again after being held still. It needs about 1 s for the 4.5
    // down to the floor, and the loop gives it 2 s.
    held->ClearBodyFlag(kBodyKinematic);
    EXPECT_FALSE(held->IsKinematic());
    for (int i = 0; i < 60; ++i)
        mScene->Simulate(1.0f / 30.0f);
    EXPECT_NEAR(held->GetGlobalPosition().z, 0.5f, 0.05f);

    Actor* floorless = AddFloor(); // a static actor has no body flags
    floorless->RaiseBodyFlag(kBodyKinematic);
    EXPECT_FALSE(floorless->IsKinematic());
}

} // namespace
