// Game-object helpers: the turned axes and their fallback, the transform, the closest walkable
// position, the noun's graphics-state model key and the action-command payload sizes.

#include "simulator/components/GameObjectHelpers.h"

#include "app/kernel/PropertyValues.h"
#include "data/descriptors/tables/DifficultyTuning.h"
#include "simulator/core/tests/SimFixture.h"

#include <cmath>
#include <limits>

namespace {

constexpr float kHalfRoot2 = 0.70710678f;

TEST_F(SimFixture, AxesTurnedByTheOrientation)
{
    cGameObject* object = mOwner->Create();
    object->mOrientation = {0.0f, 0.0f, kHalfRoot2, kHalfRoot2}; // 90 degrees about +z
    const OV::cOVVector3 facing = cGameObject::GetFacing(object);
    EXPECT_NEAR(facing.x, -1.0f, 1e-6f);
    EXPECT_NEAR(facing.y, 0.0f, 1e-6f);
    const OV::cOVVector3 right = cGameObject::GetRightVector(object);
    EXPECT_NEAR(right.y, 1.0f, 1e-6f);
    const OV::cOVVector3 up = cGameObject::GetUpVector(object);
    EXPECT_NEAR(up.z, 1.0f, 1e-6f);
}

TEST_F(SimFixture, AnInvalidTurnedAxisFallsBackToTheAxis)
{
    cGameObject* object = mOwner->Create();
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float tiny = std::numeric_limits<float>::denorm_min();
    const OV::cOVQuaternion cases[] = {{nan, 0, 0, 1}, {0, 0, std::numeric_limits<float>::infinity(), 1}};
    for (const OV::cOVQuaternion& q : cases)
    {
        object->mOrientation = q;
        const OV::cOVVector3 facing = cGameObject::GetFacing(object);
        EXPECT_EQ(facing.x, 0.0f);
        EXPECT_EQ(facing.y, 1.0f);
        EXPECT_EQ(facing.z, 0.0f);
    }
    // A subnormal component is invalid too; an exact zero is not.
    object->mOrientation = {0, 0, tiny, 1}; // turns +x by a subnormal amount into y
    EXPECT_EQ(cGameObject::GetRightVector(object).y, 0.0f);
    object->mOrientation = {0, 0, 0, 1};
    EXPECT_EQ(cGameObject::GetRightVector(object).x, 1.0f);
}

TEST_F(SimFixture, TransformOfAnObject)
{
    cGameObject* object = mOwner->Create(1, 2, 3);
    object->mOrientation = {0.0f, 0.0f, kHalfRoot2, kHalfRoot2};
    object->mScale = 2.5f;
    Transform t;
    t.mChangeCount = 40;
    cGameObject::GetTransform(object, t);
    EXPECT_EQ(t.mChangeCount, 3u);
    EXPECT_EQ(t.mFlags, 6u);
    EXPECT_EQ(t.mPosition[2], 3.0f);
    EXPECT_EQ(t.mScale, 2.5f);
    // Rows are the turned axes: x -> (0, 1, 0), y -> (-1, 0, 0), z -> z.
    const float expected[9] = {0, 1, 0, -1, 0, 0, 0, 0, 1};
    for (int i = 0; i < 9; ++i)
        EXPECT_NEAR(t.mRotation[i], expected[i], 1e-6f) << i;
}

TEST_F(SimFixture, ClosestWalkablePositionOfAnObject)
{
    cGameObject* object = mOwner->Create(3, 4, 2);
    mNeighbours.mNavigation.mWalkableRadius = 1.0f;
    OV::cOVVector3 out{9, 9, 9};
    cGameObject::GetClosestNavPosition(out, object);
    EXPECT_EQ(out.x, 9.0f); // nothing within radius 0: left alone
    mNeighbours.mNavigation.mWalkableRadius = 10.0f;
    cGameObject::GetClosestNavPosition(out, object);
    EXPECT_EQ(out.x, 3.0f);
    EXPECT_EQ(out.z, 0.0f);
    EXPECT_EQ(mNeighbours.mNavigation.mLog.back(), "closest 3 4 r0 l-1");
}

TEST(GameObjectHelpers, StateZeroGivesTheNounsOwnModelKey)
{
    OV::Noun noun{};
    noun.mModelKeyKey = {0x11, 0x22, 0x33};
    EXPECT_EQ(FindGfxStateModelKey(&noun, 0), &noun.mModelKeyKey);
    EXPECT_EQ(FindGfxStateModelKey(&noun, 5), &noun.mModelKeyKey); // no states
    EXPECT_EQ(FindGfxStateData(&noun, 5), nullptr);
    EXPECT_EQ(FindGfxStateModelKey(nullptr, 5), nullptr);
}

} // namespace
