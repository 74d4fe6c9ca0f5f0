#include "animation/runtime/maths/AnimMaths.h"
#include "animation/runtime/bodies/ChannelTargets.h"
#include "animation/runtime/rigs/CreatureRig.h"
#include "animation/runtime/tests/support/BodyFixtures.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

void ExpectColumn(const Matrix3& m, int c, float x, float y, float z)
{
    EXPECT_NEAR(m[c], x, 1e-5f) << "column " << c;
    EXPECT_NEAR(m[3 + c], y, 1e-5f) << "column " << c;
    EXPECT_NEAR(m[6 + c], z, 1e-5f) << "column " << c;
}

// Unit columns, mutually perpendicular, determinant +1.
void ExpectRotation(const Matrix3& m)
{
    float col[3][3];
    for (int c = 0; c < 3; ++c)
        for (int r = 0; r < 3; ++r)
            col[c][r] = m[r * 3 + c];
    for (int a = 0; a < 3; ++a)
        for (int b = 0; b < 3; ++b)
        {
            const float dot = col[a][0] * col[b][0] + col[a][1] * col[b][1] + col[a][2] * col[b][2];
            EXPECT_NEAR(dot, a == b ? 1.0f : 0.0f, 1e-5f);
        }
    const float det = col[0][0] * (col[1][1] * col[2][2] - col[1][2] * col[2][1]) -
                      col[0][1] * (col[1][0] * col[2][2] - col[1][2] * col[2][0]) +
                      col[0][2] * (col[1][0] * col[2][1] - col[1][1] * col[2][0]);
    EXPECT_NEAR(det, 1.0f, 1e-5f);
}

const float kZero[3] = {0, 0, 0};
const float kUp[3] = {0, 0, 1};
const float kIdentity[4] = {0, 0, 0, 1};

} // namespace

TEST(ChannelTargetsTest, BasisFromDirectionPutsTheDirectionInItsColumn)
{
    Matrix3 m;
    float length = 0;
    const float ahead[3] = {2, 0, 0};
    BasisFromDirection(m, kZero, ahead, &length, 0, 2, kUp);
    EXPECT_FLOAT_EQ(length, 2.0f);
    ExpectColumn(m, 0, 1, 0, 0);
    ExpectColumn(m, 1, 0, 1, 0);
    ExpectColumn(m, 2, 0, 0, 1);

    // Axis 1 along -y: the remaining column 0 is not (1 + 1) mod 3, so it takes -side.
    const float back[3] = {0, -3, 0};
    BasisFromDirection(m, kZero, back, nullptr, 1, 2, kUp);
    ExpectColumn(m, 0, -1, 0, 0);
    ExpectColumn(m, 1, 0, -1, 0);
    ExpectColumn(m, 2, 0, 0, 1);
    ExpectRotation(m);

    // Straight up along up: a perpendicular pair is made instead.
    const float above[3] = {0, 0, 5};
    BasisFromDirection(m, kZero, above, nullptr, 0, 2, kUp);
    ExpectColumn(m, 0, 0, 0, 1);
    ExpectRotation(m);

    // No distance: the identity.
    BasisFromDirection(m, ahead, ahead, &length, 0, 2, kUp);
    EXPECT_FLOAT_EQ(length, 0.0f);
    ExpectColumn(m, 0, 1, 0, 0);
    ExpectColumn(m, 1, 0, 1, 0);
    ExpectColumn(m, 2, 0, 0, 1);
}

TEST(ChannelTargetsTest, LookAtFrameTurnsMinusYTowardTheTargetAndSoftensBehind)
{
    Matrix3 m;
    // Straight ahead (-y): the identity.
    const float ahead[3] = {0, -5, 0};
    LookAtFrame(m, kIdentity, kIdentity, ahead, kZero);
    ExpectColumn(m, 0, 1, 0, 0);
    ExpectColumn(m, 1, 0, 1, 0);
    ExpectColumn(m, 2, 0, 0, 1);

    // Straight behind (c = -1): the bent direction f k + d stays on the forward side, a valid
    // basis still facing -y.
    const float behind[3] = {0, 5, 0};
    LookAtFrame(m, kIdentity, kIdentity, behind, kZero);
    ExpectRotation(m);
    ExpectColumn(m, 1, 0, 1, 0);

    // To the side (c = 0): k = smoothstep(-0.3, 0.7, 0) 0.5 + 0.2 = 0.308 and d = normalise(
    // (1, -0.308, 0)) = (0.955696, -0.294354, 0); column 1 is -d.
    const float side[3] = {5, 0, 0};
    LookAtFrame(m, kIdentity, kIdentity, side, kZero);
    ExpectRotation(m);
    ExpectColumn(m, 1, -0.955696f, 0.294354f, 0);
    ExpectColumn(m, 2, 0, 0, 1);
}

