/*
 * Turns one channel's sampled position and rotation into a target pose for a joint.
 * ComputeChannelTarget runs the whole path: it builds a base point and rest rotation from the rig,
 * places the sample relative to them or to a followed point, then settles the rotation. The order
 * matters, because the look-at turn starts from the computed position and the pivot is taken out
 * with the final rotation. The other functions supply the followed point, the direction frames and
 * the lengths that scale samples. The body is only read; results leave through out parameters.
 */
#include "animation/runtime/bodies/ChannelTargets.h"

#include "animation/runtime/clips/AnimFormat.h"
#include "animation/runtime/maths/AnimMaths.h"
#include "animation/runtime/bodies/CreatureInstance.h"
#include "animation/runtime/bodies/CreatureModelInstance.h"
#include "animation/runtime/rigs/CreatureRig.h"
#include "graphics/core/maths/Vector.h"

#include <cmath>
#include <cstring>

using namespace CreatureAnim;

namespace {

// Matrix3 is indexed row by row here, so the entries of a column lie three apart.
void SetColumn(Matrix3& m, int32_t column, const float v[3])
{
    for (int r = 0; r < 3; ++r)
        m[r * 3 + column] = v[r];
}

void GetColumn(const Matrix3& m, int32_t column, float out[3])
{
    for (int r = 0; r < 3; ++r)
        out[r] = m[r * 3 + column];
}

// Equals the inverse only for a unit quaternion; w is the last element.
void Conjugate(float out[4], const float q[4])
{
    out[0] = -q[0];
    out[1] = -q[1];
    out[2] = -q[2];
    out[3] = q[3];
}

// The joint's path length for the 0x80 scale: the rig's average foot path for spin joints.
float JointLengthScale(const cCreatureInstance& instance, int32_t joint)
{
    const cCreatureRig* rig = instance.GetRig();
    // 0 stands for "no usable length"; both callers test for it with a 1e-6 limit and fall back in
    // their own way.
    if (!rig || joint < 0 || size_t(joint) >= instance.joints.size() || !instance.joints[size_t(joint)].block)
        return 0.0f;
    const RigBlock& block = *instance.joints[size_t(joint)].block;
    const float length = (block.capabilities.activeFlags & kCapFlagSpin) ? rig->averageFootPathLength : block.pathLength;
    return length * instance.scale;
}

} // namespace

void BasisFromDirection(Matrix3& out, const float from[3], const float to[3], float* outLength, int32_t axis,
                        int32_t upAxis, const float up[3])
{
    const float d[3] = {to[0] - from[0], to[1] - from[1], to[2] - from[2]};
    const float length = std::sqrt(Vector3Dot(d, d));
    if (outLength)
        *outLength = length;
    // These defaults stand when the two points coincide; with axis 0 and upAxis 2 they make the
    // identity.
    float dir[3] = {1, 0, 0};
    float side[3] = {0, 1, 0};
    float third[3] = {0, 0, 1};
    if (length > 1e-6f)
    {
        for (int k = 0; k < 3; ++k)
            dir[k] = d[k] / length;
        float across[3];
        Vector3Cross(across, up, dir);
        float sideLength = 0;
        NormalizeVector(side, across, &sideLength);
        // When up is parallel to the direction the cross product vanishes, so OrthonormalBasis has
        // to supply the two other axes.
        if (sideLength > 1e-6f)
            Vector3Cross(third, dir, side);
        else
            OrthonormalBasis(dir, side, third);
    }
    const int32_t rest = 3 - axis - upAxis;
    SetColumn(out, axis, dir);
    SetColumn(out, upAxis, third);
    // The sign of side depends on the axis order. Axis 0 with upAxis 2 leaves column 1, next in
    // the cycle, and side fits as it is; axis 1 with upAxis 2 leaves column 0, where side must be
    // negated or the basis would be left-handed.
    if (rest == (axis + 1) % 3)
        SetColumn(out, rest, side);
    else
    {
        const float negated[3] = {-side[0], -side[1], -side[2]};
        SetColumn(out, rest, negated);
    }
}

