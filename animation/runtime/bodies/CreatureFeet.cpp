// Ground adaptation of a body: locked feet, feet planted on the ground and turned to its
// slope, joints lifted out of the ground and merged mouth contacts.
#include "animation/runtime/maths/AnimMaths.h"
#include "animation/runtime/bodies/CreatureAttachment.h"
#include "animation/runtime/bodies/CreatureInstance.h"
#include "animation/runtime/rigs/CreatureRig.h"
#include "graphics/core/maths/Vector.h"

#include <algorithm>
#include <cmath>
#include <cstring>

using namespace CreatureAnim;

namespace {

constexpr float kTiny = 1e-6f;
constexpr float kFootLockRadius = 0.04f;
constexpr float kGroundPushGain = 20.0f;
constexpr float kFootSizeFactor = 1.3f;

} // namespace

// Draws each foot's locked position towards its target when the two are close. Joints that
// keyframes drive are left alone.
void cCreatureInstance::LockFeet()
{
    if (!mGaitEnabled || !driver || !mRig || mRig->isStatic || footEntryCount <= 0)
        return;
    for (int32_t i = 0; i < driver->FootCount(); ++i)
    {
        ProceduralAnim::DriverFootEntry& foot = *driver->Foot(i);
        if (foot.joint < 0 || size_t(foot.joint) >= joints.size())
            continue;
        CreatureJoint& joint = joints[size_t(foot.joint)];
        if (joint.keyframeWeight > 0)
            continue;
        float d[3];
        for (int k = 0; k < 3; ++k)
            d[k] = foot.lockedPosition[k] - foot.target[k];
        const float d2 = Vector3Dot(d, d);
        const float outer = 2 * kFootLockRadius;
        // Beyond 0.08 units the lock is left untouched, so a foot that is far from its target
        // stays where it was locked.
        if (d2 > outer * outer)
            continue;
        if (d2 <= kFootLockRadius * kFootLockRadius)
            std::memcpy(foot.lockedPosition, foot.target, sizeof(foot.lockedPosition));
        else
        {
            // Fades between snapping and holding, with no jump at either edge: t is 0 at a
            // distance of 0.04 and 1 at 0.08. At 0.06 t is 0.5, so the lock moves halfway and ends
            // 0.03 from the target.
            const float t = (std::sqrt(d2) - kFootLockRadius) / kFootLockRadius;
            for (int k = 0; k < 3; ++k)
                foot.lockedPosition[k] = foot.target[k] * (1 - t) + foot.lockedPosition[k] * t;
        }
        joint.moved = 1;
    }
}

