/*
 * Checks which trigger reports a scene delivers, with what status and in what order. Simulate
 * finds the overlaps, and FetchResults hands the reports to the registered ITriggerReport. The
 * Recorder turns them into strings, so a test can compare everything reported since its last clear
 * as one list.
 */
#include "compat/physx/PhysicsSDK.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

using namespace compat::physx;

namespace {

class PlainAllocator final : public IUserAllocator
{
public:
    void* Malloc(size_t size) override { return std::malloc(size); }
    void* Realloc(void* block, size_t size) override { return std::realloc(block, size); }
    void Free(void* block) override { std::free(block); }
};

// Reports as "trigger other status" with the actors' user data as names; status 1 enter,
// 2 leave, 4 stay.
class Recorder final : public ITriggerReport
{
public:
    void OnTrigger(Actor* trigger, Actor* other, uint32_t status) override
    {
        reports.push_back(std::to_string(trigger->userData) + " " + std::to_string(other->userData) + " " +
                          std::to_string(status));
    }
    std::vector<std::string> reports;
};

class TriggerReportTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        mSdk = NxCreatePhysicsSDK(kSdkVersion, &mAllocator, nullptr, SdkDesc{}, nullptr);
        ASSERT_NE(mSdk, nullptr);
        mScene = mSdk->CreateScene(SceneDesc{{0, 0, 0}}); // no gravity: actors stay put
        mScene->SetTriggerReport(&mRecorder);
    }
    void TearDown() override { NxReleasePhysicsSDK(mSdk); }

    // Makes triggers and plain actors alike: nonzero triggerFlags select the kinematic trigger
    // body flags and group 2. The size is stored both as radius and as half extents, and the shape
    // type decides which one counts.
    Actor* Add(ShapeType type, Vec3 position, float size, uintptr_t name, uint32_t triggerFlags, bool body)
    {
        ActorDesc desc;
        ShapeDesc shape;
        shape.type = type;
        shape.radius = size;
        shape.height = 2.0f;
        shape.halfExtents = {size, size, size};
        shape.triggerFlags = triggerFlags;
        desc.shapes.push_back(shape);
        desc.hasBody = body;
        desc.bodyFlags = triggerFlags != 0 ? kBodyKinematicTrigger : kBodyDefaults;
        desc.position = position;
        desc.userData = name;
        desc.group = triggerFlags != 0 ? 2 : 1;
        return mScene->CreateActor(desc);
    }
    void Step()
    {
        // Slightly longer than one sub-step, so that rounding cannot leave a call without any.
        mScene->Simulate(1.0f / 30.0f + 1e-4f);
        mScene->FetchResults(true);
    }

    PlainAllocator mAllocator;
    PhysicsSDK* mSdk = nullptr;
    Scene* mScene = nullptr;
    Recorder mRecorder;
};

TEST_F(TriggerReportTest, EnterStayLeaveInTriggerThenActorCreationOrder)
{
    // Triggers 10 (box) and 11 (capsule standing along +z, its axis 2 long: top at z = 1.5).
    Actor* box = Add(ShapeType::Box, {0, 0, 0}, 2.0f, 10, kTriggerEnable, true);
    Add(ShapeType::Capsule, {5, 0, 0}, 0.5f, 11, kTriggerEnable, true);
    Actor* a = Add(ShapeType::Sphere, {1, 0, 0}, 0.5f, 1, 0, true);
    // Its lowest point is 1.8 - 0.5 = 1.3, below the capsule's top at 1.5. The next sphere's is
    // 2.1 - 0.5 = 1.6.
    Add(ShapeType::Sphere, {5, 0, 1.8f}, 0.5f, 2, 0, true);  // meets the capsule's top cap only
    Add(ShapeType::Sphere, {5, 0, 2.1f}, 0.5f, 5, 0, true);  // just above it: apart
    Add(ShapeType::Sphere, {-1, 1, 0}, 0.5f, 3, 0, true);
    Add(ShapeType::Box, {0, 0, 0}, 0.5f, 4, 0, false);        // static: never reported
    Step();
    // Sorted by trigger first, then by the other actor, each in order of creation.
    EXPECT_EQ(mRecorder.reports, (std::vector<std::string>{"10 1 1", "10 3 1", "11 2 1"}));
    mRecorder.reports.clear();
    a->SetGlobalPosition({20, 0, 0});
    Step();
    EXPECT_EQ(mRecorder.reports, (std::vector<std::string>{"10 1 2", "10 3 4", "11 2 4"}));
    mRecorder.reports.clear();
    // A trigger moved away reports the leave of what it held.
    box->MoveGlobalPose({50, 0, 0}, Quat{});
    Step();
    // Actor 1 left in the step before, so its leave is not reported again.
    EXPECT_EQ(mRecorder.reports, (std::vector<std::string>{"10 3 2", "11 2 4"}));
}

TEST_F(TriggerReportTest, FlagsChooseTheReportsAndRaysPassTriggers)
{
    // Only enter is asked for, so the stay in the second step and the leave in the third go
    // unreported.
    Add(ShapeType::Sphere, {0, 0, 0}, 2.0f, 10, kTriggerOnEnter, true);
    Actor* a = Add(ShapeType::Sphere, {0, 0, 0}, 0.5f, 1, 0, true);
    Step();
    Step();
    a->SetGlobalPosition({20, 0, 0});
    Step();
    EXPECT_EQ(mRecorder.reports, (std::vector<std::string>{"10 1 1"}));
    RaycastHit hit;
    // The trigger sphere still lies across this ray, but it gives no hit.
    EXPECT_FALSE(mScene->RaycastClosest({0, 0, 10}, {0, 0, -1}, 20, ~0u, hit));
    // Nothing reported before a fetch, and a released actor's pending reports go with it.
    mRecorder.reports.clear();
    a->SetGlobalPosition({0, 0, 0});
    mScene->Simulate(0.04f);
    EXPECT_TRUE(mRecorder.reports.empty());
    // Released between the step and the fetch, while its enter is still waiting. Delivering that
    // report would hand out a pointer to an actor that is gone.
    mScene->ReleaseActor(a);
    mScene->FetchResults(true);
    EXPECT_TRUE(mRecorder.reports.empty());
}

} // namespace