void LookAtFrame(Matrix3& out, const float q[4], const float delta[4], const float target[3], const float p[3])
{
    const float minusY[3] = {0, -1, 0};
    const float zAxis[3] = {0, 0, 1};
    float f[3], up[3];
    QuatRotate(f, q, minusY);
    // Rotates in place, so QuatRotate must accept the same array as input and output.
    QuatRotate(f, delta, f);
    QuatRotate(up, q, zAxis);
    QuatRotate(up, delta, up);
    const float toTarget[3] = {target[0] - p[0], target[1] - p[1], target[2] - p[2]};
    float d[3];
    NormalizeVector(d, toTarget, nullptr);
    // c is the cosine between the current facing f and the target direction; from 0.7 up the joint
    // turns fully to the target.
    const float c = Vector3Dot(f, d);
    if (c < 0.7f)
    {
        // k is chosen so that the bent vector's part along f, k + c, is 0.7 at c = 0.7, eases to
        // 0.2 at -0.3, holds there to -0.5, then rises to 1 at -1. At c = -0.4, k is 0.6 and the
        // part along f 0.2. The pieces meet at their limits, so the turn has no jump; a target
        // straight behind gives f itself.
        float k;
        if (c >= -0.3f)
            k = SmoothStep(-0.3f, 0.7f, c) * 0.5f + 0.2f - c;
        else if (c >= -0.5f)
            k = 0.2f - c;
        else
            k = 1.0f - SmoothStep(-1.0f, -0.5f, c) * 0.8f - c;
        const float bent[3] = {f[0] * k + d[0], f[1] * k + d[1], f[2] * k + d[2]};
        NormalizeVector(d, bent, nullptr);
    }
    const float ahead[3] = {p[0] + d[0], p[1] + d[1], p[2] + d[2]};
    // Going from ahead back to p puts -d in the y column, which makes the -y axis face d.
    BasisFromDirection(out, ahead, p, nullptr, 1, 2, up);
}

float ChannelAxisScale(const float v[3], uint32_t flags, const cCreatureInstance& instance, int32_t joint)
{
    const float s = instance.scale;
    switch (flags & 0xC0u)
    {
    case 0x40:
    {
        const cCreatureRig* rig = instance.GetRig();
        if (!rig)
            return 1e-8f;
        const float size[3] = {rig->boundsExtent[0] * s, rig->boundsExtent[1] * s, rig->boundsExtent[2] * s};
        // The dot product keeps its sign, so v = (-1, 0, 0) with a scaled x extent of 2 gives
        // about -2. The small term keeps a zero vector from giving exactly 0.
        return Vector3Dot(v, size) + 1e-8f;
    }
    case 0x80:
    {
        const float length = JointLengthScale(instance, joint);
        // Without a usable joint length the body scale is used, whereas ScaleChannelVector leaves
        // its vector unscaled in that case.
        return length > 1e-6f ? length : s;
    }
    default: return s;
    }
}

void ScaleChannelVector(float v[3], uint32_t flags, uint32_t mode, const cCreatureInstance& instance, int32_t joint)
{
    const float s = instance.scale;
    const bool planar = (mode & kSecondaryPlanar) != 0;
    switch (flags & 0xC0u)
    {
    case 0x40:
        if (const cCreatureRig* rig = instance.GetRig())
        {
            v[0] *= rig->boundsExtent[0] * s;
            v[1] *= rig->boundsExtent[1] * s;
            // In planar mode z is a fraction of a height, not a length, so scaling it would
            // distort the later height formulas.
            if (!planar)
                v[2] *= rig->boundsExtent[2] * s;
        }
        break;
    case 0x80:
    {
        const float length = JointLengthScale(instance, joint);
        if (length > 1e-6f)
        {
            v[0] *= length;
            v[1] *= length;
            if (!planar)
                v[2] *= length;
        }
        break;
    }
    default: break;
    }
}

void WorldTargetPoint(float out[3], const cCreatureInstance& instance, const AnimChannel& channel,
                      const float storedPoint[3])
{
    // The look target is in world space, so the body's position and then its orientation are
    // undone. The stored point is copied without conversion.
    if ((channel.secondaryTarget.selectorFlags & 0x100003u) == 2)
    {
        const LookTargetPlacement target = cCreatureModelInstance::GetLookTarget(instance);
        const float* world = target.position;
        const float local[3] = {world[0] - instance.position[0], world[1] - instance.position[1],
                                world[2] - instance.position[2]};
        QuatRotateInverse(out, instance.orientation, local);
        return;
    }
    if (storedPoint)
        std::memcpy(out, storedPoint, sizeof(float) * 3);
    else
        out[0] = out[1] = out[2] = 0;
}

