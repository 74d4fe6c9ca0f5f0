// The body's motion bookkeeping: the transform the game sets, the smoothed velocity,
// acceleration and turn rate, the ground and up direction, and the weighted channels.
#include "animation/runtime/bodies/CreatureInstance.h"

#include "animation/procedural/ProceduralAnimServices.h"
#include "animation/runtime/maths/AnimMaths.h"
#include "animation/runtime/rigs/CreatureRig.h"
#include "graphics/core/maths/Vector.h"

#include <algorithm>
#include <cmath>
#include <cstring>

using namespace CreatureAnim;

namespace {

// Serves both as a shortest time step and as a limit on squared lengths, where 1e-6 means a length
// of 0.001.
constexpr float kTiny = 1e-6f;
constexpr float kTwoPi = 6.28318530718f;

// The limit is compared with the squared length, so kTiny clears vectors shorter than 0.001 and a
// smoothed value comes to rest at exactly zero instead of fading forever.
void ZeroBelow(float v[3], float limit)
{
    if (Vector3Dot(v, v) < limit)
        v[0] = v[1] = v[2] = 0;
}

// Normalises q and blends it towards the identity by weight w (below 1), on q's hemisphere.
void FinishRotation(float q[4], float& weight)
{
    // Nothing was added to the channel, so q holds no usable direction to normalise; the identity
    // stands in for it.
    if (weight <= 0)
    {
        q[0] = q[1] = q[2] = 0;
        q[3] = 1;
    }
    else
    {
        QuatNormalize(q, nullptr);
        if (weight < 1)
        {
            // q and -q are the same rotation, so the identity is taken with q's sign to blend the
            // short way round. With q = (0, 0, 0.6, -0.8) and weight 0.5 the result is (0, 0, 0.3,
            // -0.9) before normalising; adding +0.5 instead would give w = 0.1, a far larger turn.
            const float sign = q[3] >= 0 ? 1.0f : -1.0f;
            for (int k = 0; k < 3; ++k)
                q[k] *= weight;
            q[3] = q[3] * weight + sign * (1 - weight);
            QuatNormalize(q, nullptr);
        }
    }
    // The weight is now part of q itself, so it reads 1 in every case, even when it came in as 0.
    weight = 1;
}

void FinishTranslation(float t[3], float& weight)
{
    if (weight > 1)
        for (int k = 0; k < 3; ++k)
            t[k] /= weight;
}

} // namespace

// A null pointer leaves that part of the transform as it was. The old pose moves to the previous
// fields, from which UpdateTracking takes velocity and turn, and the set fields keep the given
// pose so that FinishChannels can measure how far the body has since moved away from it.
void cCreatureInstance::SetTransform(const float* p, const float* q, const float* s)
{
    if (p)
    {
        std::memcpy(previousPosition, position, sizeof(position));
        std::memcpy(position, p, sizeof(position));
        std::memcpy(setPosition, p, sizeof(position));
    }
    if (q)
    {
        std::memcpy(previousOrientation, orientation, sizeof(orientation));
        std::memcpy(orientation, q, sizeof(orientation));
        std::memcpy(setOrientation, q, sizeof(orientation));
    }
    if (s)
        baseScale = *s;
}

void cCreatureInstance::SetLastStepTransform(const float p[3], const float q[4])
{
    std::memcpy(lastStepPosition, p, sizeof(lastStepPosition));
    std::memcpy(lastStepOrientation, q, sizeof(lastStepOrientation));
}

// Returns the ground height at p, measured along the up direction, and fills the normal. Flat
// ground at height 0 with a +z normal is the answer without ground or callback, and also within
// 0.001 of the origin on spherical ground, where there is no outward direction.
float cCreatureInstance::GroundQuery(const float p[3], float outNormal[3]) const
{
    if (hasGround && ground.callback && !(ground.spherical && Vector3Dot(p, p) <= kTiny))
        return ground.callback(ground.userData, mRig, p, outNormal, 0, 0);
    outNormal[0] = outNormal[1] = 0;
    outNormal[2] = 1;
    return 0;
}

// Spherical ground is centred on the origin, so up is the direction from there to the point.
// Within 0.1 of the centre that direction is unreliable and +z is kept. A null p means the body's
// own position.
void cCreatureInstance::GetUp(const float* p, float out[3]) const
{
    const float* at = p ? p : position;
    out[0] = out[1] = 0;
    out[2] = 1;
    if (hasGround && ground.spherical && Vector3Dot(at, at) > 0.01f)
        NormalizeVector(out, at, nullptr);
}

