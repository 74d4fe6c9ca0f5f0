// Ray and condition queries on creature parts.
#include "animation/procedural/parts/PartQueries.h"
#include "animation/runtime/rigs/BlockCapabilities.h"
#include "animation/runtime/rigs/CreatureRig.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

using namespace ProceduralAnim::Parts;

const float kUnitAxes[9] = {1, 0, 0, 0, 1, 0, 0, 0, 1};
const float kOrigin[3] = {0, 0, 0};

struct RayCase
{
    float origin[3];
    float direction[3];
    bool hit;
    float enter;
    float normal[3];
};

TEST(PartQueries, RaysAgainstAUnitBox)
{
    const RayCase cases[] = {
        {{0, 0, -5}, {0.0975900f, 0.1951800f, 0.9759001f}, true, 4.0987803f, {0, 0, -1}},
        // The normal is the outward normal of the face entered (y = 1).
        {{3, 3, -5}, {-0.48f, -0.36f, 0.8f}, true, 5.5555556f, {0, 1, 0}},
        // From inside: a negative entry.
        {{0.2f, 0.1f, 0}, {0.6f, 0, 0.8f}, true, -1.25f, {0, 0, -1}},
        // Parallel to the x faces, inside their slab: a hit through the z faces.
        {{0.5f, 0, -5}, {0, 0, 1}, true, 4.0f, {0, 0, -1}},
        {{0.999f, 0.999f, -5}, {0, 0, 1}, true, 4.0f, {0, 0, -1}},
        // Parallel and outside the slab: a miss, however the other faces lie.
        {{1.5f, 0, -5}, {0, 0, 1}, false, 0, {0, 0, 0}},
        // A box behind the ray is met at a negative parameter; the caller decides.
        {{0, 0, -5}, {0, 0, -1}, true, -6.0f, {0, 0, 1}},
    };
    for (const RayCase& c : cases)
    {
        float enter = 0;
        float normal[3] = {9, 9, 9};
        const bool hit = RayOrientedBoxTest(c.origin, c.direction, kOrigin, kUnitAxes, 2, 2, 2, &enter, normal);
        EXPECT_EQ(hit, c.hit) << c.origin[0] << " " << c.origin[1] << " " << c.origin[2];
        if (!c.hit || !hit)
            continue;
        EXPECT_NEAR(enter, c.enter, 1e-5f);
        for (int i = 0; i < 3; ++i)
            EXPECT_FLOAT_EQ(normal[i], c.normal[i]);
    }
    // Outputs are optional.
    EXPECT_TRUE(RayOrientedBoxTest(cases[0].origin, cases[0].direction, kOrigin, kUnitAxes, 2, 2, 2, nullptr, nullptr));
}

TEST(PartQueries, RaysAgainstATurnedBox)
{
    // The box turned 90 degrees about z (its x axis along world y), 4 long on its own x.
    const float axes[9] = {0, -1, 0, 1, 0, 0, 0, 0, 1};
    const float centre[3] = {0, 10, 0};
    const float origin[3] = {0, 0, 0};
    const float direction[3] = {0, 1, 0};
    float enter = 0, normal[3];
    ASSERT_TRUE(RayOrientedBoxTest(origin, direction, centre, axes, 4, 2, 2, &enter, normal));
    EXPECT_NEAR(enter, 8.0f, 1e-5f);
    EXPECT_NEAR(normal[1], -1.0f, 1e-6f);
}

TEST(PartQueries, Conditions)
{
    cCreatureRig* rig = new cCreatureRig;
    rig->AddRef();
    rig->blocks.resize(3);
    const float turns[][4] = {{0.7071068f, 0, 0, 0.7071068f}, {-0.7071068f, 0, 0, 0.7071068f}};
    std::copy(turns[0], turns[0] + 4, rig->blocks[0].orientation);
    EXPECT_FALSE(EvaluateCondition(*rig, 0));
    std::copy(turns[1], turns[1] + 4, rig->blocks[0].orientation);
    EXPECT_TRUE(EvaluateCondition(*rig, 0));
    EXPECT_FALSE(EvaluateCondition(*rig, 1));
    EXPECT_FALSE(EvaluateCondition(*rig, 2));
    rig->blocks[2].capabilities.flags = kCapFlagFoot;
    EXPECT_TRUE(EvaluateCondition(*rig, 2));
    EXPECT_FALSE(EvaluateCondition(*rig, 1));
    rig->blocks[1].capabilities.flags = kCapFlagGrsp;
    EXPECT_TRUE(EvaluateCondition(*rig, 1));
    EXPECT_TRUE(AnyBlockHasFlags(*rig, 0x44));
    EXPECT_FALSE(AnyBlockHasFlags(*rig, 0x100));
    EXPECT_FALSE(EvaluateCondition(*rig, 3));
    EXPECT_FALSE(EvaluateCondition(*rig, -1));
    rig->Release();
}

} // namespace