// Turns a joint's summed pose into world space, fits it to the ground there and returns it in the
// body's frame. The sums are only read; the callers write the result back. With isFoot the ground
// point and slope are also stored on the joint for LiftBelowGround.
void cCreatureInstance::ComputeFootPlant(CreatureJoint& joint, float outPosition[3], float outRotation[4],
                                         float bodyHeight, float contact, bool isFoot)
{
    const RigBlock& block = *joint.block;
    float localPosition[3];
    float localRotation[4];
    // The sums are weighted, so dividing by the weight gives the mean. With next to no weight the
    // block's rest pose, scaled to the body, is used, which also avoids a division by zero.
    if (joint.sums.positionWeight > kTiny)
        for (int k = 0; k < 3; ++k)
            localPosition[k] = joint.sums.positionSum[k] / joint.sums.positionWeight;
    else
        for (int k = 0; k < 3; ++k)
            localPosition[k] = block.position[k] * scale;
    if (joint.sums.rotationWeight > kTiny)
        QuatNormalized(localRotation, joint.sums.rotationSum, nullptr);
    else
        std::memcpy(localRotation, block.orientation, sizeof(localRotation));
    float world[3];
    QuatRotate(world, orientation, localPosition);
    for (int k = 0; k < 3; ++k)
        world[k] += position[k];
    float worldRotation[4];
    QuatMultiply(worldRotation, orientation, localRotation);

    float normal[3];
    const float footGround = GroundQuery(world, normal);
    float footUp[3];
    GetUp(world, footUp);
    // Shifts the foot by how much the ground under it differs from the body's height, as far as
    // the body is in contact. Ground at 0.3, body height 0.1 and contact 0.5 raise the foot by
    // 0.1.
    for (int k = 0; k < 3; ++k)
        world[k] += footUp[k] * (footGround - bodyHeight) * contact;

    const float extents[3] = {block.halfExtents[0] * scale, block.halfExtents[1] * scale, block.halfExtents[2] * scale};
    const float footSize = kFootSizeFactor * std::sqrt(Vector3Dot(extents, extents));
    // Measured after the shift above, so the tilt below depends on where the foot ends up and not
    // on where the animation had it.
    const float height = Vector3Dot(world, footUp) - footGround;
    if (footSize > height)
    {
        float tilt[4];
        QuatFromTo(tilt, footUp, normal, nullptr);
        const float w = 1 - SmoothStep(0, footSize, height); // full on the ground, none at the foot size
        // Blends the tilt with the identity rotation by w. The identity takes the sign of tilt[3]
        // because q and -q are the same rotation; with the wrong sign the two could cancel out and
        // leave nothing to normalize.
        const float sign = tilt[3] >= 0 ? 1.0f : -1.0f;
        for (int k = 0; k < 3; ++k)
            tilt[k] *= w;
        tilt[3] = tilt[3] * w + sign * (1 - w);
        QuatNormalize(tilt, nullptr);
        QuatMultiply(worldRotation, tilt, worldRotation);
    }
    if (isFoot)
    {
        // Taking the remaining height off along the up direction puts the stored point on the
        // ground itself, even when the foot is in the air.
        const float drop = Vector3Dot(world, footUp) - footGround;
        float planted[3];
        for (int k = 0; k < 3; ++k)
            planted[k] = world[k] - footUp[k] * drop - position[k];
        QuatRotateInverse(joint.plantPosition, orientation, planted);
        QuatRotateInverse(joint.plantNormal, orientation, normal);
        joint.plantValid = 1;
    }
    // Undoes the step to world space, since the joint sums are kept in the body's frame.
    float relative[3];
    for (int k = 0; k < 3; ++k)
        relative[k] = world[k] - position[k];
    QuatRotateInverse(outPosition, orientation, relative);
    const float conjugate[4] = {-orientation[0], -orientation[1], -orientation[2], orientation[3]};
    QuatMultiply(outRotation, conjugate, worldRotation);
}

void cCreatureInstance::PlantFeet()
{
    float h = 0, contact = 0;
    GetGroundContact(h, contact);
    if (!mGaitEnabled || contact <= kTiny)
        return;
    for (CreatureJoint& joint : joints)
    {
        const JointAccumulators& sums = joint.sums;
        // A joint that nothing has contributed to this time has no pose to plant and is skipped.
        if (sums.positionWeight <= 0 && sums.rotationWeight <= 0 && sums.hitPositionWeight <= 0)
            continue;
        const uint32_t flags = joint.block->capabilities.flags;
        if (!(flags & (kCapFlagFoot | kCapFlagPsft)))
            continue;
        float p[3], q[4];
        ComputeFootPlant(joint, p, q, h, contact, (flags & kCapFlagFoot) != 0);
        // Multiplied by the weight so that dividing by it later gives p again: weight 0.5 and p 2
        // store 1, and 1 / 0.5 is 2. The weight itself is unchanged, so the foot keeps its share
        // in later blends.
        for (int k = 0; k < 3; ++k)
            joint.sums.positionSum[k] = p[k] * joint.sums.positionWeight;
        for (int k = 0; k < 4; ++k)
            joint.sums.rotationSum[k] = q[k] * joint.sums.rotationWeight;
    }
}

