// The sprite views and the baked level of detail. Expected values by hand: bounds reaching 3
// in x and 5 in z give t = 3 (half the height, 2.5, is smaller); the side atlas looks from -y
// (top left), +y (top right), -x (bottom left) and +x (bottom right) at height t; d = 25 gives
// 20, 24 and 400.
#include "bake/stages/sprites/SpriteViews.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace BakeSprites;

namespace {

TEST(SpriteViews, TheHalfExtentIsTheLargestReachOrHalfTheHeight)
{
    const struct
    {
        float mMin[3], mMax[3];
        float mT;
    } cases[] = {
        {{-1, -1, 0}, {3, 1, 5}, 3.0f},
        {{-1, -4, 0}, {3, 1, 5}, 4.0f},
        {{-1, -1, 0}, {1, 1, 9}, 4.5f},
        {{-2, 0, 0}, {0, 0, 0}, 2.0f},
    };
    for (const auto& c : cases)
        EXPECT_EQ(SpriteHalfExtent(c.mMin, c.mMax), c.mT);
    float nearPlane = 0, farPlane = 0;
    SpriteDepthRange(3.0f, nearPlane, farPlane);
    EXPECT_EQ(nearPlane, 0.0001f);
    EXPECT_EQ(farPlane, 7.0f);
}

// Where a view's camera looks: the third rotation row turned the camera's forward axis, taken
// here as the direction from the camera to the model's axis at its height.
TEST(SpriteViews, TheAtlasPlacesMinusYPlusYMinusXPlusX)
{
    const float t = 3.0f;
    const auto views = SideViews(t);
    const struct
    {
        uint32_t mX, mY;
        float mCamera[3];
    } expected[] = {
        {0, 0, {0, -3, 3}}, {256, 0, {0, 3, 3}}, {0, 256, {-3, 0, 3}}, {256, 256, {3, 0, 3}}};
    for (size_t i = 0; i < 4; ++i)
    {
        SCOPED_TRACE(i);
        EXPECT_EQ(views[i].mViewport[0], expected[i].mX);
        EXPECT_EQ(views[i].mViewport[1], expected[i].mY);
        EXPECT_EQ(views[i].mViewport[2], 256u);
        EXPECT_EQ(views[i].mViewport[3], 256u);
        for (int k = 0; k < 3; ++k)
            EXPECT_EQ(views[i].mCamera[k], expected[i].mCamera[k]);
        // Each rotation is a proper one (rows orthonormal, determinant 1) keeping z up.
        const auto& r = views[i].mRotation;
        const float det = r[0][0] * (r[1][1] * r[2][2] - r[1][2] * r[2][1]) -
                          r[0][1] * (r[1][0] * r[2][2] - r[1][2] * r[2][0]) +
                          r[0][2] * (r[1][0] * r[2][1] - r[1][1] * r[2][0]);
        EXPECT_EQ(det, 1.0f);
        EXPECT_EQ(r[2][2], 1.0f);
        // The second row points from the camera towards the axis.
        const float toAxis[2] = {-expected[i].mCamera[0] / t, -expected[i].mCamera[1] / t};
        EXPECT_EQ(r[1][0], toAxis[0]);
        EXPECT_EQ(r[1][1], toAxis[1]);
    }
    const SpriteView top = TopView(t);
    EXPECT_EQ(top.mViewport[2], 512u);
    EXPECT_EQ(top.mCamera[2], 6.0f);
    EXPECT_EQ(top.mRotation[1][2], -1.0f); // looking down
}

TEST(SpriteViews, TheBakedLevelFollowsTheDistance)
{
    const BakedLodLevel level = MakeBakedLodLevel(kDefaultLodDistance);
    EXPECT_FLOAT_EQ(level.mNear, 20.0f);
    EXPECT_FLOAT_EQ(level.mFar, 24.0f);
    EXPECT_FLOAT_EQ(level.mNearSquared, 400.0f);
    EXPECT_EQ(level.mKind, 2);
    EXPECT_FLOAT_EQ(MakeBakedLodLevel(10.0f).mNearSquared, 64.0f);
}

} // namespace
