#include "editor/model/handles/EditorDeformHandle.h"

#include "editor/model/handles/EditorAxisHandle.h"
#include "editor/parts/EditorRigblock.h"
#include "editor/parts/tests/support/FakeEditorModelWorld.h"
#include "editor/parts/tests/support/PartTestTree.h"

#include "graphics/core/maths/Vector.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

namespace {

void ExpectPoint(const float p[3], float x, float y, float z, float tolerance = 1e-5f)
{
    EXPECT_NEAR(p[0], x, tolerance);
    EXPECT_NEAR(p[1], y, tolerance);
    EXPECT_NEAR(p[2], z, tolerance);
}

class DeformHandleTest : public ::testing::Test
{
protected:
    DeformHandleTest()
    {
        mPart = mTree.Make();
        EditorInstance* instance = mWorld.Attach(*mPart);
        const float box[6] = {-1, -1, -1, 1, 1, 1};
        for (int i = 0; i < 6; ++i)
            instance->mBox[i] = box[i];
        mHandle = new cEditorDeformHandle;
        mHandle->AddRef();
        // Along z from the floor of the flat triangle below.
        mSpec.mStart[0] = 0.5f;
        mSpec.mStart[1] = 0.5f;
        mSpec.mEnd[0] = 0.5f;
        mSpec.mEnd[1] = 0.5f;
        mSpec.mEnd[2] = 2.0f;
        mSpec.mDefaultWeight = 0.25f;
    }
    ~DeformHandleTest() override { mHandle->Release(); }

    // Pins the handle at the triangle's point (0.5, 0.5, 0) as a placement would.
    void Pin()
    {
        mWorld.PlaceTriangle(0, {0, 0, 0, 2, 0, 0, 0, 2, 0});
        const float p[3] = {0.5f, 0.5f, 0};
        mHandle->mAttachment.Attach(mPart, mWorld.NewTracker(0), p);
        for (int i = 0; i < 3; ++i)
        {
            mHandle->mSurfacePoint[i] = p[i];
            mHandle->mKnobAtPlace[i] = mHandle->mKnobLocal[i];
        }
    }