// Lifts joints that lie under the ground plane. The plane is moved into the body's frame first,
// because joint positions are kept there; a joint with plant data from ComputeFootPlant uses its
// own plane instead.
void cCreatureInstance::LiftBelowGround()
{
    if (!groundFeet || !mRig)
        return;
    float normal[3];
    QuatRotateInverse(normal, orientation, groundNormal);
    float relative[3];
    for (int k = 0; k < 3; ++k)
        relative[k] = groundPoint[k] - position[k];
    float point[3];
    QuatRotateInverse(point, orientation, relative);
    const float planeOffset = Vector3Dot(point, normal);
    for (CreatureJoint& joint : joints)
    {
        const RigBlock& block = *joint.block;
        const uint32_t flags = block.capabilities.flags;
        if (block.position[2] < 0)
            continue;
        if (mRig->bodyFlag && (flags & (kCapFlagPsft | kCapFlagSpin)))
            continue;
        const float* planeNormal = joint.plantValid ? joint.plantNormal : normal;
        float v = joint.plantValid ? Vector3Dot(joint.plantPosition, joint.plantNormal) : planeOffset;
        // A foot without plant data is kept at its rest height above the plane and not on it,
        // since its joint sits above the sole. With rest height 0.1 and scale 2 the limit rises by
        // 0.2.
        if (!joint.plantValid && (flags & kCapFlagFoot))
            v += block.position[2] * scale;
        const float distance = Vector3Dot(joint.position, planeNormal);
        if (distance >= v)
            continue;
        // Grows with depth: 0.025 under the plane gives 0.5, and 0.05 or more gives 1. It softens
        // the turn of end joints; the lift in position is always the full depth.
        const float w = std::min((v - distance) * kGroundPushGain, 1.0f);
        joint.groundWeight = w;
        // Roots, leaves, feet and mouths are lifted straight and turned to the slope. What remains
        // has both a parent and a child, so the other branch can use joint.parent without a check.
        const bool endJoint = !joint.parent || !joint.firstChild || (flags & (kCapFlagFoot | kCapFlagMout));
        if (endJoint)
        {
            float up[3];
            const float axis[3] = {0, 0, 1};
            // The joint's own z axis is what gets turned towards the plane's normal.
            QuatRotate(up, joint.rotation, axis);
            float turn[4];
            QuatFromTo(turn, up, planeNormal, nullptr);
            const float sign = turn[3] >= 0 ? 1.0f : -1.0f;
            for (int k = 0; k < 3; ++k)
                turn[k] *= w;
            turn[3] = turn[3] * w + sign * (1 - w);
            QuatNormalize(turn, nullptr);
            QuatMultiply(joint.rotation, turn, joint.rotation);
            for (int k = 0; k < 3; ++k)
                joint.position[k] += planeNormal[k] * (v - distance);
        }
        else
        {
            // Onto the plane, keeping the distance to the parent.
            float bone[3];
            for (int k = 0; k < 3; ++k)
                bone[k] = joint.position[k] - joint.parent->position[k];
            const float length = std::sqrt(Vector3Dot(bone, bone));
            const float parentHeight = Vector3Dot(joint.parent->position, planeNormal);
            const float rise = v - parentHeight;
            float moved[3];
            for (int k = 0; k < 3; ++k)
                moved[k] = joint.position[k] + planeNormal[k] * (v - distance);
            // The plane can be reached with the bone's length kept only if the rise from the
            // parent is no longer than the bone. Otherwise, or when the bone runs along the
            // normal, the plain lift stands and the length changes.
            if (length > kTiny && std::fabs(rise) <= length)
            {
                float planar[3];
                for (int k = 0; k < 3; ++k)
                    planar[k] = bone[k] - planeNormal[k] * Vector3Dot(bone, planeNormal);
                const float planarLength = std::sqrt(Vector3Dot(planar, planar));
                // Pythagoras gives the reach along the plane: a bone of 0.5 with a rise of -0.3
                // leaves 0.4. The joint then lies that far from its parent in the bone's old
                // direction along the plane.
                const float keep = std::sqrt(length * length - rise * rise);
                if (planarLength > kTiny)
                    for (int k = 0; k < 3; ++k)
                        moved[k] = joint.parent->position[k] + planar[k] / planarLength * keep + planeNormal[k] * rise;
            }
            float newBone[3];
            for (int k = 0; k < 3; ++k)
                newBone[k] = moved[k] - joint.parent->position[k];
            float turn[4];
            // Turns the joint by the same rotation that takes the old bone direction to the new
            // one, so it stays in line with its bone. The children are not carried along; the loop
            // tests each of them on its own.
            QuatFromTo(turn, bone, newBone, nullptr);
            QuatMultiply(joint.rotation, turn, joint.rotation);
            std::memcpy(joint.position, moved, sizeof(moved));
        }
        joint.moved = 1;
    }
}

