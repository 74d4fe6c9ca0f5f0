/*
 * Drives cPhysXWorld through its public calls and checks both the values it gives back and the
 * entries that compat::physx writes to its call log. The log and the list of armed failures are
 * shared by the whole process, so the fixture clears them around each of its tests. The SDK is
 * shared too, held by a use count in cPhysXSDKHolder that several tests expect to end at 0, so a
 * world left alive would upset the counts of a later test. The last test reaches the worlds
 * through cGameSimulator instead.
 */
#include "ai/physics/PhysXSDKHolder.h"
#include "ai/physics/PhysicsInstall.h"
#include "gameplay/GameplayTuning.h"
#include "simulator/core/GameSimulator.h"
#include "simulator/core/SimulatorNeighbours.h"
#include "simulator/core/tests/support/TestObjectManager.h"
#include "ai/physics/PhysXWorld.h"
#include "compat/physx/PhysXControl.h"
#include "compat/physx/PhysicsSDK.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>

using namespace OV;
using namespace compat::physx;

namespace {

// Compares whole entries, arguments included: a call logged with arguments is counted only when
// the name spells them out, as the ConnectRemoteDebugger check does.
size_t Count(const std::string& name)
{
    return size_t(std::count(CallLog().begin(), CallLog().end(), name));
}

class PhysXWorldTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ClearFailures();
        ClearCallLog();
    }
    // A failure that was armed but not used up must not carry over into the next test.
    void TearDown() override { ClearFailures(); }
};

TEST_F(PhysXWorldTest, GroundBoxTopIsZeroOverTheWorldSquare)
{
    cPhysXWorld world;
    world.Init(true);
    ASSERT_NE(world.GetScene(), nullptr);
    ASSERT_NE(world.GetGroundBox(), nullptr);
    RaycastHit hit;
    // Each ray starts 50 up and is 100 long, so it can reach z = -50. With x = 255 it falls at
    // (255, -255), so the loop covers the centre and two opposite corners.
    for (float x : {0.0f, 255.0f, -255.0f})
    {
        ASSERT_TRUE(world.GetScene()->RaycastClosest({x, -x, 50}, {0, 0, -1}, 100, 1u << 1, hit)) << x;
        EXPECT_EQ(hit.actor, world.GetGroundBox());
        EXPECT_NEAR(hit.point.z, 0.0f, 1e-3f);
    }
    // Every group is asked for here, so the miss comes from x = 257 being past the edge and not
    // from the mask.
    EXPECT_FALSE(world.GetScene()->RaycastClosest({257, 0, 50}, {0, 0, -1}, 100, ~0u, hit));
    EXPECT_FLOAT_EQ(world.GetHalfSkinWidth(), 0.0125f);
    // Called by hand so that the holder can be checked while the world is still in scope; its
    // destructor then runs on a world already shut down.
    world.Shutdown();
    EXPECT_EQ(cPhysXSDKHolder::GetSDK(), nullptr);
}

TEST_F(PhysXWorldTest, GravitySetAfterInitChangesOnlyTheStoredValue)
{
    cPhysXWorld world;
    EXPECT_FLOAT_EQ(world.GetGravity(), -9.8f);
    world.Init(false);
    world.SetGravity(-20.0f);
    EXPECT_FLOAT_EQ(world.GetGravity(), -20.0f);
    EXPECT_FLOAT_EQ(world.GetScene()->GetGravity().z, -9.8f);
}

TEST_F(PhysXWorldTest, ModeOneNeverSimulates)
{
    cPhysXWorld world;
    world.Init(false);
    world.SetUpdateMode(1);
    world.Update(0.1f);
    EXPECT_EQ(Count("Simulate"), 0u);
    world.SetUpdateMode(2);
    world.Update(0.1f);
    // The log is not cleared between the two updates, so a count of 1 means that the update in
    // mode 1 added nothing, not even late.
    EXPECT_EQ(Count("Simulate"), 1u);
    EXPECT_EQ(Count("FetchResults"), 1u);
    EXPECT_EQ(world.GetScene()->LastSubSteps(), 3);
}