    FakeEditorModelWorld mWorld;
    PartTestTree mTree;
    cEditorRigblock* mPart = nullptr;
    cEditorDeformHandle* mHandle = nullptr;
    DeformChannelSpec mSpec;
};

TEST_F(DeformHandleTest, DefaultWeightOutsideTheRangeBecomesZero)
{
    struct Case
    {
        float defaultWeight;
        float weight;
    };
    const Case cases[] = {{1.5f, 0.0f}, {1.0f, 1.0f}, {-0.1f, 0.0f}, {0.0f, 0.0f}, {0.4f, 0.4f}};
    for (const Case& c : cases)
    {
        mSpec.mDefaultWeight = c.defaultWeight;
        mHandle->Attach(mPart, mSpec, false);
        EXPECT_EQ(mHandle->mWeight, c.weight) << c.defaultWeight;
    }
    // keepWeight leaves it.
    mHandle->mWeight = 0.7f;
    mHandle->Reset(true);
    EXPECT_EQ(mHandle->mWeight, 0.7f);
}

TEST_F(DeformHandleTest, PointsGoThroughTheInstanceTransform)
{
    mHandle->Attach(mPart, mSpec, false);
    const float moved[3] = {1, 0, 0};
    mPart->mpModelInstance->mTransform.SetPosition(moved);
    float current[3], atWeight[3], end[3], direction[3];
    mHandle->GetPointAt(-1.0f, current);
    mHandle->GetPointAt(0.25f, atWeight);
    ExpectPoint(current, 1.5f, 0.5f, 0.5f);
    ExpectPoint(atWeight, 1.5f, 0.5f, 0.5f);
    mHandle->GetEnd(true, end);
    ExpectPoint(end, 1.5f, 0.5f, 2.0f);
    mHandle->GetEnd(false, end);
    ExpectPoint(end, 0.5f, 0.5f, 2.0f);
    mHandle->GetDirection(true, direction);
    ExpectPoint(direction, 0, 0, 1);
    // The knob is kept in model space and in the instance's space.
    mHandle->Update();
    ExpectPoint(mHandle->mKnobWorld, 1.5f, 0.5f, 0.5f);
    ExpectPoint(mHandle->mKnobLocal, 0.5f, 0.5f, 0.5f);
}

TEST_F(DeformHandleTest, ProbeTurnsTowardsTheBoxCentre)
{
    mHandle->Attach(mPart, mSpec, false);
    struct Case
    {
        float dir[3];
        float step;
        // Expected direction before normalising.
        float expected[3];
    };
    // From (0, 0, 5) the centre lies along -Z. Looking along -Z already: the x nudge
    // (0.5, 0, -1) / |.| is used with step 0.1; with step 0.001 the x nudge stays nearly parallel
    // and the y nudge (0, 0.005, -1) / |.| is used.
    const float nx = 0.5f / std::sqrt(1.25f), nz = -1.0f / std::sqrt(1.25f);
    const float my = 0.005f / std::sqrt(1.000025f), mz = -1.0f / std::sqrt(1.000025f);
    const Case cases[] = {
        {{0, 0, -1}, 0.1f, {0.1f * nx, 0, -1 + 0.1f * nz}},
        {{0, 0, -1}, 0.001f, {0, 0.001f * my, -1 + 0.001f * mz}},
        {{1, 0, 0}, 0.1f, {1, 0, -0.1f}},
    };
    for (const Case& c : cases)
    {
        const float origin[3] = {0, 0, 5};
        std::memcpy(mHandle->mProbeOrigin, origin, sizeof(origin));
        std::memcpy(mHandle->mProbeDir, c.dir, sizeof(c.dir));
        mHandle->TurnProbe(c.step);
        float expected[3];
        Vector3Normalize(expected, c.expected);
        ExpectPoint(mHandle->mProbeDir, expected[0], expected[1], expected[2], 1e-6f);
    }

    // The probe starts five units beyond the end, looking back along the segment.
    mHandle->InitProbe();
    EXPECT_EQ(mHandle->mbProbeReady, 1);
    ExpectPoint(mHandle->mProbeOrigin, 0.5f, 0.5f, 7.0f);
    EXPECT_LT(mHandle->mProbeDir[2], -0.99f);
}

TEST_F(DeformHandleTest, FollowSurfaceKeepsTheLengthAndTheWeight)
{
    mHandle->Attach(mPart, mSpec, false);
    Pin();
    // The knob lies 0.5 above the surface point: its offset in the triangle frame (rows Y, Z, X).
    mHandle->mKnobOffset[1] = 0.5f;
    // The surface turns a quarter about Z and lifts by 3.
    mWorld.DeformTriangle(0, {0, 0, 3, 0, 2, 3, -2, 0, 3});
    mHandle->FollowSurface();
    float start[3], end[3], knob[3];
    mHandle->GetStart(false, start);
    mHandle->GetEnd(false, end);
    EXPECT_NEAR(Vector3Distance(start, end), 2.0f, 1e-5f);
    // The knob: the moved surface point (-0.5, 0.5, 3) plus 0.5 along the normal.
    mHandle->GetPointAt(-1.0f, knob);
    ExpectPoint(knob, -0.5f, 0.5f, 3.5f);
    EXPECT_EQ(mHandle->mWeight, 0.25f);
    ExpectPoint(start, -0.5f, 0.5f, 3.0f);
}

TEST_F(DeformHandleTest, LockedKindDropsTheLockedComponent)
{
    mHandle->Attach(mPart, mSpec, false);
    Pin();
    mHandle->mFollowKind = cEditorDeformHandle::kFollowLocked;
    mHandle->mLockAxis = cEditorAxisHandle::kAxisZ;
    float before[3];
    mHandle->GetPointAt(-1.0f, before);
    // The surface shifts by (0.3, 0.2, 3).
    mWorld.DeformTriangle(0, {0.3f, 0.2f, 3, 2.3f, 0.2f, 3, 0.3f, 2.2f, 3});
    mHandle->FollowSurface();
    float after[3];
    mHandle->GetPointAt(-1.0f, after);
    ExpectPoint(after, before[0] + 0.3f, before[1] + 0.2f, before[2]);

    // Along the slide: only the displacement's part along the segment (here z).
    mHandle->mFollowKind = cEditorDeformHandle::kFollowAlongSlide;
    mHandle->FollowSurface();
    mHandle->GetPointAt(-1.0f, after);
    ExpectPoint(after, before[0], before[1], before[2] + 3.0f);

    // The kind that never follows leaves the segment.
    mHandle->mFollowKind = cEditorDeformHandle::kFollowNever;
    mWorld.DeformTriangle(0, {9, 9, 9, 11, 9, 9, 9, 11, 9});
    mHandle->FollowSurface();
    float stayed[3];
    mHandle->GetPointAt(-1.0f, stayed);
    ExpectPoint(stayed, after[0], after[1], after[2]);
}

TEST_F(DeformHandleTest, AHandleModelIsEitherOfTheTwo)
{
    mHandle->Attach(mPart, mSpec, false);
    EXPECT_FALSE(mHandle->HasHandleModel());
    mHandle->mpModelB = mWorld.CreateInstance(0xB1, 0, 2);
    EXPECT_TRUE(mHandle->HasHandleModel());
    EXPECT_NE(mHandle->Cast(cEditorPartHandle::kDeformHandleTypeId), nullptr);
    EXPECT_NE(mHandle->Cast(cEditorPartHandle::kTypeId), nullptr);
    EXPECT_EQ(mHandle->Cast(cEditorPartHandle::kAxisHandleTypeId), nullptr);
}

} // namespace
