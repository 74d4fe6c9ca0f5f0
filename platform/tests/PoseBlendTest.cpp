#include "platform/src/animation/PoseBlend.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

using namespace tz::anim;

namespace {

constexpr float kPi = 3.14159265f;

void AboutZ(float q[4], float degrees)
{
    const float h = degrees * kPi / 360;
    q[0] = 0;
    q[1] = 0;
    q[2] = std::sin(h);
    q[3] = std::cos(h);
}

} // namespace

TEST(PoseBlendTest, RotationRuleBranches)
{
    float a[4], b[4], out[4];
    // Identical quaternions through the linear branch: the same, normalised.
    AboutZ(a, 30);
    InterpolateRotation(out, a, a, 0.3f);
    for (int i = 0; i < 4; ++i)
        EXPECT_NEAR(out[i], a[i], 1e-6f);
    // 170 degrees apart: the spherical branch lands on 85 degrees.
    AboutZ(a, 0);
    AboutZ(b, 170);
    InterpolateRotation(out, a, b, 0.5f);
    float expect[4];
    AboutZ(expect, 85);
    for (int i = 0; i < 4; ++i)
        EXPECT_NEAR(out[i], expect[i], 1e-5f);
    // q and -q: after the sign flip every weight gives q (up to sign).
    AboutZ(a, 40);
    const float neg[4] = {-a[0], -a[1], -a[2], -a[3]};
    for (float t : {0.0f, 0.25f, 0.5f, 1.0f}) {
        InterpolateRotation(out, a, neg, t);
        const float d = out[0] * neg[0] + out[1] * neg[1] + out[2] * neg[2] + out[3] * neg[3];
        EXPECT_NEAR(std::fabs(d), 1.0f, 1e-5f) << t;
    }
    // In place, with scalars after the rotations.
    alignas(16) float block[6] = {0, 0, 0, 1, 2, 4};
    alignas(16) float other[6] = {0, 0, 0, 1, 4, 8};
    AboutZ(other, 60);
    InterpolateValues(block, block, other, MakeLayout(1, 2), 0.5f);
    AboutZ(expect, 30);
    EXPECT_NEAR(block[2], expect[2], 1e-5f);
    EXPECT_NEAR(block[4], 3, 1e-6f);
    EXPECT_NEAR(block[5], 6, 1e-6f);
}

TEST(PoseBlendTest, BlendPosesChoosesWeightsAtTheThreshold)
{
    // d exactly 0.999: linear weights (the sum is not normalised).
    alignas(16) float a[4] = {0, 0, 0, 1};
    alignas(16) float b[4] = {0, 0, std::sqrt(1 - 0.999f * 0.999f), 0.999f};
    alignas(16) float out[4];
    BlendPoses(out, MakeLayout(1, 0), a, MakeLayout(1, 0), b, MakeLayout(1, 0), 0.5f, nullptr);
    EXPECT_FLOAT_EQ(out[3], 0.5f * 1 + 0.5f * 0.999f);
    EXPECT_FLOAT_EQ(out[2], 0.5f * b[2]);
    // Below it: spherical weights.
    b[3] = 0.99f;
    b[2] = std::sqrt(1 - 0.99f * 0.99f);
    BlendPoses(out, MakeLayout(1, 0), a, MakeLayout(1, 0), b, MakeLayout(1, 0), 0.5f, nullptr);
    const float theta = std::acos(0.99f);
    const float w = std::sin(0.5f * theta) / std::sin(theta);
    EXPECT_NEAR(out[3], w * (1 + 0.99f), 1e-5f);
    EXPECT_GT(out[3], 0.5f * (1 + 0.99f));
    // A flip flag negates b's rotation before blending.
    const uint32_t flips[1] = {1};
    const float nb[4] = {-b[0], -b[1], -b[2], -b[3]};
    alignas(16) float flipped[4];
    BlendPoses(flipped, MakeLayout(1, 0), a, MakeLayout(1, 0), nb, MakeLayout(1, 0), 0.5f, flips);
    for (int i = 0; i < 4; ++i)
        EXPECT_NEAR(flipped[i], out[i], 1e-6f);
}

