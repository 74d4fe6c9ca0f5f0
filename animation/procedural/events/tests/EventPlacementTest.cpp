// Event placement: base places, scales, offsets, the ground, orientations and mirroring.
#include "Core/AxlKernel/time/ProgramRand.h"
#include "animation/procedural/events/EventPlacement.h"
#include "animation/procedural/solver/SolverMaths.h"
#include "animation/runtime/maths/AnimMaths.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace {

using namespace ProceduralAnim::Events;

// The outputs start at 9, a value none of the cases expects, so one that was not written shows up.
// The random point starts at 0 because it is an input as well.
struct Placed
{
    bool ok = false;
    float position[3] = {9, 9, 9};
    float motion[3] = {9, 9, 9};
    float orientation[4] = {9, 9, 9, 9};
    float scale = 9;
    float randomPoint[3] = {0, 0, 0};
};

// Calls the placement with its outputs pointing into the returned struct. The own instance comes
// before the target, and a seed lets a test hand in the random point of an earlier result.
Placed Place(uint32_t word, const PlacementInstance* own, const PlacementInstance* target, int32_t joint,
             bool randomise = false, const float* parameter = nullptr, Placed seed = {})
{
    // The copy has to come before the call, which reads the stored random point when it is not
    // told to draw a new one.
    Placed p = seed;
    PlacementOutputs out{p.position, p.motion, p.orientation, &p.scale, p.randomPoint};
    const float zero[3] = {0, 0, 0};
    p.ok = PlaceEventTarget(randomise, 0, word, parameter, own, target, joint, out, p.position, zero);
    return p;
}

// A creature with two joints mirrored at x 0.5 and -0.5, away from the origin on y so that joint
// and creature offsets can be told apart.
class EventPlacementTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        mJoints.resize(2);
        mJoints[0].position[0] = 0.5f;
        mJoints[0].restPosition[0] = 0.5f;
        mJoints[1].position[0] = -0.5f;
        mJoints[1].restPosition[0] = -0.5f;
        // Half extents (1, 2, 2) have length 3, which gives round numbers in the scale checks.
        mJoints[0].halfExtents[0] = 1;
        mJoints[0].halfExtents[1] = mJoints[0].halfExtents[2] = 2;
        // Joints changed after this are seen through the instance, which the tests use.
        mCreature.joints = mJoints;
        mCreature.position[1] = 10;
        mCreature.bodySize[0] = mCreature.bodySize[1] = mCreature.bodySize[2] = 2;
        // The box runs from -1 to 1 in x and y and from 0 to 2 in z, so its centre is (0, 0, 1)
        // and its top is at 2.
        mCreature.bodyBoxMin[0] = mCreature.bodyBoxMin[1] = -1;
        mCreature.creatureSize = 3;
    }
    std::vector<PlacementJoint> mJoints;
    PlacementInstance mCreature;
};

TEST_F(EventPlacementTest, NoInstanceAndTypeZeroIsTheOrigin)
{
    const Placed p = Place(0, nullptr, nullptr, -1);
    ASSERT_TRUE(p.ok);
    for (int i = 0; i < 3; ++i)
    {
        EXPECT_EQ(p.position[i], 0.0f);
        EXPECT_EQ(p.motion[i], 0.0f);
    }
    EXPECT_EQ(p.orientation[3], 1.0f);
    EXPECT_EQ(p.scale, 1.0f);
    // Type 3 needs an instance, type 10 fails though a target is given, and type 0 works only
    // without a target.
    EXPECT_FALSE(Place(3, nullptr, nullptr, -1).ok);
    EXPECT_FALSE(Place(10, nullptr, &mCreature, 0).ok);
    EXPECT_FALSE(Place(0, nullptr, &mCreature, 0).ok);
}