TEST_F(PhysXWorldTest, WorldsShareOneSdkAndTheLastReleasesIt)
{
    auto first = std::make_unique<cPhysXWorld>();
    auto second = std::make_unique<cPhysXWorld>();
    first->Init(false);
    second->Init(false);
    EXPECT_EQ(cPhysXSDKHolder::GetUseCount(), 2u);
    EXPECT_NE(first->GetScene(), second->GetScene());
    // No Shutdown comes first, so the destructor itself must give back the world's use of the SDK;
    // the second world still holds one.
    first.reset();
    EXPECT_NE(cPhysXSDKHolder::GetSDK(), nullptr);
    second->ConnectRemoteDebugger();
    second->ConnectRemoteDebugger();
    EXPECT_EQ(Count("ConnectRemoteDebugger localhost:5425 4294967295"), 1u);
    second.reset();
    EXPECT_EQ(cPhysXSDKHolder::GetUseCount(), 0u);
    EXPECT_EQ(cPhysXSDKHolder::GetSDK(), nullptr);
}

TEST_F(PhysXWorldTest, WithoutAnSdkEveryOperationDoesNothing)
{
    // Armed before the world exists, so that its first attempt to make an SDK is the one that
    // fails.
    FailNth("CreatePhysicsSDK", 1);
    cPhysXWorld world;
    world.Init(false);
    EXPECT_EQ(world.GetScene(), nullptr);
    world.Update(0.1f);
    world.ConnectRemoteDebugger();
    world.ClearMeshCaches();
    EXPECT_EQ(Count("Simulate"), 0u);
    // Queries find nothing and the level loads nothing; the ground is the plane z = 0.
    const float from[3] = {1, 2, 10}, down[3] = {0, 0, -1}, half[3] = {1, 1, 1}, identity[4] = {0, 0, 0, 1};
    float point[3];
    EXPECT_FALSE(world.RaycastClosest(from, down, point));
    EXPECT_FALSE(world.RaycastStatic(from, down, 100, point, nullptr, nullptr));
    // The total starts at 7 so that the 0 expected below proves OverlapBox writes it even when it
    // finds nothing.
    uint32_t handles[4], total = 7;
    EXPECT_EQ(world.OverlapBox(from, half, identity, ~0u, handles, 4, &total), 0u);
    EXPECT_EQ(total, 0u);
    world.LoadLevelPhysics(nullptr, nullptr);
    std::vector<float> triangles;
    EXPECT_FALSE(world.GetLevelMeshTriangles(triangles));
    EXPECT_EQ(world.GetGroundHeight(from), 0.0f);
    // An ASSERT, because point has no value until a ray succeeds. From z = 10 straight down the
    // ray meets the plane at z = 0.
    ASSERT_TRUE(world.RaycastGround(from, down, point, nullptr, false));
    EXPECT_EQ(point[2], 0.0f);
    world.Shutdown();
    EXPECT_EQ(cPhysXSDKHolder::GetUseCount(), 0u);
}

} // namespace

namespace {

TEST(PhysicsInstall, SimulatorsMadeWithoutAWorldGetTheirOwnAndDeleteIt)
{
    // Must come before Create: the neighbours passed below name no physics world, so the
    // simulators depend on the installed maker for theirs.
    InstallPhysicsWorlds();
    Gameplay::ResetGameplayTuning();
    cGameSimulator* first = cGameSimulator::Create(new SimTest::cTestObjectManager(), 0, true, cSimulatorNeighbours{});
    cGameSimulator* second = cGameSimulator::Create(new SimTest::cTestObjectManager(), 1, true, cSimulatorNeighbours{});
    auto* a = dynamic_cast<cPhysXWorld*>(cGameSimulator::GetPhysXWorld(first));
    auto* b = dynamic_cast<cPhysXWorld*>(cGameSimulator::GetPhysXWorld(second));
    ASSERT_NE(a, nullptr);
    ASSERT_NE(b, nullptr);
    EXPECT_NE(a, b);
    EXPECT_NE(a->GetScene(), nullptr) << "initialised by the simulator's reset";
    EXPECT_EQ(cPhysXSDKHolder::GetUseCount(), 2u);
    cGameSimulator::Destroy(first);
    cGameSimulator::Destroy(second);
    EXPECT_EQ(cPhysXSDKHolder::GetUseCount(), 0u);
    // The maker is static state; clearing it keeps simulators made by later tests from getting a
    // world of this kind.
    cGameSimulator::SetPhysicsWorldMaker(nullptr);
}

} // namespace