void ComputeChannelTarget(const ChannelTargetInput& in, const cCreatureInstance& instance, int32_t joint,
                          const float referencePosition[3], const float referenceRotation[4], float outPosition[3],
                          float outRotation[4])
{
    const float s = instance.scale;
    const cCreatureRig* rig = instance.GetRig();
    const RigBlock* block = joint >= 0 && size_t(joint) < instance.joints.size() ? instance.joints[size_t(joint)].block
                                                                                  : nullptr;
    // With no rig data to build a target from, the joint gets the reference pose unchanged.
    if (!rig || rig->blocks.empty() || !block)
    {
        std::memcpy(outPosition, referencePosition, sizeof(float) * 3);
        std::memcpy(outRotation, referenceRotation, sizeof(float) * 4);
        return;
    }
    const RigBlock& root = rig->blocks[0];
    const uint32_t m = in.mode;
    const uint32_t P = in.posFlags;
    const uint32_t R = in.rotFlags;
    float delta[4], rootInverse[4];
    Conjugate(rootInverse, root.orientation);
    // delta is the rotation that takes the root's rig orientation to the reference rotation; it is
    // the identity when the two agree.
    QuatMultiply(delta, referenceRotation, rootInverse);

    // 1. The base point and the pivot.
    float base[3] = {block->position[0] * s, block->position[1] * s, block->position[2] * s};
    float pivot[3] = {0, 0, 0};
    // Moves the base from the block's origin to its joint point, so that positions below are
    // targets for the joint point. Step 5 converts back.
    if (P & 0x200u)
    {
        for (int k = 0; k < 3; ++k)
            pivot[k] = block->jointInBlock[k] * s;
        float turned[3];
        QuatRotate(turned, block->orientation, pivot);
        for (int k = 0; k < 3; ++k)
            base[k] += turned[k];
    }
    // Only 0x100 without 0x20 carries the base along with the reference pose; otherwise it stays
    // at its rig position.
    if ((P & 0x120u) == 0x100u)
    {
        float fromRoot[3] = {base[0] - root.position[0] * s, base[1] - root.position[1] * s,
                             base[2] - root.position[2] * s};
        QuatRotate(fromRoot, delta, fromRoot);
        for (int k = 0; k < 3; ++k)
            base[k] = referencePosition[k] + fromRoot[k];
    }
    // 2. The rest rotation.
    float rest[4];
    std::memcpy(rest, block->orientation, sizeof rest);
    if ((R & 0x60u) == 0x60u)
        QuatMultiply(rest, delta, block->orientation);

    // 3. Position.
    float position[3] = {base[0], base[1], base[2]};
    const float secondaryZero[3] = {0, 0, 0};
    const float* stored = in.secondaryPoint ? in.secondaryPoint : secondaryZero;
    auto targetPoint = [&](float T[3]) {
        if (in.channel)
            WorldTargetPoint(T, instance, *in.channel, stored);
        else
            std::memcpy(T, stored, sizeof(float) * 3);
    };
    if (in.samplePosition && (P & 0x10u))
    {
        float v[3] = {in.samplePosition[0], in.samplePosition[1], in.samplePosition[2]};
        if (!(m & kSecondaryFollows))
        {
            ScaleChannelVector(v, P, m, instance, joint);
            if (in.mirrored)
                v[0] = -v[0];
            // With neither bit or with both, the scaled sample is itself the position and the base
            // is not added.
            const uint32_t relation = P & 0x120u;
            if (relation == 0x20u || relation == 0x100u)
            {
                v[0] += base[0];
                v[1] += base[1];
                // Planar z lowers the base height by a fraction: 0 keeps it, 1 brings it to 0, and
                // 0.25 with a base height of 2 gives 1.5.
                v[2] = (m & kSecondaryPlanar) ? (1.0f - v[2]) * base[2] : v[2] + base[2];
            }
            std::memcpy(position, v, sizeof position);
        }
        else
        {
            float wanted[3], T[3];
            targetPoint(wanted);
            bool clamped = false;
            // Only the position uses the clamped point; the look-at step below fetches the target
            // again and aims at it unclamped.
            instance.ClampToReach(joint, wanted, T, clamped);
            if (!(m & kSecondaryPlanar))
            {
                Matrix3 M;
                float L = 0;
                const float zUp[3] = {0, 0, 1};
                BasisFromDirection(M, base, T, &L, 0, 2, zUp);
                float c0[3], c1[3], c2[3];
                GetColumn(M, 0, c0);
                GetColumn(M, 1, c1);
                GetColumn(M, 2, c2);
                if (in.mirrored)
                    for (float& x : c1)
                        x = -x;
                float x, y, z;
                if (!(m & kSecondaryAxisScaled))
                {
                    // Here x is a fraction of the distance to the target: with the base at the
                    // origin, T = (0, 4, 0) and a sample of (0.5, 0, 0), x is 2 and the position
                    // (0, 2, 0). In the axis-scaled branch x is measured in channel lengths
                    // instead.
                    x = v[0] * L;
                    y = v[1] * L;
                    z = v[2] * L;
                }
                else
                {
                    x = v[0] * ChannelAxisScale(c0, P, instance, joint);
                    y = v[1];
                    z = v[2];
                }
                y *= ChannelAxisScale(c1, P, instance, joint);
                z *= ChannelAxisScale(c2, P, instance, joint);
                for (int k = 0; k < 3; ++k)
                    position[k] = base[k] + c0[k] * x + c1[k] * y + c2[k] * z;
            }
            else
            {
                float d[3] = {T[0] - base[0], T[1] - base[1], T[2] - base[2]};
                float k = 1.0f;
                float D = 0;
                // Without axis scaling d keeps its full length, so v[0] is a fraction of the way
                // to T; with it d becomes a unit vector and k carries the length.
                if (m & kSecondaryAxisScaled)
                {
                    NormalizeVector(d, d, &D);
                    k = ChannelAxisScale(d, P, instance, joint);
                }
                const float zUp[3] = {0, 0, 1};
                float across[3], side[3];
                Vector3Cross(across, d, zUp);
                NormalizeVector(side, across, nullptr);
                // Taking the scale before side is flipped keeps mirroring from changing the
                // scale's sign.
                const float k2 = ChannelAxisScale(side, P, instance, joint);
                if (in.mirrored)
                    for (float& x : side)
                        x = -x;
                const float a = v[0] * k;
                // A target at the base has no direction to divide by: no lift from it.
                const float h = (m & kSecondaryAxisScaled) ? (D > 1e-6f ? a / D : 0.0f) : a;
                // h is the fraction travelled toward T, so the bracket is the height of the line
                // there, and v[2] takes off its share. From height 1 to 3 with h = 0.5 and v[2] =
                // 0.25, the height 2 loses 0.5 and ends at 1.5.
                const float lift = ((T[2] - base[2]) * h + base[2]) * v[2];
                for (int i = 0; i < 3; ++i)
                    position[i] = base[i] + d[i] * a + side[i] * (v[1] * k2);
                position[2] -= lift;
            }
        }
    }

    // 4. Rotation.
    float rotation[4];
    std::memcpy(rotation, rest, sizeof rotation);
    if (in.sampleRotation && (R & 0x10u))
    {
        float q[4] = {in.sampleRotation[0], in.sampleRotation[1], in.sampleRotation[2], in.sampleRotation[3]};
        if (in.mirrored)
        {
            // Negating y and z mirrors the rotation across the plane x = 0, matching the flipped x
            // of a mirrored position.
            q[1] = -q[1];
            q[2] = -q[2];
        }
        const uint32_t look = m & kSecondaryLookMask;
        const uint32_t relation = R & 0x60u;
        if (!(m & kSecondaryFollows) || look == 0)
        {
            // The sample multiplies from the left, so it turns the already rested joint about the
            // axes of the enclosing frame; other relations take the sample as the whole rotation.
            if (relation == 0x20u || relation == 0x60u)
                QuatMultiply(rotation, q, rest);
            else
                std::memcpy(rotation, q, sizeof rotation);
        }
        else if (look == 2)
        {
            float T[3];
            targetPoint(T);
            Matrix3 M;
            LookAtFrame(M, rest, delta, T, position);
            float frame[4];
            MatrixToQuaternion(frame, M);
            // Here the sample goes on the right and acts in the look-at frame's own axes. Look
            // values 4 and 6 reach neither branch and keep the rest rotation.
            if (relation == 0x40u)
                QuatMultiply(rotation, frame, q);
            else
                std::memcpy(rotation, frame, sizeof rotation);
        }
    }

    // 5. The pivot comes back out of the position.
    if (P & 0x200u)
    {
        float turned[3];
        QuatRotate(turned, rotation, pivot);
        for (int k = 0; k < 3; ++k)
            position[k] -= turned[k];
    }
    std::memcpy(outPosition, position, sizeof position);
    std::memcpy(outRotation, rotation, sizeof rotation);
}
