/*
 * Answers two kinds of question about a creature's parts: where a ray enters an oriented box, and
 * whether a skeleton meets a numbered condition. The box test cuts the ray's parameter range down
 * one axis at a time and works on its arguments alone. Conditions go through a table of
 * predicates, two of which share the flag scan over the skeleton's blocks.
 */
#include "animation/procedural/parts/PartQueries.h"

#include "animation/runtime/rigs/CreatureRig.h"
#include "graphics/core/maths/Vector.h"

#include <algorithm>
#include <cmath>

namespace ProceduralAnim::Parts {

namespace {

constexpr float kParallel = 0.000001f;
constexpr float kLargest = 3.4028235e38f;

bool FirstBlockYDown(const cCreatureRig& skeleton)
{
    if (skeleton.blocks.empty())
        return false;
    const float* q = skeleton.blocks[0].orientation;
    // The quaternion is stored x, y, z, w. A turn of -90 degrees about x, {-0.7071, 0, 0, 0.7071},
    // gives 2 * (0 - 0.5) = -1 and passes.
    return 2 * (q[1] * q[2] + q[3] * q[0]) < -0.7f;
}

bool AnyFlag40(const cCreatureRig& skeleton) { return AnyBlockHasFlags(skeleton, 0x40); }
bool AnyFlag4(const cCreatureRig& skeleton) { return AnyBlockHasFlags(skeleton, 0x4); }

} // namespace

const ConditionPredicate kConditionTable[kConditionCount] = {&FirstBlockYDown, &AnyFlag40, &AnyFlag4};

bool EvaluateCondition(const cCreatureRig& skeleton, int32_t bit)
{
    // The range check must stay first: short-circuiting keeps a bit of -1 or 3 from indexing the
    // table.
    return bit >= 0 && bit < kConditionCount && kConditionTable[bit](skeleton);
}

bool AnyBlockHasFlags(const cCreatureRig& skeleton, uint32_t mask)
{
    return std::any_of(skeleton.blocks.begin(), skeleton.blocks.end(),
                       [&](const RigBlock& b) { return (b.capabilities.flags & mask) != 0; });
}

bool RayOrientedBoxTest(const float origin[3], const float direction[3], const float centre[3], const float axes[9],
                        float sizeX, float sizeY, float sizeZ, float* outEnter, float* outNormal)
{
    const float h[3] = {sizeX * 0.5f, sizeY * 0.5f, sizeZ * 0.5f};
    float enter = -kLargest;
    float exit = kLargest;
    float normal[3] = {0, 0, 0};
    for (int k = 0; k < 3; ++k)
    {
        const float axis[3] = {axes[k], axes[k + 3], axes[k + 6]};
        // Parallel to this pair of faces: inside their slab or a miss.
        if (std::fabs(Vector3Dot(direction, axis)) <= kParallel)
        {
            // An origin exactly on a face counts as inside. This early miss leaves both outputs
            // unwritten.
            if (std::fabs(Vector3Dot(origin, axis) - Vector3Dot(centre, axis)) > h[k])
                return false;
            continue;
        }
        for (const float s : {-1.0f, 1.0f})
        {
            const float n[3] = {s * axis[0], s * axis[1], s * axis[2]};
            const float l = Vector3Dot(direction, n);
            // Parameter at which the ray crosses the face on the -n side, whose outward normal is
            // -n. From z = -5 along +z with half size 1, n = +z gives (1 - 5) * -1 = 4, the entry,
            // and n = -z gives (1 + 5) * 1 = 6, the exit.
            const float t = (h[k] - Vector3Dot(centre, n) + Vector3Dot(origin, n)) * (-1 / l);
            if (l < 0)
                exit = std::min(exit, t);
            else if (t > enter)
            {
                enter = t;
                for (int i = 0; i < 3; ++i)
                    normal[i] = -n[i];
            }
        }
    }
    // Written before the hit is decided, so a miss found by the last comparison also changes the
    // outputs.
    if (outEnter)
        *outEnter = enter;
    if (outNormal)
        for (int i = 0; i < 3; ++i)
            outNormal[i] = normal[i];
    // A ray that only grazes an edge or corner has equal entry and exit and counts as a miss.
    return exit - enter > kParallel;
}

} // namespace ProceduralAnim::Parts
