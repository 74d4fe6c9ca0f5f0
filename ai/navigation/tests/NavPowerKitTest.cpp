#include "ai/navigation/NavPowerAllocator.h"
#include "ai/navigation/NavPowerKit.h"
#include "ai/physics/IGroundQuery.h"
#include "compat/navpower/navpower.h"
#include "compat/navpower/tests/NavTestGeometry.h"
#include "Core/AxlKernel/memory/GeneralAllocator.h"
#include "simulator/core/TrundleSystems.h"

#include <gtest/gtest.h>

#include <cstring>

namespace np = compat::navpower;

namespace {

TEST(NavPowerKit, StartUpAndShutdownRunInOrderWithAThreeMegabyteHeap)
{
    np::ClearCallLog();
    InitNavPower(1);
    NavPowerAllocator* allocator = GetNavPowerAllocatorSlot();
    ASSERT_NE(allocator, nullptr);
    EXPECT_EQ(allocator->BlockSize(), 3u * 1048576u);
    EXPECT_STREQ(allocator->Heap()->Name(), "OV_Simulator/NavPower/System");

    // The kit's own memory comes from that heap, and goes back to it.
    const uint64_t before = allocator->Heap()->GetStats().mallocCount;
    std::string error;
    const auto record = np::BuildNavMeshRecord(NavTest::WalledFloor(), {np::NavMeshLayerSettings{}}, error);
    const np::SpaceHandle space = np::CreateSpace();
    ASSERT_TRUE(np::AddResource(space, record.data(), record.size()));
    EXPECT_GT(allocator->Heap()->GetStats().mallocCount, before);
    np::DestroySpace(space);
    EXPECT_TRUE(allocator->Heap()->CheckConsistency());

    ShutdownNavPower();
    EXPECT_EQ(GetNavPowerAllocatorSlot(), nullptr);
    EXPECT_FALSE(np::SystemExists());
    const std::vector<std::string> expected = {
        "SystemCreate(2.000000, 2, false)",
        "RegisterModule(Planner)",
        "RegisterModule(Mover)",
        "RegisterModule(Constraint)",
        "InitComplete",
        "RegisterProbe",
        "FinalSetup",
        "EnableConstraintSolver(true)",
        "CreateSpace",
        "AddResource",
        "DestroySpace",
        "Shutdown",
        "SystemDestroy",
    };
    EXPECT_EQ(np::CallLog(), expected);
}

TEST(NavPowerKit, OnlyTheLowSixteenBitsOfTheSizeCount)
{
    NavPowerAllocator* allocator = NavPowerAllocator::Create(0x10001u);
    ASSERT_NE(allocator, nullptr);
    EXPECT_EQ(allocator->BlockSize(), 3u * 1048576u);
    // The heap grows past its first block.
    void* big = allocator->Allocate(4u * 1048576u);
    EXPECT_NE(big, nullptr);
    allocator->Free(big);
    NavPowerAllocator::Destroy(allocator);
}

// A ground whose ray hits at a set distance along the direction (or misses).
class ScriptedGround : public IGroundQuery
{
public:
    float GetGroundHeight(const float[3]) override { return 0; }
    void GetGroundPoint(float out[3], const float p[3]) override { std::memcpy(out, p, 12); }
    void GetGroundNormal(float out[3], const float[3]) override { out[0] = out[1] = 0, out[2] = 1; }
    void GetUpVector(float out[3], const float[3]) override { out[0] = out[1] = 0, out[2] = 1; }
    bool RaycastGround(const float origin[3], const float direction[3], float point[3], float*, bool) override
    {
        if (mHitDistance < 0)
            return false;
        for (int i = 0; i < 3; ++i)
            point[i] = origin[i] + direction[i] * mHitDistance;
        return true;
    }
    float mHitDistance = -1;
};

TEST(NavPowerKit, ProbeShortensItsEndOnlyForAStrictlyNearerHit)
{
    ScriptedGround ground;
    cTrundleSystems systems;
    systems.mPhysicsInterface = static_cast<IGroundQuery*>(&ground);
    cTrundleSystems* previous = cTrundleSystems::GetCurrent();
    cTrundleSystems::SetCurrent(&systems);
    struct Case
    {
        float hit; // distance of the hit along the ray, < 0 for a miss
        bool shortened;
    };
    // The segment is 10 long along +x; the ray's direction is scaled by 1 / (10 + 2^-16), so
    // a hit "at 10" lands a hair short of the end and counts as nearer; one at 10.001 does not.
    const Case cases[] = {{-1, false}, {4, true}, {10.001f, false}, {20, false}};
    for (const Case& c : cases)
    {
        ground.mHitDistance = c.hit;
        const float start[3] = {1, 2, 3};
        float end[3] = {11, 2, 3};
        EXPECT_EQ(NavGroundProbe::Instance().Probe(start, end), c.shortened) << c.hit;
        const float expectedX = c.shortened ? 1 + c.hit * 10 / (10 + 1.0f / 65536) : 11;
        EXPECT_FLOAT_EQ(end[0], expectedX) << c.hit;
        EXPECT_FLOAT_EQ(end[1], 2);
    }
    cTrundleSystems::SetCurrent(previous);
}

} // namespace
