// Body motion from the feet: the bob, sway and rotation a sub-group's feet give the body, and
// the hip point both legs of a pair can reach.
#include "animation/procedural/locomotion/FootState.h"
#include "animation/procedural/locomotion/LegGroup.h"
#include "animation/procedural/locomotion/LocomotionController.h"
#include "animation/procedural/locomotion/LocomotionCurves.h"

#include <algorithm>
#include <cmath>

namespace ProceduralAnim {

using namespace Locomotion;

namespace {

constexpr float kBobDepth = 0.04f;
constexpr float kPathBobShape = 0.5f;
constexpr float kBobCompression = 50.0f;
constexpr float kBobCompressionScale = 0.814f;
constexpr float kSingleFootDamping = 0.5f;
constexpr float kCoherenceDamping = 0.9f;

// A foot's place in its cycle: w is the phase, stance tells which of the two segments it falls in,
// and u is the progress through that segment from 0 to 1.
struct SegmentPosition
{
    float w = 0;
    bool stance = false;
    float u = 0;
};

SegmentPosition SegmentAt(const FootState& foot, float offset)
{
    SegmentPosition s;
    s.w = Frac(offset + foot.footPhase);
    float within = 0, length = 0;
    foot.Segment(s.w, s.stance, within, length);
    // A segment of almost no length gives 0 and avoids a division by zero. Otherwise 0.1 into a
    // segment of 0.4 gives 0.25.
    s.u = length > kTiny ? std::clamp(within / length, 0.0f, 1.0f) : 0.0f;
    return s;
}

// The group's own joint buffer takes precedence over the owner's body. The result can be null, so
// callers have to test it.
const LocomotionBody* BodyOf(const LegGroup& g)
{
    if (g.jointBuffer)
        return g.jointBuffer;
    return g.owner ? g.owner->body : nullptr;
}

} // namespace

// Samples every foot at three separately shifted phases, sums the results per axis, scales the
// sums and blends them into bodyOffset. Because that member carries over, the result depends on
// earlier calls.
void LegSubGroup::BodyOffset(const LegGroup& g, float out[3])
{
    float sums[3] = {0, 0, 0};
    for (const FootState* foot : feet)
    {
        const SegmentPosition lat = SegmentAt(*foot, g.BodyMotion(Gait::kLateralPhaseOffset));
        // The half sine is zero at both ends of a segment, so the sign change between stance and
        // swing causes no jump.
        const float lateral = std::sin(lat.u * kPi) * foot->restPosition[0];
        sums[0] += lat.stance ? -lateral : lateral;

        const SegmentPosition sag = SegmentAt(*foot, g.BodyMotion(Gait::kSagittalPhaseOffset));
        // Stance runs linearly from minus to plus halfStride and swing returns along a cosine from
        // plus to minus, so the two meet at both changes. With halfStride 0.3, stance ends at 0.3
        // and swing starts there.
        sums[1] += sag.stance ? (sag.u - 0.5f) * 2 * foot->halfStride[1] : std::cos(sag.u * kPi) * foot->halfStride[1];

        const SegmentPosition ver = SegmentAt(*foot, g.BodyMotion(Gait::kVerticalPhaseOffset));
        const float d = foot->dutyFactor;
        // m is the mean of a half sine (2 / pi) weighted by the swing share of the cycle. Duty
        // factor 0.6 gives about 0.255, hence lo -0.010 and hi 0.030; the span is kBobDepth
        // whatever the duty factor.
        const float m = (1 - d) * 2 / kPi;
        const float lo = -kBobDepth * m;
        const float hi = kBobDepth * (1 - m);
        // Folds the cycle at its middle, so 0.8 is treated like 0.2 and the bob has the same value
        // at both ends of the cycle.
        const float t = ver.w < 0.5f ? ver.w : 1 - ver.w;
        if (foot->PathDriven())
            sums[2] += PowerEase(t, 0, 0.5f, lo, hi, 1 - kPathBobShape * g.BodyMotion(Gait::kWalkRunShape));
        else
        {
            // Picks the power that turns d / 2 into 0.25: duty factor 0.5 gives power 1, and 1
            // gives power 2. A duty factor of 2 would make the logarithm zero, hence the fallback.
            const float logHalf = std::log(d / 2);
            const float power = std::fabs(logHalf) > kTiny ? std::log(0.25f) / logHalf : 1.0f;
            const float v = PowerEase(t, 0, 0.5f, lo, hi, power);
            // asinh keeps the sign and flattens larger values: 0.03 becomes about 0.0195.
            sums[2] += std::asinh(kBobCompression * v) / kBobCompression * kBobCompressionScale;
        }
    }
    const size_t n = feet.size();
    // Several feet are averaged and damped by coherence: two feet at coherence 0.5 give 0.5 * 0.55
    // = 0.275. A lone foot is halved only if the group has other sub-groups.
    float factor = 1;
    if (n >= 2)
        factor = (1.0f / float(n)) * (1 - coherence * kCoherenceDamping);
    else if (g.subGroups.size() > 1)
        factor = kSingleFootDamping;
    for (int i = 0; i < 3; ++i)
    {
        bodyOffset[i] = offsetSmoothing * bodyOffset[i] + (1 - offsetSmoothing) * sums[i] * factor;
        out[i] = bodyOffset[i];
    }
}

// Sums over the feet how far each one's angles differ from its rest angles. The sum is neither
// averaged nor smoothed, and no state is changed.
void LegSubGroup::BodyRotation(const LegGroup& g, float out[3]) const
{
    out[0] = out[1] = out[2] = 0;
    const LocomotionBody* body = BodyOf(g);
    const float za = body && attachJoint >= 0 && attachJoint < body->JointCount()
                         ? body->Joint(attachJoint).restPosition[2]
                         : 0.0f;
    for (const FootState* foot : feet)
    {
        const float f = foot->halfStride[1];
        const float* rest = foot->restPosition;
        const SegmentPosition yaw = SegmentAt(*foot, g.BodyMotion(Gait::kYawPhaseOffset));
        // Halfway through either segment the stride term is zero, which leaves the rest position
        // and so no yaw from this foot.
        const float yawAlong = yaw.stance ? (yaw.u - 0.5f) * 2 * f + rest[1] : std::cos(yaw.u * kPi) * f + rest[1];
        out[0] += WrapTurn(std::atan2(yawAlong, rest[0]) - foot->restYaw);

        const SegmentPosition pitch = SegmentAt(*foot, g.BodyMotion(Gait::kPitchPhaseOffset));
        const float pitchAlong =
            pitch.stance ? (pitch.u - 0.5f) * 2 * f + rest[1] : std::cos(pitch.u * kPi) * f + rest[1];
        out[1] += WrapTurn(std::atan2(za, pitchAlong) - foot->restPitch);

        const SegmentPosition roll = SegmentAt(*foot, g.BodyMotion(Gait::kRollPhaseOffset));
        const float rise = roll.stance ? rest[2] : std::sin(roll.u * kPi) * g.stepHeight + rest[2];
        out[2] += WrapTurn(std::atan2(rise, rest[0]) - foot->restRoll);
    }
}

// Places the hip where both legs reach their feet, then blends its distance from the attach
// joint's current position into the same bodyOffset that BodyOffset smooths.
void LegSubGroup::PairHipOffset(const LegGroup& g, float speed, float out[3])
{
    const LocomotionBody* body = BodyOf(g);
    if (feet.size() != 2 || !body)
    {
        for (int i = 0; i < 3; ++i)
            out[i] = bodyOffset[i];
        return;
    }
    const FootState& q = *feet[0];
    const FootState& r = *feet[1];
    auto legLength = [&](const FootState& foot) {
        const LocomotionJoint& joint = body->Joint(foot.jointIndex);
        float offset = 0;
        if (joint.parent >= 0 && joint.parent < body->JointCount())
        {
            const float* o = body->Joint(joint.parent).parentOffset;
            offset = std::sqrt(o[0] * o[0] + o[1] * o[1] + o[2] * o[2]);
        }
        return joint.legLengths[0] - offset;
    };
    const float lq = legLength(q);
    const float lr = legLength(r);
    float d[3] = {r.position[0] - q.position[0], r.position[1] - q.position[1], r.position[2] - q.position[2]};
    const float dl = std::sqrt(d[0] * d[0] + d[1] * d[1] + d[2] * d[2]);
    float n[3] = {d[0], d[1], d[2]};
    if (dl > 0)
        for (float& v : n)
            v /= dl;
    const float stretch = std::fabs(dl - pairSeparation);
    float c = 0, h = 1;
    if (stretch > kTiny && std::fabs(lq) > kTiny)
    {
        // Law of cosines for a triangle with the legs as sides and the stretch as base. Legs of 1,
        // separation 0.3 and feet 0.8 apart give stretch 0.5 and c 0.25; with pairFraction 0.5,
        // along is 0.15 + 0.25 = 0.4, midway between the feet. The clamp covers lengths that form
        // no triangle.
        c = std::clamp((lq * lq - lr * lr + stretch * stretch) / (2 * stretch * lq), -1.0f, 1.0f);
        h = std::sqrt(std::max(1 - c * c, 0.0f));
    }
    const float height = h * lq - pairHeight;
    const float along = pairFraction * pairSeparation + c * lq;
    float p[3];
    for (int i = 0; i < 3; ++i)
        p[i] = q.position[i] + n[i] * along;

    float t[3];
    const int32_t attach = attachJoint;
    const bool known = attach >= 0 && attach < body->JointCount();
    const JointAccumulators* sums = known ? &body->joints[size_t(attach)].sums : nullptr;
    // Uses the weighted mean of the accumulated positions if there is weight to divide by,
    // otherwise the scaled rest position.
    if (sums && sums->positionWeight > kTiny)
        for (int i = 0; i < 3; ++i)
            t[i] = sums->positionSum[i] / sums->positionWeight;
    else
        for (int i = 0; i < 3; ++i)
            t[i] = (known ? body->Joint(attach).restPosition[i] : 0.0f) * body->scale;

    float e[3] = {t[0] - p[0], t[1] - p[1], t[2] - p[2]};
    const float en = e[0] * n[0] + e[1] * n[1] + e[2] * n[2];
    float across[3];
    // Removing the part along the foot line leaves the offset square to it, so the hip stays level
    // with p along that line.
    for (int i = 0; i < 3; ++i)
        across[i] = e[i] - n[i] * en;
    const float acrossSq = across[0] * across[0] + across[1] * across[1] + across[2] * across[2];
    float hip[3];
    if (height * height > acrossSq)
    {
        // Keeps x and y and solves for z on the sphere of radius height around p. Height 0.5 and
        // across (0.3, 0, 0.2) put the hip 0.4 above p.
        hip[0] = p[0] + across[0];
        hip[1] = p[1] + across[1];
        hip[2] = std::sqrt(std::max(height * height - across[0] * across[0] - across[1] * across[1], 0.0f)) + p[2];
    }
    else
    {
        // The target is out of reach, so its direction is kept and its distance cut to height. A
        // zero length is left undivided.
        const float len = std::sqrt(acrossSq);
        for (int i = 0; i < 3; ++i)
            hip[i] = p[i] + (len > 0 ? across[i] / len : across[i]) * height;
    }
    const float b1 = QuinticEase(speed, 0, 2.5f, 0, 1);
    const float x = std::clamp((speed - 2.5f) / (10 - 2.5f), 0.0f, 1.0f);
    const float b2 = QuinticEase(BiasCurve(x, -2), 0, 1, 1, 0.5f);
    const float beta = b1 * b2;
    for (int i = 0; i < 3; ++i)
    {
        bodyOffset[i] = offsetSmoothing * bodyOffset[i] + (hip[i] - t[i]) * beta * (1 - offsetSmoothing);
        out[i] = bodyOffset[i];
    }
}

} // namespace ProceduralAnim