TEST_F(EventPlacementTest, LinkedPlacesOfTheOwnInstance)
{
    PlacementInstance own;
    own.position[0] = 1;
    // Quaternions are stored x, y, z, w, so equal z and w of the square root of a half make 90
    // degrees.
    own.orientation[2] = own.orientation[3] = std::sqrt(0.5f); // a quarter turn about z
    own.linkPoint[0] = 2;
    own.linkMode = 0;
    Placed p = Place(5, &own, nullptr, -1);
    ASSERT_TRUE(p.ok);
    // The link point (2, 0, 0) turns into (0, 2, 0) and is added to the instance's place (1, 0,
    // 0).
    EXPECT_NEAR(p.position[0], 1, 1e-6f);
    EXPECT_NEAR(p.position[1], 2, 1e-6f);
    own.linkMode = 1;
    p = Place(6, &own, nullptr, -1);
    // In this mode the link point is used as it is: turned and added as before, x would be 1.
    EXPECT_NEAR(p.position[0], 2, 1e-6f);
    own.linkMode = 2;
    EXPECT_FALSE(Place(7, &own, nullptr, -1).ok);
}

// Each word is a place type in the low bits joined with one scale flag; the scale falls back to 1
// when its source is not there.
TEST_F(EventPlacementTest, Scales)
{
    const float parameter = 0.25f;
    mCreature.scale = 1;
    EXPECT_FLOAT_EQ(Place(1 | 0x8000, nullptr, &mCreature, 0).scale, 6.0f); // 2 |(1, 2, 2)|
    // Without a joint the size of the whole creature, 3, stands in for the joint's.
    EXPECT_FLOAT_EQ(Place(1 | 0x8000, nullptr, &mCreature, -1).scale, 3.0f);
    EXPECT_FLOAT_EQ(Place(1 | 0x100, nullptr, &mCreature, 0, false, &parameter).scale, 0.25f);
    // The flag asks for the parameter, but none is passed, so the scale stays 1.
    EXPECT_FLOAT_EQ(Place(1 | 0x100, nullptr, &mCreature, 0).scale, 1.0f);
    mCreature.scale = 2;
    EXPECT_FLOAT_EQ(Place(1 | 0x80, nullptr, &mCreature, 0).scale, 2.0f);
    EXPECT_FLOAT_EQ(Place(0x80, nullptr, nullptr, -1).scale, 1.0f);
    EXPECT_FLOAT_EQ(Place(0x8000, nullptr, nullptr, -1).scale, 1.0f);
}

// The first call draws a point and stores it in the result; the second gets that result as its
// seed and must land on the same place without drawing again.
TEST_F(EventPlacementTest, StoredRandomPointsRepeat)
{
    // A fixed seed keeps the drawn point the same from run to run.
    Zo::StdC::SeedProgramRand(5);
    const Placed first = Place(1 | 0x20000, nullptr, &mCreature, 0, true);
    ASSERT_TRUE(first.ok);
    // The point may lie anywhere in the joint's box, on either side of its centre.
    for (int i = 0; i < 3; ++i)
        EXPECT_LE(std::fabs(first.randomPoint[i]), mJoints[0].halfExtents[i]);
    const Placed again = Place(1 | 0x20000, nullptr, &mCreature, 0, false, nullptr, first);
    for (int i = 0; i < 3; ++i)
    {
        EXPECT_EQ(again.randomPoint[i], first.randomPoint[i]);
        EXPECT_EQ(again.position[i], first.position[i]);
    }
    // The joint at (0.5, 0, 0) of a creature at (0, 10, 0), unrotated.
    EXPECT_FLOAT_EQ(first.position[0], 0.5f + first.randomPoint[0]);
    EXPECT_FLOAT_EQ(first.position[1], 10 + first.randomPoint[1]);
}

TEST_F(EventPlacementTest, OffsetsAndTheBodyBoxTop)
{
    mJoints[0].partOrigin[2] = 0.25f;
    mJoints[0].effectsOrigin[1] = 0.5f;
    mCreature.scale = 2;
    // The part origin 0.25 times the creature's scale 2.
    EXPECT_FLOAT_EQ(Place(1 | 0x2000, nullptr, &mCreature, 0).position[2], 0.5f);
    // The two flags together select the effects origin: 0.5 x 2 added to the creature's y of 10.
    EXPECT_FLOAT_EQ(Place(1 | 0x22000, nullptr, &mCreature, 0).position[1], 11.0f);
    // Without a joint the centre of the body box: (-1 + 1, -1 + 1, 0 + 1) x 2.
    EXPECT_FLOAT_EQ(Place(1 | 0x2000, nullptr, &mCreature, -1).position[2], 2.0f);
    // Onto the top of the body box: (0 + 2) x 2.
    EXPECT_FLOAT_EQ(Place(1 | 0x11000, nullptr, &mCreature, 0).position[2], 4.0f);
}