// Contact is 1 at or below the ground and falls linearly to 0 when the body is one scaled bounds
// height above it: with height 2 and a gap of 0.5 it is 0.75. Reads the ground height, up and
// scale that UpdateTracking stored, so it has to run after it.
void cCreatureInstance::GetGroundContact(float& outHeight, float& outContact) const
{
    const float h = Vector3Dot(position, up);
    if (groundHeight >= h)
    {
        outHeight = h;
        outContact = 1;
        return;
    }
    // Without a rig the height is 0, and a body above the ground then gets contact 0 rather than a
    // division by zero.
    const float height = (mRig ? mRig->boundsExtent[2] : 0.0f) * scale;
    outHeight = groundHeight;
    outContact = height > 0 ? std::max(0.0f, 1 - (h - groundHeight) / height) : 0.0f;
}

void cCreatureInstance::UpdateTracking(float dt)
{
    // animatedScale arrives as a weighted sum that ClearFrame started at zero. Setting the weight
    // to 1 after the division lets a second call in the same frame leave the result unchanged.
    if (animatedScaleWeight > 0)
        animatedScale /= animatedScaleWeight;
    else
        animatedScale = 1;
    animatedScaleWeight = 1;
    // The floor keeps the divisions by scale in UpdateStep finite when a scale of 0 is set or
    // animated.
    scale = std::max(baseScale * animatedScale, 0.001f);

    groundHeight = GroundQuery(position, groundNormal);
    GetUp(position, up);
    // Moves the position along up until its height equals the ground height, which gives the point
    // straight below or above the body.
    const float along = groundHeight - Vector3Dot(position, up);
    for (int k = 0; k < 3; ++k)
        groundPoint[k] = position[k] + up[k] * along;

    // A step of no time only refreshes scale, ground and up: the previous transform stays
    // where the last real step (or a move) left it, so the next step still sees the motion.
    if (!(dt > kTiny))
        return;
    // The share of the old value that is kept, as a power of dt so that smoothing does not depend
    // on the frame rate: a step of 1/30 keeps 0.8, and two steps of 1/60 keep 0.894 each, again
    // 0.8 together.
    const float a = std::pow(0.1f, 2.9073005f * dt);
    for (int k = 0; k < 3; ++k)
    {
        rawVelocity[k] = (position[k] - previousPosition[k]) / dt;
        smoothedVelocity[k] = smoothedVelocity[k] * a + rawVelocity[k] * (1 - a);
    }
    ZeroBelow(smoothedVelocity, kTiny);
    QuatRotateInverse(localVelocity, orientation, smoothedVelocity);
    // Differentiates the smoothed velocity, not the raw one, so that a single jerky frame does not
    // become a spike. previousSmoothedVelocity must still hold the last step's value here.
    for (int k = 0; k < 3; ++k)
        smoothedAcceleration[k] =
            smoothedAcceleration[k] * a + (smoothedVelocity[k] - previousSmoothedVelocity[k]) / dt * (1 - a);
    ZeroBelow(smoothedAcceleration, kTiny);
    QuatRotateInverse(localAcceleration, orientation, smoothedAcceleration);
    // The conjugate of a unit quaternion is its inverse, so the product is the turn that leads
    // from the previous orientation to the current one, in world space.
    const float conjugate[4] = {-previousOrientation[0], -previousOrientation[1], -previousOrientation[2],
                                previousOrientation[3]};
    QuatMultiply(frameRotation, orientation, conjugate);
    // The previous values are replaced last, because the differences above all read them.
    std::memcpy(previousPosition, position, sizeof(position));
    std::memcpy(previousRawVelocity, rawVelocity, sizeof(rawVelocity));
    std::memcpy(previousSmoothedVelocity, smoothedVelocity, sizeof(smoothedVelocity));
    std::memcpy(previousOrientation, orientation, sizeof(orientation));
}

