// The spine's outline and the limb placement along it. Expected points of the two-vertebra
// fixture come from outline_reference.py beside this file (numpy, apart from the program).

#include "editor/tools/spine/tests/SpineTestFixture.h"

#include "editor/tools/spine/SpineOutline.h"

#include <cmath>

namespace {

class SpineOutlineTest : public SpineTest
{
protected:
    // Head of size 0.5 at (y, z) = (-0.5, 0), tail of size 0.8 at (0.5, 0.1): circles apart.
    void Place(float headY, float headZ, float tailY, float tailZ)
    {
        MakeWorld(2);
        mHead = mWorld->GetHead();
        mTail = mWorld->GetTail();
        mHead->mScale = 0.5f;
        mTail->mScale = 0.8f;
        const float h[3] = {0, headY, headZ}, t[3] = {0, tailY, tailZ};
        mHead->SetPosition(h);
        mTail->SetPosition(t);
    }
    cEditorRigblock* Limb(float x, float y, float z)
    {
        auto* part = new cEditorRigblock;
        part->AddRef();
        part->SetModel(mModel);
        mModel->AddRigblock(part);
        const float p[3] = {x, y, z};
        part->SetPosition(p);
        mHead->AddChild(part);
        part->Release();
        return part;
    }
    cEditorRigblock* mHead = nullptr;
    cEditorRigblock* mTail = nullptr;
};

void ExpectPoint(const OutlinePoint& p, float y, float z)
{
    EXPECT_NEAR(p.y, y, 2e-4f);
    EXPECT_NEAR(p.z, z, 2e-4f);
}

TEST_F(SpineOutlineTest, SeparateCirclesGiveArcsAndTangents)
{
    Place(-0.5f, 0.0f, 0.5f, 0.1f);
    ASSERT_TRUE(mWorld->BuildOutline());
    const cOutlinePath* top = mWorld->GetTopOutline();
    const cOutlinePath* bottom = mWorld->GetBottomOutline();
    ASSERT_NE(top, nullptr);
    ASSERT_NE(bottom, nullptr);
    ASSERT_EQ(top->GetSegmentCount(), 3u);
    EXPECT_TRUE(top->IsArc(0));
    EXPECT_FALSE(top->IsArc(1));
    EXPECT_TRUE(top->IsArc(2));
    ASSERT_EQ(bottom->GetSegmentCount(), 3u);
    EXPECT_NEAR(top->GetLength(), 1.4656321f, 2e-4f);
    EXPECT_NEAR(bottom->GetLength(), 1.4586301f, 2e-4f);
    // Both start at the head's far point and end at the tail's.
    ExpectPoint(top->PointAt(0), -0.5f - 0.1122685f, -0.0799659f);
    ExpectPoint(bottom->PointAt(0), -0.5f - 0.1122685f, -0.0799659f);
    ExpectPoint(top->PointAt(1), 0.5f + 0.1796296f, 0.1f - 0.1279454f);
    ExpectPoint(bottom->PointAt(1), 0.5f + 0.1796296f, 0.1f - 0.1279454f);
    ExpectPoint(top->PointAt(0.5f), 0.0524468f, 0.0993246f);
    ExpectPoint(bottom->PointAt(0.5f), 0.0528989f, -0.2007338f);
    // The vertebrae got their parameters: the head's centre lies before the tail's.
    EXPECT_LT(mHead->mSpineParameter, mTail->mSpineParameter);
}

TEST_F(SpineOutlineTest, ParameterOfAPointMatchesTheReference)
{
    Place(-0.5f, 0.0f, 0.5f, 0.1f);
    ASSERT_TRUE(mWorld->BuildOutline());
    cEditorRigblock* limb = Limb(0.2f, 0.1f, 0.0f);
    float t = 0, ratio = 0;
    mWorld->ParameterOfPart(limb, t, ratio);
    EXPECT_NEAR(t, 0.5325465f, 1e-3f);
    EXPECT_NEAR(ratio, 0.3426229f, 2e-3f);
}

TEST_F(SpineOutlineTest, LimbHalfwayIsPlacedOnTheWidestPart)
{
    Place(-0.5f, 0.0f, 0.5f, 0.1f);
    ASSERT_TRUE(mWorld->BuildOutline());
    cEditorRigblock* right = Limb(0.3f, 0.0f, 0.0f);
    cEditorRigblock* left = Limb(-0.3f, 0.0f, 0.0f);
    mWorld->PlaceLimbAtParameter(right, 0.5f, 0.5f, nullptr);
    mWorld->PlaceLimbAtParameter(left, 0.5f, 0.5f, nullptr);
    // h = |top(0.5) - bottom(0.5)| / 2 = 0.1500294, at the middle of the cross segment.
    EXPECT_NEAR(right->mPosition[0], 0.1500294f, 2e-4f);
    EXPECT_NEAR(left->mPosition[0], -0.1500294f, 2e-4f);
    EXPECT_NEAR(right->mPosition[1], (0.0524468f + 0.0528989f) / 2, 2e-4f);
    EXPECT_NEAR(right->mPosition[2], (0.0993246f - 0.2007338f) / 2, 2e-4f);
}

TEST_F(SpineOutlineTest, StartPointOnANeighbourFails)
{
    // The tail's circle passes through the head's far point (its centre right above it).
    Place(0.0f, 0.0f, -0.1122685f, -0.0799659f + 0.1796296f + 0.1279454f);
    EXPECT_FALSE(mWorld->BuildOutline());
    EXPECT_EQ(mWorld->GetTopOutline(), nullptr);
    EXPECT_EQ(mWorld->GetBottomOutline(), nullptr);
    // Without outlines the operations do nothing.
    cEditorRigblock* limb = Limb(0.3f, 0.0f, 0.0f);
    float t = 7, ratio = 7;
    mWorld->ParameterOfPart(limb, t, ratio);
    EXPECT_EQ(t, 7.0f);
    EXPECT_EQ(mWorld->FirstLimbPart(), nullptr);
}

TEST_F(SpineOutlineTest, RemapStretchesAndZeroIntervalsTakeTheNewEnd)
{
    Place(-0.5f, 0.0f, 0.5f, 0.1f);
    ASSERT_TRUE(mWorld->BuildOutline());
    cEditorRigblock* a = Limb(0.3f, 0, 0);
    cEditorRigblock* b = Limb(0.3f, 0, 0);
    a->mSpineParameter = 0.25f;
    b->mSpineParameter = 0.4f;
    a->mCrossRatio = 0.3f;
    // [0, 0.4, 0.4, 1] -> [0, 0.2, 0.6, 1]: 0.25 in the first interval becomes 0.125; 0.4 lies
    // at the end of the first interval (0.2).
    mWorld->RemapLimbParameters({0, 0.4f, 0.4f, 1}, {0, 0.2f, 0.6f, 1});
    EXPECT_NEAR(a->mSpineParameter, 0.125f, 1e-6f);
    EXPECT_NEAR(b->mSpineParameter, 0.2f, 1e-6f);
    EXPECT_FLOAT_EQ(a->mCrossRatio, 0.3f);
    // A zero-length first interval: the parameter at it takes the new breakpoint, no NaN.
    b->mSpineParameter = 0.0f;
    mWorld->RemapLimbParameters({0, 0, 1}, {0, 0.3f, 1});
    EXPECT_FLOAT_EQ(b->mSpineParameter, 0.3f);
}

TEST(SpineOutlinePrimitives, CrossingsAndSides)
{
    cOutlineCircle a, b;
    a.mCentre = {0, 0};
    a.mRadius = 1;
    b.mCentre = {1, 0};
    b.mRadius = 1;
    OutlinePoint p[2];
    ASSERT_EQ(IntersectCircles(a, b, p), 2);
    // Unit circles one apart cross at (0.5, +-sqrt(3)/2).
    EXPECT_NEAR(p[0].y, 0.5f, 1e-6f);
    EXPECT_NEAR(std::fabs(p[0].z), 0.8660254f, 1e-6f);
    b.mCentre = {3, 0};
    EXPECT_EQ(IntersectCircles(a, b, p), 0);
    float t[2];
    ASSERT_EQ(IntersectLineCircle({-2, 0}, {1, 0}, a, t), 2);
    EXPECT_NEAR(t[0], 1.0f, 1e-6f);
    EXPECT_NEAR(t[1], 3.0f, 1e-6f);
    EXPECT_TRUE(IsRightOfLine({0, 0}, {0, 1}, {1, 0}));
    EXPECT_FALSE(IsRightOfLine({0, 0}, {0, 1}, {-1, 0}));
    // The ratio along a cross segment, and 0 for one whose ends meet (no division by zero).
    EXPECT_FLOAT_EQ(CrossRatio({0, 1}, {0, -1}, {0, 0.5f}), 0.25f);
    EXPECT_EQ(CrossRatio({0.3f, 0.2f}, {0.3f, 0.2f}, {0.3f, 0.2f}), 0.0f);
    cOutlinePath empty;
    EXPECT_EQ(empty.PointAt(0.5f).y, 0.0f);
}

} // namespace
