#include "editor/model/handles/EditorSurfaceAttachment.h"

#include "editor/parts/EditorRigblock.h"
#include "editor/parts/tests/support/FakeEditorModelWorld.h"
#include "editor/parts/tests/support/PartTestTree.h"

#include <gtest/gtest.h>

namespace {

void ExpectPoint(const float p[3], float x, float y, float z)
{
    EXPECT_NEAR(p[0], x, 1e-5f);
    EXPECT_NEAR(p[1], y, 1e-5f);
    EXPECT_NEAR(p[2], z, 1e-5f);
}

void ExpectRows(const Matrix3& m, const float expected[9])
{
    for (int i = 0; i < 9; ++i)
        EXPECT_NEAR(m.m[i], expected[i], 1e-5f) << "element " << i;
}

// A right triangle in the plane z = 0, counter-clockwise from above: its frame has row 1 = +Z
// and row 0 = +Z x +X = +Y, row 2 = +X.
const std::array<float, 9> kFlat = {0, 0, 0, 2, 0, 0, 0, 2, 0};
const float kFlatFrame[9] = {0, 1, 0, 0, 0, 1, 1, 0, 0};
// The same triangle turned a quarter about Z and lifted by 3: frame rows (-X, Z, Y).
const std::array<float, 9> kTurned = {0, 0, 3, 0, 2, 3, -2, 0, 3};

class SurfaceAttachmentTest : public ::testing::Test
{
protected:
    SurfaceAttachmentTest()
    {
        mPart = mTree.Make();
        mWorld.Attach(*mPart);
        mWorld.PlaceTriangle(4, kFlat);
    }

    FakeEditorModelWorld mWorld;
    PartTestTree mTree;
    cEditorRigblock* mPart = nullptr;
};

TEST_F(SurfaceAttachmentTest, AnEmptyRecordLeavesItsOutputs)
{
    cEditorSurfaceAttachment attachment;
    float point[3] = {7, 7, 7};
    Matrix3 orientation;
    orientation.m[0] = 7;
    EXPECT_FALSE(attachment.Evaluate(point, orientation));
    EXPECT_EQ(point[0], 7.0f);
    EXPECT_EQ(orientation.m[0], 7.0f);
}

TEST_F(SurfaceAttachmentTest, BindMakesATrackerOfTheTriangle)
{
    cEditorSurfaceAttachment attachment;
    EXPECT_TRUE(attachment.Bind(mPart, 4, 1));
    EXPECT_EQ(attachment.mTriangle, 4);
    EXPECT_EQ(attachment.mTriangleFlag, 1);
    ASSERT_NE(attachment.GetTracker(), nullptr);
    FakeTriangleTracker* first = mWorld.mTrackers.back().get();
    EXPECT_EQ(first->mRefCount, 1);
    // A triangle the model lacks: false, the old tracker let go, the old triangle kept.
    EXPECT_FALSE(attachment.Bind(mPart, 9, 0));
    EXPECT_EQ(first->mRefCount, 0);
    EXPECT_EQ(attachment.mTriangle, 4);
    cEditorRigblock* bare = mTree.Make();
    EXPECT_FALSE(attachment.Bind(bare, 4, 0));
}

TEST_F(SurfaceAttachmentTest, PinsTheSurfacePointWithTheTrianglesFrame)
{
    FakeTriangleTracker* tracker = mWorld.NewTracker(4);
    {
        cEditorSurfaceAttachment attachment;
        const float p[3] = {0.5f, 0.5f, 0};
        attachment.Attach(mPart, tracker, p);
        EXPECT_EQ(tracker->mRefCount, 1);
        ExpectPoint(attachment.mWeights, 0.5f, 0.25f, 0.25f);
        float point[3];
        Matrix3 orientation;
        ASSERT_TRUE(attachment.Evaluate(point, orientation));
        ExpectPoint(point, 0.5f, 0.5f, 0);
        ExpectRows(orientation, kFlatFrame);

        // The model deforms: the same place inside the triangle, the triangle's new frame.
        mWorld.DeformTriangle(4, kTurned);
        attachment.Evaluate(point, orientation);
        ExpectPoint(point, -0.5f, 0.5f, 3);
        const float turnedFrame[9] = {-1, 0, 0, 0, 0, 1, 0, 1, 0};
        ExpectRows(orientation, turnedFrame);
    }
    EXPECT_EQ(tracker->mRefCount, 0);
}

TEST_F(SurfaceAttachmentTest, AnOffsetPointFollowsScaleAndDeformation)
{
    FakeTriangleTracker* tracker = mWorld.NewTracker(4);
    cEditorSurfaceAttachment attachment;
    const float p[3] = {0.5f, 0.5f, 0};
    const float q[3] = {0.5f, 0.5f, 1}; // one unit above the surface
    const Matrix3 identity;
    attachment.Attach(mPart, tracker, p, q, &identity);
    float point[3];
    Matrix3 orientation;
    attachment.Evaluate(point, orientation);
    ExpectPoint(point, 0.5f, 0.5f, 1);
    ExpectRows(orientation, identity.m);

    mPart->mScale = 2.0f;
    attachment.Evaluate(point, orientation);
    ExpectPoint(point, 0.5f, 0.5f, 2);

    // Turned a quarter about Z and lifted: the point stays above the moved surface point and the
    // orientation turns with the triangle (X to Y).
    mPart->mScale = 1.0f;
    mWorld.DeformTriangle(4, kTurned);
    attachment.Evaluate(point, orientation);
    ExpectPoint(point, -0.5f, 0.5f, 4);
    const float quarter[9] = {0, 1, 0, -1, 0, 0, 0, 0, 1};
    ExpectRows(orientation, quarter);
}

TEST_F(SurfaceAttachmentTest, CornersArePlacedByThePartsWorldTransform)
{
    FakeTriangleTracker* tracker = mWorld.NewTracker(4);
    const float moved[3] = {10, 0, 0};
    mPart->mpModelInstance->mTransform.SetPosition(moved);
    cEditorSurfaceAttachment attachment;
    const float p[3] = {10.5f, 0.5f, 0};
    attachment.Attach(mPart, tracker, p);
    float point[3];
    Matrix3 orientation;
    attachment.Evaluate(point, orientation);
    ExpectPoint(point, 10.5f, 0.5f, 0);
    ExpectPoint(attachment.mWeights, 0.5f, 0.25f, 0.25f);
}

} // namespace