// Finds the body's velocity on its own plane, in unscaled rig units, and its turn rate, either
// from the given velocity or from the move since SetLastStepTransform. Both feed the smoothed step
// accelerations.
void cCreatureInstance::UpdateStep(float dt)
{
    // Kept from the last call, as both branches overwrite the fields and the acceleration needs
    // the change.
    const float v0[3] = {stepLocalVelocity[0], stepLocalVelocity[1], stepLocalVelocity[2]};
    const float w0 = stepTurnRate;
    if (velocityGiven)
    {
        const float planar[3] = {planarVelocity[0] / scale, planarVelocity[1] / scale, 0};
        QuatRotateInverse(stepLocalVelocity, orientation, planar);
        stepLocalVelocity[2] = 0;
        stepTurnRate = turnRate * up[2];
    }
    else
    {
        // With no time step the rate is 0, so velocity and turn rate come out as zero instead of
        // infinite.
        const float r = dt > kTiny ? 1 / dt : 0.0f;
        float v[3];
        for (int k = 0; k < 3; ++k)
        {
            v[k] = (position[k] - lastStepPosition[k]) * r;
            // The separately recorded displacement is taken out, so that being shifted does not
            // count as the body's own movement.
            if (displacementLength > 0)
                v[k] -= displacementLength * displacementDirection[k] * r;
        }
        QuatRotateInverse(stepLocalVelocity, orientation, v);
        stepLocalVelocity[2] = 0;
        stepLocalVelocity[0] /= scale;
        stepLocalVelocity[1] /= scale;
        const float conjugate[4] = {-lastStepOrientation[0], -lastStepOrientation[1], -lastStepOrientation[2],
                                    lastStepOrientation[3]};
        float turn[4];
        QuatMultiply(turn, orientation, conjugate);
        const float defaultAxis[3] = {1, 0, 0};
        float axis[3];
        float angle = 0;
        QuatToAxisAngle(axis, angle, turn, defaultAxis);
        float omega[3];
        for (int k = 0; k < 3; ++k)
            omega[k] = axis[k] * angle * r;
        // Only the part of the spin about up counts as turning; pitching and rolling drop out.
        stepTurnRate = Vector3Dot(omega, up);
    }
    stepTurnRate = std::clamp(stepTurnRate, -kTwoPi, kTwoPi);

    // Step acceleration.
    const float k = 5 * dt > std::log(1e6f) ? 0.0f : std::exp(-5 * dt);
    // Without a time step the old accelerations stay. Otherwise the weight of the old value is
    // e^(-5 dt): at dt = 0.1 it is 0.61, and 0.39 of the new difference comes in.
    if (dt > kTiny)
    {
        for (int i = 0; i < 3; ++i)
            stepLocalAcceleration[i] = stepLocalAcceleration[i] * k + (stepLocalVelocity[i] - v0[i]) / dt * (1 - k);
        stepTurnAcceleration = stepTurnAcceleration * k + (stepTurnRate - w0) / dt * (1 - k);
    }
    if (Vector3Dot(stepLocalAcceleration, stepLocalAcceleration) < 1e-12f)
        stepLocalAcceleration[0] = stepLocalAcceleration[1] = stepLocalAcceleration[2] = 0;
    if (stepTurnAcceleration * stepTurnAcceleration < 1e-12f)
        stepTurnAcceleration = 0;
}

// Condenses the root motion of channels 1 and 3 into one number for how much the body moves. The
// weights of the channels are not looked at, so sums that FinishChannels has not yet averaged
// would count at their raw size.
void cCreatureInstance::UpdateMotionMeasure(float dt)
{
    float rootTranslation[3];
    for (int k = 0; k < 3; ++k)
        rootTranslation[k] = channels[3].translation[k] + channels[1].translation[k];
    float rootRotation[4];
    QuatMultiply(rootRotation, channels[1].rotation, channels[3].rotation);
    float axis[3];
    float angle = 0;
    QuatToAxisAngle(axis, angle, rootRotation, nullptr);
    float planar[3];
    QuatRotateInverse(planar, previousOrientation, smoothedVelocity);
    planarVelocity[0] = planar[0];
    planarVelocity[1] = planar[1];
    const float zAxisLocal[3] = {0, 0, 1};
    float zAxis[3];
    QuatRotate(zAxis, orientation, zAxisLocal);
    // The small addition to dt avoids a division by zero. The turn is measured about the body's
    // own z axis, not about up.
    turnRate = Vector3Dot(axis, zAxis) * angle / (dt + 1e-8f);
    // Motion along up is removed, so that bobbing does not count as travel.
    const float along = Vector3Dot(rootTranslation, up);
    float horizontal[3];
    for (int k = 0; k < 3; ++k)
        horizontal[k] = (rootTranslation[k] - up[k] * along) / (dt + 1e-8f);
    // Adds the turn rate to the squared speed: turning at 1 while moving at 2 gives 5.
    motionMeasure = std::fabs(turnRate) + Vector3Dot(horizontal, horizontal);
    // At dt = 0 this is 1, so the smoothed value stays put however large the measure of that frame
    // is.
    const float e = std::exp(-1.0f * dt);
    smoothedMotionMeasure = motionMeasure * (1 - e) + smoothedMotionMeasure * e;
}

