/*
 * Computes the world placement of an event target in fixed stages, each working on the result of
 * the one before. The scale comes first and depends on nothing else; then the base position,
 * motion and orientation are taken from the joint, the instance or the own instance's link point.
 * The offset moves the position in the target's frame, the ground option moves it again, and the
 * orientation is settled last because it can reuse the up direction and normal that the ground
 * snap found. Outputs with a null pointer are skipped.
 */
#include "animation/procedural/events/EventPlacement.h"

#include "Core/AxlKernel/time/ProgramRand.h"
#include "animation/procedural/solver/SolverMaths.h"

#include <cmath>

namespace ProceduralAnim::Events {

namespace {

using namespace SolverMaths;

// Options are compared as whole masked values, not bit by bit, because some values combine others:
// 0x180 is 0x80 with 0x100. A combination with no case of its own, such as 0x8080, leaves the
// scale at 1.
constexpr uint32_t kScaleMask = 0x8180, kScaleTarget = 0x80, kScaleParameter = 0x100, kScaleOwn = 0x180,
                   kScaleSize = 0x8000;
// The effects origin is the origin and random bits together, so testing one bit alone would
// confuse the three.
constexpr uint32_t kOffsetMask = 0x22000, kOffsetOrigin = 0x2000, kOffsetRandom = 0x20000, kOffsetEffects = 0x22000;
constexpr uint32_t kGroundMask = 0x11000, kGroundSnap0 = 0x1000, kGroundSnap1 = 0x10000, kGroundTop = 0x11000;
constexpr uint32_t kTurnMask = 0xe00, kTurnMotion = 0x200, kTurnTarget = 0x400, kTurnUp = 0x600, kTurnNormal = 0x800,
                   kTurnIdentity = 0xa00;

float RandomUnit()
{
    return float(Zo::StdC::ProgramRand()) / float(Zo::StdC::kProgramRandMax + 1);
}

// The rotation whose z axis is the unit vector v.
void FrameAround(float out[4], const float v[3])
{
    // The helper vector k is zero where v is largest, so it cannot be parallel to v and the cross
    // product does not vanish. For v = (0, 0, 1), k is (1, 1, 0), a is (0.71, -0.71, 0) and b is
    // (0.71, 0.71, 0). The turn about v follows from this choice, so even straight up does not
    // give the identity.
    float k[3] = {1, 1, 1};
    int largest = 0;
    for (int i = 1; i < 3; ++i)
        if (std::fabs(v[i]) > std::fabs(v[largest]))
            largest = i;
    k[largest] = 0;
    float a[3], b[3];
    Cross3(a, k, v);
    NormalizeOrZero3(a, a);
    Cross3(b, v, a);
    NormalizeOrZero3(b, b);
    FrameQuaternion(out, a, b, v);
}

// Ground under a point through the own instance's query: the height and the normal, and the
// up direction there.
struct Ground
{
    bool queried = false;
    float normal[3] = {0, 0, 1};
    float up[3] = {0, 0, 1};
};

void Snap(const PlacementInstance* own, int32_t mode, float position[3], Ground& g)
{
    // Set even when there is no query, so the orientation stage takes the flat defaults from here
    // and does not ask again.
    g.queried = true;
    if (!own || !own->ground)
    {
        Set3(g.normal, 0, 0, 1);
        Set3(g.up, 0, 0, 1);
        position[2] = 0;
        return;
    }
    const float height = own->ground(position, g.normal, mode);
    // In a spherical world the height is a distance from the origin, so the point slides along its
    // own direction: (0, 0, 5) with height 4 becomes (0, 0, 4). Otherwise only z changes.
    if (own->spherical)
    {
        float unit[3];
        NormalizeOrZero3(unit, position);
        Scale3(position, unit, height);
        Copy3(g.up, unit);
    }
    else
    {
        position[2] = height;
        Set3(g.up, 0, 0, 1);
    }
}

} // namespace

bool PlaceEventTarget(bool randomise, uint32_t flags, uint32_t targetWord, const float* parameter1,
                      const PlacementInstance* own, const PlacementInstance* target, int32_t jointIndex,
                      const PlacementOutputs& out, const float knownPosition[3], const float knownMotion[3])
{
    (void)flags;
    // A joint index out of range is no error: the target is then placed as a whole creature.
    const PlacementJoint* joint =
        target && jointIndex >= 0 && size_t(jointIndex) < target->joints.size() ? &target->joints[size_t(jointIndex)]
                                                                               : nullptr;
    const float s = target ? target->scale : 1.0f;

    // Written before the target type is checked, so a caller can receive a scale although the
    // function returns false.
    if (out.scale)
    {
        float scale = 1;
        switch (targetWord & kScaleMask)
        {
        case kScaleTarget:
            scale = target ? target->scale : 1.0f;
            break;
        case kScaleParameter:
            scale = parameter1 ? *parameter1 : 1.0f;
            break;
        case kScaleOwn:
            scale = own ? own->scale : 1.0f;
            break;
        case kScaleSize:
            if (target && joint)
            {
                // The size is the part box's full diagonal: half-extents of 0.5 at scale 2 give 2
                // * 1.73 = 3.46.
                float e[3];
                Scale3(e, joint->halfExtents, s);
                scale = 2 * Len3(e);
            }
            else if (target)
                scale = target->creatureSize * s;
            break;
        default:
            break;
        }
        *out.scale = scale;
    }

    float position[3] = {0, 0, 0}, motion[3] = {0, 0, 0}, orientation[4] = {0, 0, 0, 1};
    const uint32_t type = targetWord & 0xF;
    if (target)
    {
        if (type < 1 || type > 8)
            return false;
        if (joint)
        {
            // Joint positions are rotated but not scaled, so they must already be in scaled units;
            // the joint's description values below are multiplied by s.
            float p[3], m[3];
            Rotate(p, target->orientation, joint->position);
            Add3(position, target->position, p);
            Rotate(m, target->orientation, joint->motion);
            Add3(motion, target->motion, m);
            Mul(orientation, target->orientation, joint->orientation);
        }
        else
        {
            Copy3(position, target->position);
            Copy3(motion, target->motion);
            Copy4(orientation, target->orientation);
        }
    }
    else if (type >= 5 && type <= 8)
    {
        // Without a target, types 5 to 8 fall back on the own instance's link point. Mode 1 takes
        // it as it stands, mode 0 carries it through the instance's pose, and mode 2 is refused.
        if (!own || own->linkMode > 1 || own->linkMode < 0)
            return false;
        if (own->linkMode == 1)
        {
            Copy3(position, own->linkPoint);
            Copy4(orientation, own->linkOrientation);
        }
        else
        {
            float p[3];
            Rotate(p, own->orientation, own->linkPoint);
            Add3(position, own->position, p);
            Mul(orientation, own->orientation, own->linkOrientation);
        }
    }
    else if (type != 0 && type != 9)
        return false;

    if (target)
    {
        // Offsets are given in the joint's frame, or the creature's without a joint, and must be
        // turned into world axes before they are added.
        float frame[4];
        if (joint)
            Mul(frame, target->orientation, joint->orientation);
        else
            Copy4(frame, target->orientation);
        const uint32_t offset = targetWord & kOffsetMask;
        if (offset == kOffsetOrigin)
        {
            float o[3], r[3];
            if (joint)
                Scale3(o, joint->partOrigin, s);
            else
                for (int i = 0; i < 3; ++i)
                    o[i] = (target->bodyBoxMin[i] + target->bodySize[i] * 0.5f) * s;
            Rotate(r, frame, o);
            Add3(position, position, r);
        }
        else if (offset == kOffsetRandom && out.randomPoint)
        {
            float* point = out.randomPoint;
            // With randomise off the stored point is used again, so a placed effect keeps the spot
            // it drew. The point already includes the scale. For a joint it spans both sides of
            // the centre: r = 0.75, half-extent 0.5 and scale 2 give 0.5 * 0.5 * 2 = 0.5.
            if (randomise)
            {
                const float r1 = RandomUnit(), r2 = RandomUnit(), r3 = RandomUnit();
                const float r[3] = {r3, r2, r1};
                for (int i = 0; i < 3; ++i)
                    point[i] = joint ? (2 * r[i] - 1) * joint->halfExtents[i] * s : r[i] * target->bodySize[i] * s;
            }
            float p[3], rotated[3];
            Copy3(p, point);
            // A body point runs from 0 to the box size, so the box's minimum corner is added here,
            // on a copy; the caller's point stays relative to that corner.
            if (!joint)
                Mad3(p, p, target->bodyBoxMin, s);
            Rotate(rotated, frame, p);
            Add3(position, position, rotated);
        }
        else if (offset == kOffsetEffects && joint)
        {
            float o[3], r[3];
            Scale3(o, joint->effectsOrigin, s);
            Rotate(r, frame, o);
            Add3(position, position, r);
        }
    }

    Ground ground;
    const uint32_t groundOption = targetWord & kGroundMask;
    const int32_t mode = groundOption == kGroundSnap1 ? 1 : 0;
    if (groundOption == kGroundSnap0 || groundOption == kGroundSnap1)
        Snap(own, mode, position, ground);
    else if (groundOption == kGroundTop && target)
    {
        // The point moves along the target's own up axis by the distance to the top plane: minimum
        // -1, size 3 and scale 2 put the top at 4, so a point at local height 1 rises by 3.
        float relative[3], local[3];
        Sub3(relative, position, target->position);
        RotateInverse(local, target->orientation, relative);
        const float top = (target->bodyBoxMin[2] + target->bodySize[2]) * s;
        const float axisZ[3] = {0, 0, 1};
        float up[3];
        Rotate(up, target->orientation, axisZ);
        Mad3(position, position, up, top - local[2]);
    }

    if (out.orientation)
    {
        switch (targetWord & kTurnMask)
        {
        case kTurnMotion:
        {
            float d[3];
            NormalizeOrZero3(d, knownMotion ? knownMotion : motion);
            // A motion too small to have a direction falls back on the negative y axis of the
            // orientation found so far.
            if (Len3(d) < 1e-6f)
            {
                const float axisY[3] = {0, 1, 0};
                float y[3];
                Rotate(y, orientation, axisY);
                Scale3(d, y, -1);
            }
            FrameAround(orientation, d);
            break;
        }
        case kTurnTarget:
            if (target)
                Copy4(orientation, target->orientation);
            break;
        case kTurnUp:
        {
            // After a snap its up direction holds; otherwise a spherical world derives up from the
            // known position, not from the one computed above.
            float up[3] = {0, 0, 1};
            if (ground.queried)
                Copy3(up, ground.up);
            else if (own && own->spherical && own->ground && knownPosition)
                NormalizeOrZero3(up, knownPosition);
            FrameAround(orientation, up);
            break;
        }
        case kTurnNormal:
        {
            // A snap has already fetched the normal at the placed point. Without one the query
            // runs at the known position, or at the origin if none was given.
            if (!ground.queried)
            {
                float at[3] = {0, 0, 0};
                if (knownPosition)
                    Copy3(at, knownPosition);
                if (own && own->ground)
                    own->ground(at, ground.normal, mode);
                else
                    Set3(ground.normal, 0, 0, 1);
            }
            float n[3];
            NormalizeOrZero3(n, ground.normal);
            FrameAround(orientation, n);
            break;
        }
        case kTurnIdentity:
            Identity(orientation);
            break;
        default:
            break;
        }
        // Values 1 to 3 pick local axis 0 to 2: 0x20000000 gives 2, a half turn about y. The pair
        // 0, 1 is the cosine and sine of half of that turn. Other values turn nothing.
        const uint32_t mirror = (targetWord >> 28) & 7;
        if (joint && joint->restPosition[0] > 0 && mirror >= 1 && mirror <= 3)
            RotateLocal(orientation, int(mirror - 1), 0, 1);
        Copy4(out.orientation, orientation);
    }
    if (out.position)
        Copy3(out.position, position);
    if (out.motion)
        Copy3(out.motion, motion);
    return true;
}

} // namespace ProceduralAnim::Events