void cCreatureInstance::MergeContacts()
{
    for (CreatureJoint& joint : joints)
    {
        if (!(joint.block->capabilities.flags & kCapFlagMout))
            continue;
        DeformChannelList& list = joint.sums.contacts;
        const int32_t mouth = list.Find(kMouthContactId);
        if (mouth < 0)
            continue;
        const int32_t merged = list.Find(kMouthMergedContactId);
        // With no merged contact to add to, the mouth contact is renamed in place and the lowest
        // bit of its kind is cleared.
        if (merged < 0)
        {
            list.entries[mouth].channelId = kMouthMergedContactId;
            list.entries[mouth].kind &= ~1;
            continue;
        }
        // Added before the entries are shifted, because closing the gap would move the merged
        // entry if it stands after the mouth one. Shifting keeps the order of the others.
        list.entries[merged].amount += list.entries[mouth].amount;
        list.entries[merged].weight += list.entries[mouth].weight;
        for (int32_t i = mouth; i + 1 < list.count; ++i)
            list.entries[i] = list.entries[i + 1];
        --list.count;
    }
}

// Rises quickly and then flattens out at 0.17453294 radians, which is 10 degrees, from speed 10
// on. Speed 5 already gives about 8 degrees. The clamp keeps the base of the power from going
// negative.
float SpeedLeanAngle(float speed)
{
    const float x = std::clamp(speed / 10.0f, 0.0f, 1.0f);
    return (1 - std::pow(1 - x, 2.3f)) * 0.17453294f;
}

// The same curve over the size of the turn rate, full at 13 degrees from a rate of pi on. The sign
// is opposite to the rate: half of pi gives about -10.4 degrees.
float TurnLeanAngle(float turnRate)
{
    const float x = std::clamp(std::fabs(turnRate) / 3.14159265f, 0.0f, 1.0f);
    const float a = (1 - std::pow(1 - x, 2.3f)) * 0.22689281f;
    return turnRate > 0 ? -a : a;
}

// The weight shared by the limb lean and the body curves. It is divided by scale, so larger bodies
// lean less: a measure times slope factor of 4 gives 0.3 at scale 1 and 0.15 at scale 2.
float cCreatureInstance::LeanGain() const
{
    return std::clamp(smoothedMotionMeasure * slopeFactor * 0.075f / scale, 0.0f, 1.0f);
}

