// The spine tuning list of the default data, read by the spine world as the program reads it.

#include "editor/tools/spine/SpinePhysicsWorld.h"
#include "app/resources/tests/DefaultPropertyLists.h"

#include <gtest/gtest.h>

namespace {

TEST(SpineSampleData, TheSpineTuningHoldsTheDefaults)
{
    KernelTest::FakePropertyManager manager;
    LoadDefaultPropertyLists(manager, {cSpinePhysics::kTuningGroup});
    cPropertyList* list = nullptr;
    ASSERT_TRUE(manager.GetPropertyList(cSpinePhysics::kTuningInstance, cSpinePhysics::kTuningGroup, list));
    // The four dampings of the simulation are in the list as floats.
    float value = 0;
    EXPECT_TRUE(cPropertyList::GetFloat(list, cSpinePhysicsWorld::kPropWorldNearLinear, value));
    EXPECT_EQ(value, 2.0f);
    EXPECT_TRUE(cPropertyList::GetFloat(list, cSpinePhysicsWorld::kPropWorldFarAngular, value));
    EXPECT_EQ(value, 40.0f);
    list->Release();

    cSpinePhysicsWorld* world = CreateSpinePhysicsWorld();
    ASSERT_NE(world, nullptr);
    world->AddRef();
    EXPECT_EQ(world->mSkipCount, 3);
    EXPECT_EQ(world->mDampingRamp, 3);
    EXPECT_NEAR(world->mLowerBend, -0.9599311f, 1e-6f);
    EXPECT_NEAR(world->mUpperBend, 0.7853982f, 1e-6f);
    EXPECT_FLOAT_EQ(world->mInsertedSizeRatio, 0.9f);
    EXPECT_FLOAT_EQ(world->mBendSize, 1.1f);
    EXPECT_FLOAT_EQ(world->mNearLinear, 2.0f);
    EXPECT_FLOAT_EQ(world->mNearAngular, 2.0f);
    EXPECT_FLOAT_EQ(world->mFarLinear, 80.0f);
    EXPECT_FLOAT_EQ(world->mFarAngular, 40.0f);
    world->Release();
}

} // namespace