TEST_F(EventPlacementTest, GroundSnapsOnFlatAndSphericalWorlds)
{
    PlacementInstance own;
    // Answers a different height for mode 1 than for the others, so the result shows which mode
    // was asked for. The normal (0, 0.6, 0.8) has length 1.
    own.ground = [](const float*, float normal[3], int32_t mode) {
        normal[0] = 0;
        normal[1] = 0.6f;
        normal[2] = 0.8f;
        return mode == 1 ? 7.0f : 5.0f;
    };
    mJoints[0].position[2] = 3;
    Placed p = Place(1 | 0x1000, &own, &mCreature, 0);
    // On a flat world only z is replaced, 3 by 5; x and y stay.
    EXPECT_FLOAT_EQ(p.position[2], 5.0f);
    EXPECT_FLOAT_EQ(p.position[1], 10.0f);
    p = Place(1 | 0x10000, &own, &mCreature, 0);
    // This flag asks with mode 1 and so gets 7.
    EXPECT_FLOAT_EQ(p.position[2], 7.0f);
    own.spherical = true;
    p = Place(1 | 0x1000, &own, &mCreature, 0);
    // (0.5, 10, 3) keeps its direction at length 5.
    const float length = std::sqrt(0.25f + 100 + 9);
    EXPECT_NEAR(p.position[0], 0.5f / length * 5, 1e-5f);
    EXPECT_NEAR(p.position[1], 10 / length * 5, 1e-5f);
    EXPECT_NEAR(std::sqrt(p.position[0] * p.position[0] + p.position[1] * p.position[1] +
                          p.position[2] * p.position[2]),
                5.0f, 1e-5f);
    // z along the ground normal.
    own.spherical = false;
    p = Place(1 | 0x1000 | 0x800, &own, &mCreature, 0);
    const float axisZ[3] = {0, 0, 1};
    float z[3];
    // Turns the z axis and compares that, because a normal fixes only where z points and leaves
    // the spin around it open.
    CreatureAnim::QuatRotate(z, p.orientation, axisZ);
    EXPECT_NEAR(z[1], 0.6f, 1e-5f);
    EXPECT_NEAR(z[2], 0.8f, 1e-5f);
}

TEST_F(EventPlacementTest, OrientationsAndMirroring)
{
    const float axisZ[3] = {0, 0, 1};
    float z[3];
    // Without motion, z points back along the creature's forward (y) axis.
    Placed p = Place(1 | 0x200, nullptr, &mCreature, 0);
    CreatureAnim::QuatRotate(z, p.orientation, axisZ);
    EXPECT_NEAR(z[1], -1.0f, 1e-5f);
    EXPECT_NEAR(z[2], 0.0f, 1e-5f);
    // Both orientation flags together; with no own instance there is no ground to ask, and the
    // orientation stays the identity.
    p = Place(1 | 0xa00, nullptr, &mCreature, 0);
    EXPECT_FLOAT_EQ(p.orientation[3], 1.0f);
    // A half turn about z on the positive-x side only: (0, 0, 0, 1) becomes (0, 0, 1, 0).
    p = Place(1 | 0x30000000, nullptr, &mCreature, 0);
    EXPECT_FLOAT_EQ(p.orientation[2], 1.0f);
    EXPECT_FLOAT_EQ(p.orientation[3], 0.0f);
    // Joint 1 is at x -0.5, so the same word leaves its orientation alone.
    p = Place(1 | 0x30000000, nullptr, &mCreature, 1);
    EXPECT_FLOAT_EQ(p.orientation[3], 1.0f);
    float q[4] = {0.1f, 0.2f, 0.3f, 0.9f};
    // The expected values are q times (1, 0, 0, 0), a half turn about its own x axis: x takes w, y
    // takes z, z takes -y and w takes -x.
    ProceduralAnim::SolverMaths::RotateLocal(q, 0, 0, 1);
    EXPECT_FLOAT_EQ(q[0], 0.9f);
    EXPECT_FLOAT_EQ(q[1], 0.3f);
    EXPECT_FLOAT_EQ(q[2], -0.2f);
    EXPECT_FLOAT_EQ(q[3], -0.1f);
}

} // namespace