// Finds the nearest joint box along a world-space ray. The ray is taken into the body's frame,
// where the joints are stored; the rotation keeps lengths, so the distance found there also holds
// along the original ray. On a miss the outputs are left untouched.
bool cCreatureInstance::RayCastJoints(const float origin[3], const float direction[3], int32_t& outJoint,
                                      float& outDistance, float outPoint[3], float outNormal[3], bool pickableOnly,
                                      const float* sizeFactor) const
{
    ProceduralAnim::IProceduralAnimServices* procedural = ProceduralAnim::GetProceduralAnimServices();
    if (!procedural || !mRig)
        return false;
    const float factor = sizeFactor ? *sizeFactor : 1.0f;
    float localOrigin[3], relative[3], localDirection[3];
    for (int k = 0; k < 3; ++k)
        relative[k] = origin[k] - position[k];
    QuatRotateInverse(localOrigin, orientation, relative);
    QuatRotateInverse(localDirection, orientation, direction);
    bool hit = false;
    float best = 0;
    float bestNormal[3] = {0, 0, 1};
    for (size_t i = 0; i < joints.size(); ++i)
    {
        const CreatureJoint& joint = joints[i];
        if (pickableOnly && joint.block->noAttachFlag)
            continue;
        float extents[3];
        // The box test gets full edge lengths, hence the 2. The joint positions already include
        // the scale, while the block's extents do not.
        for (int k = 0; k < 3; ++k)
            extents[k] = joint.block->halfExtents[k] * 2 * scale * factor;
        const Matrix3 rotation = QuaternionToMatrix(joint.rotation);
        float distance = 0;
        float normal[3];
        if (!procedural->RayOrientedBoxTest(localOrigin, localDirection, joint.position, rotation.m, extents, distance,
                                            normal))
            continue;
        // Skips boxes behind the origin and those no nearer than the best so far; at equal
        // distance the earlier joint wins.
        if (distance < 0 || (hit && distance >= best))
            continue;
        hit = true;
        best = distance;
        outJoint = int32_t(i);
        std::memcpy(bestNormal, normal, sizeof(bestNormal));
    }
    if (!hit)
        return false;
    outDistance = best;
    for (int k = 0; k < 3; ++k)
        outPoint[k] = origin[k] + direction[k] * best;
    // The box normal was found in the body's frame and has to be turned back to world space.
    QuatRotate(outNormal, orientation, bestNormal);
    return true;
}

// Point and result are in the body's frame, like the joint positions. The root and an index out of
// range give the point back unchanged and unclamped.
void cCreatureInstance::ClampToReach(int32_t joint, const float point[3], float out[3], bool& outClamped) const
{
    std::memcpy(out, point, sizeof(float) * 3);
    outClamped = false;
    if (joint == 0 || joint < 0 || size_t(joint) >= joints.size() || joints.empty())
        return;
    // The reach is measured from the joint's chain base (the rig's lengths), so the sphere is
    // about that joint: about the root, a joint whose chain starts further out (a leg under a
    // front vertebra) would be pulled in by the length of the spine between. A chain stop (a
    // spine block) is its own base and its reach only the rig's floor of 0.01: it is held by
    // the links of the spine, not pulled onto the root.
    const RigBlock& block = *joints[size_t(joint)].block;
    if (block.chainBase == joint)
        return;
    // A chain base outside the joint array falls back to the root, joint 0.
    const int32_t base = block.chainBase > 0 && size_t(block.chainBase) < joints.size() ? block.chainBase : 0;
    const float* centre = joints[size_t(base)].position;
    const float reach = block.reach * scale;
    float d[3];
    for (int k = 0; k < 3; ++k)
        d[k] = point[k] - centre[k];
    const float length = std::sqrt(Vector3Dot(d, d));
    // Shortens the offset to the reach and keeps its direction: at reach 2, an offset of length 5
    // is multiplied by 2/5.
    if (length > reach && length > 0)
    {
        for (int k = 0; k < 3; ++k)
            out[k] = centre[k] + d[k] * reach / length;
        outClamped = true;
    }
}

// Empties what is summed up anew each frame. Channel 0 is left out on purpose of the loop below
// and is emptied only by ClearChannel1.
void cCreatureInstance::ClearFrame()
{
    for (CreatureJoint& joint : joints)
        joint.ClearFrame();
    // Both start at 0 as running sums; UpdateTracking turns an untouched pair into a scale of 1.
    animatedScale = animatedScaleWeight = 0;
    for (int c = 1; c < 4; ++c)
        channels[c] = CreatureChannel();
    slopeFactor = 1;
    touchBits.Clear();
    ++frameCounter;
}