class ChannelTargetBodyTest : public BodyTest
{
protected:
    void SetUp() override
    {
        BodyTest::SetUp();
        mRig = LoadRig("plant.blocks");
        mBody = NewBody(mRig);
        ASSERT_GE(mBody->joints.size(), 2u);
        ASSERT_EQ(mBody->joints[1].block, &mRig->blocks[1]);
        mRig->blocks[1].reach = 100.0f; // nothing here is out of reach
        mRig->blocks[1].pathLength = 2.0f;
    }
    // Joint 1 sits at (0.4, 0, 0.5) in the rig with the identity orientation.
    void Target(const ChannelTargetInput& input, float p[3], float q[4])
    {
        const float reference[3] = {0, 0, 1};
        ComputeChannelTarget(input, *mBody, 1, reference, kIdentity, p, q);
    }

    cCreatureRig* mRig = nullptr;
    cCreatureInstance* mBody = nullptr;
};

TEST_F(ChannelTargetBodyTest, PositionsRelativeToTheBaseWithMirrorPlanarAndLengthScale)
{
    ASSERT_FLOAT_EQ(mRig->blocks[1].position[0], 0.4f);
    const float sample[3] = {0.1f, 0.2f, 0.3f};
    struct Case
    {
        uint32_t mode;
        uint32_t posFlags;
        bool mirrored;
        float expected[3];
    };
    const Case cases[] = {
        {0, 0x10 | 0x20, false, {0.5f, 0.2f, 0.8f}},
        {0, 0x10 | 0x20, true, {0.3f, 0.2f, 0.8f}},
        {0x10, 0x10 | 0x20, false, {0.5f, 0.2f, 0.35f}},        // z = (1 - 0.3) x base z
        {0, 0x10 | 0x20 | 0x80, false, {0.6f, 0.4f, 1.1f}},     // scaled by the path length 2
        {0, 0x10, false, {0.1f, 0.2f, 0.3f}},                   // not relative: the sample itself
        {0, 0x20, false, {0.4f, 0.0f, 0.5f}},                   // POS inactive: the base
    };
    for (const Case& c : cases)
    {
        ChannelTargetInput input;
        input.mode = c.mode;
        input.posFlags = c.posFlags;
        input.samplePosition = sample;
        input.mirrored = c.mirrored;
        float p[3], q[4];
        Target(input, p, q);
        for (int k = 0; k < 3; ++k)
            EXPECT_NEAR(p[k], c.expected[k], 1e-5f) << std::hex << c.mode << " " << c.posFlags << " " << k;
    }
}

TEST_F(ChannelTargetBodyTest, FollowingASecondaryPointBuildsTheFrameTowardIt)
{
    // From the base (0.4, 0, 0.5) to (0.4, -2, 0.5): L = 2, columns (0, -1, 0), (1, 0, 0), z.
    // v = (0.5, 0.1, 0.2): x = 1, y = 0.2, z = 0.4, so base + (0.2, -1, 0.4).
    const float point[3] = {0.4f, -2.0f, 0.5f};
    const float sample[3] = {0.5f, 0.1f, 0.2f};
    ChannelTargetInput input;
    input.mode = kSecondaryFollows;
    input.secondaryPoint = point;
    input.posFlags = 0x10;
    input.samplePosition = sample;
    float p[3], q[4];
    Target(input, p, q);
    EXPECT_NEAR(p[0], 0.6f, 1e-5f);
    EXPECT_NEAR(p[1], -1.0f, 1e-5f);
    EXPECT_NEAR(p[2], 0.9f, 1e-5f);
    // Mirrored: the side column turns round.
    input.mirrored = true;
    Target(input, p, q);
    EXPECT_NEAR(p[0], 0.2f, 1e-5f);
}

TEST_F(ChannelTargetBodyTest, RotationsOnTheRestPoseMirroredOrLookingAtTheTarget)
{
    const float h = std::sqrt(0.5f);
    const float quarterZ[4] = {0, 0, h, h};
    ChannelTargetInput input;
    input.rotFlags = 0x10 | 0x20;
    input.sampleRotation = quarterZ;
    float p[3], q[4];
    Target(input, p, q);
    EXPECT_NEAR(q[2], h, 1e-6f);
    EXPECT_NEAR(q[3], h, 1e-6f);
    input.mirrored = true;
    Target(input, p, q);
    EXPECT_NEAR(q[2], -h, 1e-6f);
    // Looking at a point straight ahead of the joint: the look frame is the identity, so the
    // rotation is the frame (0x20) or the frame times the sample (0x40).
    const float ahead[3] = {0.4f, -3.0f, 0.5f};
    input.mirrored = false;
    input.mode = kSecondaryFollows | 2;
    input.secondaryPoint = ahead;
    Target(input, p, q);
    EXPECT_NEAR(std::fabs(q[3]), 1.0f, 1e-5f);
    input.rotFlags = 0x10 | 0x40;
    Target(input, p, q);
    EXPECT_NEAR(std::fabs(q[2]), h, 1e-5f);
    EXPECT_NEAR(std::fabs(q[3]), h, 1e-5f);
    // Modes 4 and 6 hold the rest rotation.
    input.mode = kSecondaryFollows | 4;
    Target(input, p, q);
    EXPECT_NEAR(q[3], 1.0f, 1e-6f);
}