TEST(PoseBlendTest, BlendPosesOfDifferentLayouts)
{
    // a: two rotations and one scalar; b: three rotations and two scalars.
    alignas(16) float a[12] = {0, 0, 0, 1, 0, 0, 0, 1, 10};
    alignas(16) float b[16] = {0, 0, 0, 1, 0, 0, 0, 1, 0, 1, 0, 0, 20, 7};
    alignas(16) float out[20];
    std::memset(out, 0x7F, sizeof out);
    BlendPoses(out, MakeLayout(3, 2), a, MakeLayout(2, 1), b, MakeLayout(3, 2), 0.5f, nullptr);
    EXPECT_FLOAT_EQ(out[3], 1);
    EXPECT_FLOAT_EQ(out[7], 1);
    EXPECT_FLOAT_EQ(out[9], 1); // the third rotation copied from b
    EXPECT_FLOAT_EQ(out[12], 15);
    EXPECT_FLOAT_EQ(out[13], 7); // the second scalar copied from b
    // An output with less room than the longer input gets no more than it holds.
    alignas(16) float small[12];
    std::memset(small, 0x7F, sizeof small);
    BlendPoses(small, MakeLayout(2, 1), a, MakeLayout(2, 1), b, MakeLayout(3, 2), 0.5f, nullptr);
    EXPECT_FLOAT_EQ(small[8], 15); // the scalar follows the output's own two rotations
    uint32_t untouched;
    std::memcpy(&untouched, &small[9], 4);
    EXPECT_EQ(untouched, 0x7F7F7F7Fu);
}

TEST(PoseBlendTest, BlendPosesOfOppositeRotationsStaysUnit)
{
    // q and -q without a flip: the blend turns once around, through rotations of unit
    // length; halfway it is perpendicular to both, at the end it is -q.
    alignas(16) float a[4], b[4], out[4];
    AboutZ(a, 40);
    for (int c = 0; c < 4; ++c)
        b[c] = -a[c];
    for (float t : {0.0f, 0.25f, 0.5f, 0.75f, 1.0f}) {
        BlendPoses(out, MakeLayout(1, 0), a, MakeLayout(1, 0), b, MakeLayout(1, 0), t, nullptr);
        const float length = std::sqrt(out[0] * out[0] + out[1] * out[1] + out[2] * out[2] + out[3] * out[3]);
        const float d = out[0] * a[0] + out[1] * a[1] + out[2] * a[2] + out[3] * a[3];
        EXPECT_NEAR(length, 1.0f, 1e-5f) << t;
        EXPECT_NEAR(d, std::cos(t * kPi), 1e-5f) << t; // the angle from a grows with t up to half a turn
    }
    // Nearly opposite (b is -a turned by 0.2 degrees): still unit, and halfway about a
    // quarter of the 4D circle from each end.
    AboutZ(b, 40.2f);
    for (float& c : b)
        c = -c;
    const float ab = a[0] * b[0] + a[1] * b[1] + a[2] * b[2] + a[3] * b[3];
    BlendPoses(out, MakeLayout(1, 0), a, MakeLayout(1, 0), b, MakeLayout(1, 0), 0.5f, nullptr);
    const float length = std::sqrt(out[0] * out[0] + out[1] * out[1] + out[2] * out[2] + out[3] * out[3]);
    EXPECT_NEAR(length, 1.0f, 1e-5f);
    const float half = std::acos(ab) / 2;
    EXPECT_NEAR(out[0] * a[0] + out[1] * a[1] + out[2] * a[2] + out[3] * a[3], std::cos(half), 1e-4f);
    EXPECT_NEAR(out[0] * b[0] + out[1] * b[1] + out[2] * b[2] + out[3] * b[3], std::cos(half), 1e-4f);
}