void cCreatureInstance::ClearChannel1()
{
    channels[0] = CreatureChannel();
}

// Turns the weighted sums of the four channels into final values. It may run only once after each
// ClearFrame, since a second run would add the body's drift to channels[3] again.
void cCreatureInstance::FinishChannels()
{
    CreatureChannel& c1 = channels[0];
    CreatureChannel& c2 = channels[1];
    CreatureChannel& c3 = channels[2];
    CreatureChannel& c4 = channels[3];
    FinishTranslation(c3.translation, c3.translationWeight);
    // This channel keeps weight 0 when nothing was added, so an empty translation can still be
    // told from a zero one; the other three become 1 regardless.
    if (c3.translationWeight > 0)
        c3.translationWeight = 1;
    FinishTranslation(c4.translation, c4.translationWeight);
    // Adds how far the body has moved from the position the game set. It comes after the averaging
    // so that the drift counts in full: set at 0 and now at 0.2 adds 0.2 whatever the weight was.
    for (int k = 0; k < 3; ++k)
        c4.translation[k] += position[k] - setPosition[k];
    c4.translationWeight = 1;
    FinishTranslation(c2.translation, c2.translationWeight);
    c2.translationWeight = 1;
    FinishRotation(c3.rotation, c3.rotationWeight);
    FinishRotation(c4.rotation, c4.rotationWeight);
    const float conjugate[4] = {-setOrientation[0], -setOrientation[1], -setOrientation[2], setOrientation[3]};
    float delta[4];
    // The same for the orientation: the turn from the set orientation to the current one,
    // multiplied on the left so that it applies after the channel's own rotation.
    QuatMultiply(delta, orientation, conjugate);
    QuatMultiply(c4.rotation, delta, c4.rotation);
    FinishRotation(c2.rotation, c2.rotationWeight);
    FinishTranslation(c1.translation, c1.translationWeight);
    c1.translationWeight = 1;
    FinishRotation(c1.rotation, c1.rotationWeight);
}

// Puts the body at the origin in its rest pose. The previous and set copies must follow the
// position and orientation, or the next update would read the jump to the origin as motion.
void cCreatureInstance::ResetMotion()
{
    position[0] = position[1] = position[2] = 0;
    orientation[0] = orientation[1] = orientation[2] = 0;
    orientation[3] = 1;
    for (float* v : {rawVelocity, previousRawVelocity, smoothedVelocity, previousSmoothedVelocity, localVelocity,
                     smoothedAcceleration, localAcceleration, stepLocalVelocity, stepLocalAcceleration})
        v[0] = v[1] = v[2] = 0;
    stepTurnRate = stepTurnAcceleration = 0;
    frameRotation[0] = frameRotation[1] = frameRotation[2] = 0;
    frameRotation[3] = 1;
    scale = baseScale;
    std::memcpy(previousPosition, position, sizeof(position));
    std::memcpy(setPosition, position, sizeof(position));
    std::memcpy(previousOrientation, orientation, sizeof(orientation));
    std::memcpy(setOrientation, orientation, sizeof(orientation));
    for (CreatureJoint& joint : joints)
    {
        std::memcpy(joint.rotation, joint.block->orientation, sizeof(joint.rotation));
        // The block's rest positions are unscaled, while the joints hold scaled ones.
        for (int k = 0; k < 3; ++k)
            joint.position[k] = joint.block->position[k] * scale;
        joint.velocity[0] = joint.velocity[1] = joint.velocity[2] = 0;
    }
}

// Records the pose from which UpdateStep measures the next move, so it has to run before the body
// is moved.
void cCreatureInstance::BeginGaitFrame()
{
    SetLastStepTransform(position, orientation);
    // Rows are loaded only while none is in use, and the mixer is set up only if it has no rows
    // yet, so later frames keep what was loaded.
    if (gaitMixer && gaitMixer->UsedRows() == 0)
    {
        if (gaitMixer->CreatedRows() == 0)
            gaitMixer->Reset(kGaitRows, ProceduralAnim::kGaitVariants);
        LoadAllGaitRows(GaitSuffix(), 0);
    }
    if (driver && gaitMixer && driver->RowCount() > 0)
        driver->SetGaitMixer(gaitMixer.get());
}