namespace {

// The step lean of one limb. Its terms, in the body's frame (forward is -y, the side the speed
// lean leans fully towards):
//   H = max(max(rig z x scale, 0.1) x 0.75, 0.01), the joint's lever height,
//   forward f = 50 x forward step acceleration + 0.01 x the row's step speed,
//   sideways s = 50 x sideways (x) step acceleration,
//   vertical u = 10 x the row's step height / H.
// Term i goes along row i of the axis table: f along (0, 0, 1), s along (0, -1, 0) and u along
// (-1, 0, 0). The offset is (f, s, u) through the table times the driver's ratio term; the
// rotation turns by 0.005 f (yaw), -0.0111 s (pitch) and -0.0125 u (roll), each clamped to
// +-pi/2, about the same axes and in that order.
constexpr float kStepLeanAxes[3][3] = {{0, 0, 1}, {0, -1, 0}, {-1, 0, 0}};

void StepLean(const ProceduralAnim::StepLeanTerms& terms, const float acceleration[3], float rigHeight,
              float outOffset[3], float outRotation[4])
{
    // The inner floor already holds the lever at 0.075 or more, so the division below cannot meet
    // zero. A rig height of 0.8 gives 0.6.
    const float lever = std::max(std::max(rigHeight, 0.1f) * 0.75f, 0.01f);
    const float term[3] = {50.0f * -acceleration[1] + 0.01f * terms.stepSpeed, 50.0f * acceleration[0],
                           10.0f * terms.stepHeight / lever};
    const float gains[3] = {0.005f, -0.0111f, -0.0125f};
    const float halfPi = 1.5707964f;
    float rotation[4] = {0, 0, 0, 1};
    for (int k = 0; k < 3; ++k)
        outOffset[k] = 0;
    for (int i = 0; i < 3; ++i)
    {
        // The offset uses the raw term, while the angle below is clamped. A forward term of 400
        // thus turns by pi/2 and not by 2 radians, but still moves the full 400 times the ratio.
        for (int k = 0; k < 3; ++k)
            outOffset[k] += kStepLeanAxes[i][k] * term[i] * terms.ratio;
        const float angle = std::clamp(term[i] * gains[i], -halfPi, halfPi);
        const float sn = std::sin(angle / 2);
        const float turn[4] = {kStepLeanAxes[i][0] * sn, kStepLeanAxes[i][1] * sn, kStepLeanAxes[i][2] * sn,
                               std::cos(angle / 2)};
        float next[4];
        QuatMultiply(next, rotation, turn);
        std::memcpy(rotation, next, sizeof(rotation));
    }
    std::memcpy(outRotation, rotation, sizeof(rotation));
}

} // namespace

// Adds the lean of stepping, speed and turning to each limb's joint, as weighted offsets from the
// rest pose. A body without a driver, a step of almost no time or a slope factor near zero leaves
// the sums alone.
void cCreatureInstance::ApplyLimbLean(float dt)
{
    if (!driver || dt < kTiny || slopeFactor < kTiny)
        return;
    const float c = LeanGain();
    // exp(-0.2231435) is 0.8, so the factor is 0.8 for each thirtieth of a second whatever the
    // frame rate: a dt of 1/30 gives 0.8 and 1/15 gives 0.64.
    const float g = std::exp(-0.2231435f * 30.0f * dt);
    const float s = std::sqrt(planarVelocity[0] * planarVelocity[0] + planarVelocity[1] * planarVelocity[1]);
    // The turn lean: about (0, -1, 0).
    const float turn = TurnLeanAngle(stepTurnRate);
    const float turnRotation[4] = {0, -std::sin(turn / 2), 0, std::cos(turn / 2)};
    for (int32_t i = 0; i < driver->LimbCount(); ++i)
    {
        ProceduralAnim::DriverLimbEntry& limb = *driver->Limb(i);
        if (limb.joint < 0 || size_t(limb.joint) >= joints.size())
            continue;
        CreatureJoint& joint = joints[size_t(limb.joint)];
        if (joint.gaitWeight <= 0 || (joint.block->capabilities.flags & kCapFlagPsft))
            continue;
        limb.decay = g;
        ProceduralAnim::StepLeanTerms terms;
        const bool stepping = limb.row >= 0 && driver->GetLeanTerms(limb.row, terms);
        float offset[3] = {0, 0, 0};
        float rotation[4] = {0, 0, 0, 1};
        if (stepping)
            StepLean(terms, stepLocalAcceleration, joint.block->position[2] * scale, offset, rotation);
        // A limb with a target takes it as the whole offset, replacing the step lean's, and gets
        // no speed lean; the rotation from the step lean is kept.
        if (limb.hasTarget)
            std::memcpy(offset, limb.target, sizeof(offset));
        else if (s > kTiny)
        {
            const float a = SpeedLeanAngle(s);
            const float length = joint.block->pathLength;
            // Moving forward (negative y) leans fully, backward and sideways a quarter as much. At
            // speed 10 straight ahead the angle is 10 degrees, so the offset is about -0.174 of
            // the path length in y and -0.015 in z, the dip of a swinging arm.
            const float k = planarVelocity[1] < 0 ? 1.0f : 0.25f;
            offset[0] += length * planarVelocity[0] / s * 0.25f * std::sin(a);
            offset[1] += length * planarVelocity[1] / s * k * std::sin(a);
            offset[2] += length * (std::cos(a) - 1);
        }
        float leaned[4];
        // The turn lean is combined in even when the limb is not stepping; the step rotation is
        // then the identity.
        QuatMultiply(leaned, rotation, turnRotation);
        joint.sums.AddPositionOffset(touchBits, limb.joint, offset, c, joint.block->position, scale);
        joint.sums.AddRotationOffset(touchBits, limb.joint, leaned, c, joint.block->orientation);
    }
}

