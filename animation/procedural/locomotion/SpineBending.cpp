// Spine bending of a legless body: the segments between a group's two pseudo-feet follow the
// feet, sag between them and turn with the line that joins them; and the wheels' roll.
#include "animation/procedural/locomotion/FootState.h"
#include "animation/procedural/locomotion/LegGroup.h"
#include "animation/procedural/locomotion/LocomotionController.h"
#include "animation/procedural/locomotion/LocomotionCurves.h"
#include "animation/runtime/maths/AnimMaths.h"
#include "animation/runtime/rigs/BlockCapabilities.h"

#include <algorithm>
#include <cmath>

namespace ProceduralAnim {

using namespace Locomotion;

// Moves at most two segments, the root's and the middle one, and leaves the others alone. It needs
// two feet, an entry between the ends, and a frequency large enough to divide by.
void LegGroup::BendSpine(float weight)
{
    if (!owner || !owner->body || footIndices.size() < 2)
        return;
    if (frequency < kTiny || lastSpineEntry - firstSpineEntry <= 1)
        return;
    cLocomotionController& c = *owner;
    LocomotionBody& body = *c.body;
    const FootState& f0 = Foot(0);
    const FootState& f1 = Foot(1);
    // The line between the feet turned a quarter turn on the ground plane: the axis the segments
    // tilt about.
    float n[3] = {-(f0.position[1] - f1.position[1]), f0.position[0] - f1.position[0], 0};
    const float d = std::sqrt(n[0] * n[0] + n[1] * n[1]);
    if (d != 0)
    {
        n[0] /= d;
        n[1] /= d;
    }
    const float* r0 = body.Joint(f0.jointIndex).restPosition;
    const float* r1 = body.Joint(f1.jointIndex).restPosition;
    const float rest =
        std::sqrt((r0[0] - r1[0]) * (r0[0] - r1[0]) + (r0[1] - r1[1]) * (r0[1] - r1[1]) + (r0[2] - r1[2]) * (r0[2] - r1[2]));
    // The larger of speed and turn rate counts, so turning on the spot bends the spine too.
    const float v = std::max(std::fabs(c.turnRate) * 1.0f, c.speed);
    // The reach is the rest distance plus half of what is covered in a cycle. A reach of 1.25 with
    // the feet 0.75 apart gives 0.1 * sqrt(1) = 0.1; feet farther apart than the reach give 0.
    const float reach = rest + v / frequency * c.stepRateScale * 0.5f;
    const float sag = 0.1f * std::sqrt(std::max(reach * reach - d * d, 0.0f));

    const int32_t m = rootSpineEntry;
    const int32_t a = (firstSpineEntry + lastSpineEntry) / 2;
    const bool rootInside = firstSpineEntry < m && m < lastSpineEntry;
    const JointAccumulators& s0 = body.joints[size_t(f0.jointIndex)].sums;
    const JointAccumulators& s1 = body.joints[size_t(f1.jointIndex)].sums;

    auto place = [&](int32_t index) {
        if (index < 0 || size_t(index) >= c.spineEntries.size())
            return;
        const SpineEntry& entry = c.spineEntries[size_t(index)];
        const LocomotionJoint& joint = body.Joint(entry.joint);
        const float h = entry.blend;
        float p[3];
        for (int i = 0; i < 2; ++i)
            p[i] = (1 - h) * s0.positionSum[i] + h * s1.positionSum[i];
        const float sh = std::sin(kPi * h);
        // The squared sine is 0 at both feet and 1 halfway, so the offset is added to the rest
        // height in full only in the middle.
        p[2] = sh * sh * sag + joint.restPosition[2];
        // Feet on one spot give the line between them no direction to bend across.
        const float theta = d < kTiny ? 0.0f : std::atan2(std::cos(kPi * h) / d * sh * sag * 2 * kPi, 1.0f) / 2;
        // theta is half the angle of the height curve's slope, as a quaternion takes half angles.
        // Halfway along the cosine is 0 and the segment stays level; the tilt changes sign beyond
        // it.
        const float bendTurn[4] = {n[0] * std::sin(theta), n[1] * std::sin(theta), n[2] * std::sin(theta),
                                   std::cos(theta)};
        float q[4];
        CreatureAnim::QuatMultiply(q, joint.restOrientation, bendTurn);
        LocomotionJointState& state = body.joints[size_t(entry.joint)];
        // Only the weight above the joint's threshold is used: 1 against 0.3 leaves 0.7, while 0.2
        // leaves the joint as it was.
        if (weight > state.targetThreshold)
        {
            state.proceduralWeight = weight - state.targetThreshold;
            const float scaled[3] = {p[0] * body.scale, p[1] * body.scale, p[2] * body.scale};
            body.AddTarget(entry.joint, state.proceduralWeight, scaled, q);
        }
    };
    if (body.proceduralMotion)
    {
        if (rootInside)
            place(m);
        // When the root is also the middle entry it is already placed, and a second target would
        // count it twice.
        if (a != m)
            place(a);
    }
    if (body.plantingSurface && body.spineGroundPass)
    {
        if (rootInside)
            body.spineGroundPass(m);
        if (a != m)
            body.spineGroundPass(a);
    }
}

void WheelState::Roll(float dt, float turn, const float v[3])
{
    LocomotionBody& body = *instance;
    const LocomotionJoint& joint = body.Joint(jointIndex);
    const float m = body.scale;
    const float* p = joint.restPosition;
    const float* e = joint.halfExtents;
    const float radius = p[2] * m + 0.2f * e[2] * m;
    JointAccumulators& sums = body.joints[size_t(jointIndex)].sums;
    // The position is overwritten, not added to, and gets a weight of 1.
    sums.positionSum[0] = p[0] * m;
    sums.positionSum[1] = p[1] * m;
    sums.positionSum[2] = radius;
    sums.positionWeight = 1;
    body.touch.Set(2 * jointIndex + 1);
    // The set-up also makes wheels of joints without this flag; they are placed but never roll.
    if (!(joint.flags & kCapFlagWeel))
        return;
    const float u = 2 * kPi * radius;
    if (u <= kTiny)
        return;
    // The tracked point lies out from the joint on its own side. A joint on the centre line counts
    // as the negative side, since ThresholdSign gives -1 below 1e-6.
    const float x0 = ThresholdSign(p[0] * m) * 0.9f * e[0] * m + p[0] * m;
    const float y0 = p[1] * m + 0.75f * e[1] * m;
    const float x1 = x0 + v[0] * dt * m;
    const float y1 = y0 + v[1] * dt * m;
    const float alpha = dt * turn;
    // Despite its name, dx is the point's shift along y and dy the one along x; the sign of dx
    // decides the direction of the roll.
    const float dx = x1 * std::sin(alpha) + y1 * std::cos(alpha) - y0;
    const float dy = x1 * std::cos(alpha) - y1 * std::sin(alpha) - x0;
    // The whole distance counts, divided by the circumference: 0.5 towards positive y on a
    // circumference of 2 takes phase 0.1 to -0.15, which Frac wraps to 0.85.
    rollPhase = Frac(rollPhase - ThresholdSign(dx) * std::sqrt(dx * dx + dy * dy) / u);
    // Passing the cosine and sine avoids a jump where the phase wraps from 1 to 0.
    move = JointParameter{kMoveParameterId, 2, {std::cos(2 * kPi * rollPhase), std::sin(2 * kPi * rollPhase)}, 1};
}

} // namespace ProceduralAnim