// Plants the joint of a single foot entry on request. It does not look at the joint's flags as
// PlantFeet does, and a bad entry or joint index does nothing.
void cCreatureInstance::PlantFoot(int32_t footEntry)
{
    if (!driver || footEntry < 0 || footEntry >= driver->FootCount())
        return;
    const int32_t index = driver->Foot(footEntry)->joint;
    if (index < 0 || size_t(index) >= joints.size())
        return;
    float h = 0, contact = 0;
    GetGroundContact(h, contact);
    if (!mGaitEnabled || contact <= kTiny)
        return;
    CreatureJoint& joint = joints[size_t(index)];
    float p[3], q[4];
    // Passing false leaves the joint's stored plant point and normal as they were, so
    // LiftBelowGround goes on using what PlantFeet recorded.
    ComputeFootPlant(joint, p, q, h, contact, false);
    for (int k = 0; k < 3; ++k)
        joint.sums.positionSum[k] = p[k] * joint.sums.positionWeight;
    for (int k = 0; k < 4; ++k)
        joint.sums.rotationSum[k] = q[k] * joint.sums.rotationWeight;
}

// Adds the sampled lean of each gait row to the joint the driver names for it, with the same gain
// and early exits as the limb lean.
void cCreatureInstance::ApplyBodyCurves(float dt)
{
    if (!driver || !gaitMixer || dt < kTiny || slopeFactor < kTiny)
        return;
    const float c = LeanGain();
    for (int32_t row = 0; row < driver->RowCount(); ++row)
    {
        const ProceduralAnim::GaitRow* state = gaitMixer->Row(row);
        int32_t index = -1;
        float p[3], q[4];
        // The phase is multiplied by 100 for sampling, so 0.25 reads the curve at 25. The call
        // also fills in the joint index, which is therefore checked afterwards.
        if (!state || !driver->SampleRowLean(row, state->phase * 100.0f, index, p, q))
            continue;
        if (index < 0 || size_t(index) >= joints.size() || joints[size_t(index)].gaitWeight <= 0)
            continue;
        CreatureJoint& joint = joints[size_t(index)];
        // The sampled position is in rig units and has to grow with the body; the rotation is the
        // same at every scale.
        for (float& v : p)
            v *= scale;
        joint.sums.AddPositionOffset(touchBits, index, p, c, joint.block->position, scale);
        joint.sums.AddRotationOffset(touchBits, index, q, c, joint.block->orientation);
    }
}
