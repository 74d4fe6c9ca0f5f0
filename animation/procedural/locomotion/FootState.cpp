/*
 * Carries one foot through its leg group's gait cycle. Step splits the frame's phase advance at
 * the borders between stance and swing; each piece runs the motion routine, then the orientation
 * routine, and at a border LiftOff or TouchDown prepares what the next segment reads. pathOffset,
 * stanceDrift, driftParam, yaw and cosPhase carry over between pieces, so the swing code depends
 * on the values LiftOff left. UpdateActivity belongs before Step, because it saves the position
 * Step is about to change. ComputeReach derives the reach limits from the leg's rest geometry.
 */
#include "animation/procedural/locomotion/FootState.h"

#include "animation/procedural/locomotion/LegGroup.h"
#include "animation/procedural/locomotion/LocomotionController.h"
#include "animation/procedural/locomotion/LocomotionCurves.h"
#include "animation/runtime/maths/AnimMaths.h"
#include "animation/runtime/rigs/BlockCapabilities.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace ProceduralAnim {

using namespace Locomotion;

namespace {

void Copy3(float o[3], const float a[3]) { std::memcpy(o, a, 3 * sizeof(float)); }
void Copy4(float o[4], const float a[4]) { std::memcpy(o, a, 4 * sizeof(float)); }

// The ease of the speed measure over [0, 2.5].
float SpeedEase(const cLocomotionController& c) { return QuinticEase(c.SpeedMeasure(), 0, 2.5f, 0, 1); }

// The contact-point velocity's share against the rest forward axis (m) and the squared
// lengths of that velocity and of its planar part.
struct ContactMotion
{
    float m = 0;
    float lengthSq = 0;
    float planarSq = 0;
};

// Adds the body's velocity to the velocity its turn gives the foot's rest point, then projects the
// sum on the foot's rest y axis. The sign is flipped, so m is negative when that point moves along
// +y. For a level axis and level motion, m * m / lengthSq is the squared cosine between them: 1
// along the axis, 0.5 at 45 degrees, 0 sideways.
ContactMotion ContactMotionOf(const FootState& foot, const cLocomotionController& c)
{
    const float u[3] = {c.velocity[0] - foot.restPosition[1] * c.turnInput,
                        foot.restPosition[0] * c.turnInput + c.velocity[1], c.velocity[2]};
    const float axisY[3] = {0, 1, 0};
    float forward[3];
    CreatureAnim::QuatRotate(forward, foot.restOrientation, axisY);
    ContactMotion r;
    r.m = -(forward[0] * u[0] + forward[1] * u[1] + forward[2] * u[2]);
    r.planarSq = u[0] * u[0] + u[1] * u[1];
    r.lengthSq = r.planarSq + u[2] * u[2];
    return r;
}

} // namespace

// The body pointer is borrowed. jointIndex stays -1 here and must be set before any method that
// looks up the joint.
FootState::FootState(LocomotionBody* body, const float p[3], const float r[4]) : instance(body)
{
    Copy3(position, p);
    Copy3(creationPosition, p);
    Copy3(previousPosition, p);
    Copy3(restPosition, p);
    Copy4(orientation, r);
    Copy4(creationOrientation, r);
    Copy4(restOrientation, r);
}

// Stance wraps through phase 0, so its first part lies at the end of the cycle. With a window from
// 0.75 to 0.25, w = 0.8 is 0.05 into a stance of length 0.5, and w = 0.1 is 0.35 into it.
void FootState::Segment(float w, bool& stance, float& within, float& length) const
{
    stance = InStanceAt(w);
    if (stance)
    {
        within = w < stanceEnd ? 1 - stanceStart + w : w - stanceStart;
        length = StanceLength();
    }
    else
    {
        within = w - stanceEnd;
        length = SwingLength();
    }
}

float FootState::Side() const
{
    return ThresholdSign(restPosition[0]);
}

float FootState::CurrentStepHeight(const LegGroup& group) const
{
    const LocomotionJoint& joint = instance->Joint(jointIndex);
    const float l = joint.legLengths[0];
    const float a = joint.legLengths[1];
    float h = restPosition[2];
    if (!(joint.flags & kCapFlagSpin))
    {
        const int32_t attach = joint.attachJoint;
        h = (attach >= 0 && attach < instance->JointCount()) ? instance->Joint(attach).restPosition[2] : 0.0f;
    }
    const float speed = group.owner ? group.owner->SpeedMeasure() : 0.0f;
    return SpeedSaturation(speed) * (0.375f * a + 0.625f * l + h) * group.stepHeight * 0.5f;
}

float FootState::BipedCorrection(const LegGroup& group) const
{
    if (!group.owner || group.owner->feet.size() != 2)
        return 0.0f;
    const LocomotionJoint& joint = instance->Joint(jointIndex);
    const float hw = joint.halfExtents[0];
    const float hl = joint.halfExtents[1];
    // n is the gap between the centre line and the foot's inner edge. Rest x 0.5, half width 0.1,
    // half length 0.2 and a purely sideways half stride of 0.4 give n = 0.4, b = 1 and a shift of
    // 1.2 * 0.2 = 0.24. The opposite foot gets -0.24, so the two part along y. A foot longer than
    // the gap gets no shift.
    const float n = std::fabs(restPosition[0]) - hw;
    const float strideSq = halfStride[0] * halfStride[0] + halfStride[1] * halfStride[1] + halfStride[2] * halfStride[2];
    if (!(n > kTiny) || hl / n > 1.0f || strideSq <= kTinySq)
        return 0.0f;
    const float b = std::clamp(Side() * halfStride[0] / n, -1.0f, 1.0f);
    return b * 1.2f * (std::fabs(halfStride[0]) / std::sqrt(strideSq)) * hl;
}

void FootState::Step(const LegGroup& g, float turn, const float v[3])
{
    if (!(g.frequency > 0))
        return;
    // Half of the travel made during stance, negated: a stride of 2 per cycle at duty 0.5 gives
    // -0.5. Swing runs from plus to minus this value.
    for (int i = 0; i < 3; ++i)
        halfStride[i] = dutyFactor * g.stride[i] * -0.5f;
    yawStep = g.turnPerCycle * dutyFactor * -0.5f;
    segmentEnded = 0;
    float e = g.phase;
    float l = g.phaseStep;
    // A long frame keeps only the remainder of its phase advance, which bounds the number of
    // passes through the loop.
    if (l > 3.0f)
        l = std::fmod(l, 3.0f);
    while (l > 0)
    {
        const float w = Frac(phaseOffset + e);
        bool stance = false;
        float within = 0, length = 0;
        Segment(w, stance, within, length);
        inStance = stance ? 1 : 0;
        // The small excess pushes the phase just past the border. Without it, the next pass could
        // land on the border again and make no progress.
        const float k = std::min(l, length - within) + 0.00001f;
        const float dtSub = std::max(k / g.frequency, kTiny);
        footPhase = Frac(w + k);
        if (stance)
        {
            float d = stanceStart < footPhase ? footPhase - stanceStart : 1 - stanceStart + footPhase;
            d = length > kTiny ? std::clamp(d / length, 0.0f, 1.0f) : 1.0f;
            StanceMotion(g, dtSub, d, turn, v);
            StanceOrientation(g, d);
        }
        else
        {
            const float ep = length > kTiny ? std::clamp((w + k - stanceEnd) / length, 0.0f, 1.0f) : 1.0f;
            SwingMotion(g, dtSub, ep);
            SwingOrientation(g, ep);
        }
        // True when this piece used up its segment, whether or not phase is left over. The border
        // routine must run before the next piece, which already reads the new segment's state.
        if (l > k || k >= length - within)
        {
            if (stance)
                LiftOff(g);
            else
                TouchDown(g);
            segmentEnded = 1;
        }
        l -= k;
        e += k;
    }
}

void FootState::StanceMotion(const LegGroup& g, float dt, float d, float turn, const float v[3])
{
    const float tau = instance->timeScale;
    const float alpha = tau * dt * turn;
    const float ca = std::cos(alpha), sa = std::sin(alpha);
    // Turns the foot against the body's rotation and slides it against the body's velocity, which
    // keeps it planted in the world. x and y are saved first because position[0] is overwritten
    // before the second line needs it. Height is rebuilt from the rest height instead of
    // accumulating.
    const float x = position[0], y = position[1];
    position[0] = x * ca + y * sa - v[0] * dt * tau;
    position[1] = y * ca - x * sa - v[1] * dt * tau;
    position[2] = restPosition[2] - v[2] * dt * tau;
    // The foot's yaw follows the counter-turn fully up to 20 degrees, fades out, and stops
    // following at 80 degrees.
    const float u = QuinticEase(std::fabs(accumulatedYaw), kPi / 9, 4 * kPi / 9, 1, 0);
    accumulatedYaw -= u * alpha;
    if (!PathDriven())
        return;
    float p[3];
    // Foot paths are read in percent of the cycle with swing first. At duty 0.5, swing covers 0 to
    // 50 and stance 50 to 100, so d = 0 reads 50 here.
    PathPosition(p, (1 - (1 - d) * dutyFactor) * 100, pathBlend, *pathA, *pathB);
    const float h = stepHeight = CurrentStepHeight(g);
    // The previous piece's offset comes off before the new one goes on; otherwise the offsets
    // would pile up over the stance.
    position[0] -= pathOffset[0];
    position[1] -= pathOffset[1];
    // Only the path's departure from an even slide counts, since the slide itself was applied
    // above. A path with p[1] = 2 * d - 1 adds nothing.
    const float f = (p[1] - 2 * d + 1) * halfStride[1];
    const float lateral = h * Side() * p[0];
    pathOffset[0] = lateral * ca + f * sa;
    pathOffset[1] = f * ca - lateral * sa;
    position[0] += pathOffset[0];
    position[1] += pathOffset[1];
    position[2] += h * p[2];
}

void FootState::StanceOrientation(const LegGroup& g, float d)
{
    Copy4(orientation, restOrientation);
    const LocomotionJoint& joint = instance->Joint(jointIndex);
    // Such a foot keeps its rest orientation, and its bend record is left as it was.
    if (instance->skeleton->noLocomotion || (joint.activeFlags & kCapFlagPsft))
        return;
    if (!PathDriven())
    {
        RotateAboutLocalZ(orientation, accumulatedYaw);
        return;
    }
    const ContactMotion cm = ContactMotionOf(*this, *g.owner);
    // Motion along the foot's +y axis reads the angles from the other end of the stance, so d =
    // 0.2 becomes 0.8.
    const float x = cm.m < 0 ? 1 - d : d;
    float a[3];
    PathAngles(a, (1 - (1 - x) * dutyFactor) * 100, pathBlend, *pathA, *pathB);
    const float side = Side();
    // These are local rotations, so their order (z, then x, then y) is part of the result.
    RotateAboutLocalZ(orientation, side * a[2] + accumulatedYaw);
    const float theta = cm.lengthSq > kTiny ? g.movingWeight * a[0] * cm.m * cm.m / cm.lengthSq : 0.0f;
    RotateAboutLocalAxis(orientation, 0, theta);
    UpdateBend(g, x, theta);
    RotateAboutLocalAxis(orientation, 1, side * a[1]);
}

void FootState::SwingMotion(const LegGroup& g, float dt, float e)
{
    (void)dt;
    const float t = 1 - SpeedEase(*g.owner) * trackDamping;
    const float side = Side();
    const float* centre = g.lateralCentre;
    if (PathDriven())
    {
        float p[3];
        PathPosition(p, (1 - dutyFactor) * 100 * e, pathBlend, *pathA, *pathB);
        const float h = stepHeight = CurrentStepHeight(g);
        const float z = h * p[2] + restPosition[2];
        // Pulls the foot's track towards the group's centre line. With the centre at 0, a rest x
        // of 0.5, a track factor of 0.8 and t = 0.5 the foot swings at 0.2, before the path's own
        // sideways part.
        const float lateral = (side * h * p[0] + restPosition[0] - centre[0]) * g.trackFactor * t + centre[0];
        const float forward = restPosition[1] - BipedCorrection(g);
        // Adds only the change since the last piece. With a constant stride the sum is halfStride
        // * p[1]; if the stride changes in mid-swing, only the remaining travel uses the new value
        // and the foot does not jump.
        for (int i = 0; i < 3; ++i)
            stanceDrift[i] += halfStride[i] * (p[1] - driftParam);
        driftParam = p[1];
        const float c = std::cos(e * kPi);
        // Summed the same way, from yawStep at lift-off to -yawStep at landing. A turn of 0.4 per
        // cycle at duty 0.5 swings the yaw from -0.1 to 0.1.
        yaw += (c - cosPhase) * yawStep;
        cosPhase = c;
        const float cx = stanceDrift[0] + lateral, cy = stanceDrift[1] + forward;
        const float cyaw = std::cos(yaw), syaw = std::sin(yaw);
        // pathOffset holds the gap LiftOff measured between the foot and the path's start; it
        // fades out so that the foot lands on the path.
        position[0] = pathOffset[0] * (1 - e) + (cx * cyaw - cy * syaw);
        position[1] = pathOffset[1] * (1 - e) + (cy * cyaw + cx * syaw);
        position[2] = pathOffset[2] * (1 - e) + stanceDrift[2] + z;
        accumulatedYaw = accumulatedYaw * (1 - e) + yaw * e;
        return;
    }
    const float bh = BiasCurve(e, g.phaseBiasH);
    const float bv = BiasCurve(e, g.phaseBiasV);
    const float gallop = g.stepGallop;
    // With gallop 1 this is a half sine in bv, and r without skew is a cosine from 1 to -1. A
    // smaller gallop uses a narrower slice around the middle: at 0.5, r spans only 0.71 to -0.71.
    // Subtracting c0 in the lift brings the slice's ends back to the ground and its middle to h.
    const float k = std::sin(((bv - 0.5f) * gallop + 0.5f) * kPi);
    const float r = std::cos((gallop * (bh - 0.5f) + 0.5f) * kPi) + k * g.stepSkew;
    const float c = std::cos(bh * kPi);
    const float h = stepHeight = CurrentStepHeight(g);
    const float c0 = std::cos(gallop * kPi / 2);
    // Without gallop the arc has no height to rise by.
    const float lift = std::fabs(1 - c0) > kTiny ? (k - c0) / (1 - c0) * h : 0.0f;
    const float z = restPosition[2] + lift;
    const float phi = g.swayPhase;
    // The squared sway rises to 1 at phi and falls to 0 at e = 1. For phi = 0.3 it is 0.5 at e =
    // 0.15 and again at e = 0.65. The second branch has phi < e <= 1, so its divisor cannot be
    // zero.
    float sway;
    if (phi >= e)
        sway = phi > kTiny ? std::sin(e * (kPi / 2) / phi) : 0.0f;
    else
        sway = std::cos((e - phi) / (1 - phi) * kPi / 2);
    float lateral = g.swayAmplitude * sway * sway * side * lift + restPosition[0];
    lateral = (lateral - centre[0]) * g.trackFactor * t + centre[0];
    for (int i = 0; i < 3; ++i)
        stanceDrift[i] += halfStride[i] * (r - driftParam);
    driftParam = r;
    float forward = restPosition[1];
    if (std::fabs(halfStride[0]) > std::fabs(halfStride[1]))
        forward -= BipedCorrection(g);
    yaw += (c - cosPhase) * yawStep;
    cosPhase = c;
    const float cx = stanceDrift[0] + lateral, cy = stanceDrift[1] + forward;
    const float cyaw = std::cos(yaw), syaw = std::sin(yaw);
    const float target[3] = {cx * cyaw - cy * syaw, cy * cyaw + cx * syaw, stanceDrift[2] + z};
    // Blends from wherever the foot is now, so no lift-off gap has to be stored; at e = 1 the
    // target is met exactly.
    for (int i = 0; i < 3; ++i)
        position[i] = position[i] * (1 - e) + target[i] * e;
    accumulatedYaw = accumulatedYaw * (1 - e) + yaw * e;
}

void FootState::SwingOrientation(const LegGroup& g, float e)
{
    Copy4(orientation, restOrientation);
    const LocomotionJoint& joint = instance->Joint(jointIndex);
    if (instance->skeleton->noLocomotion || (joint.activeFlags & kCapFlagPsft))
        return;
    const ContactMotion cm = ContactMotionOf(*this, *g.owner);
    const float x = cm.m < 0 ? 1 - e : e;
    const float share = cm.planarSq > kTiny ? cm.m * cm.m / cm.planarSq : 0.0f;
    if (PathDriven())
    {
        float a[3];
        PathAngles(a, (1 - dutyFactor) * 100 * x, pathBlend, *pathA, *pathB);
        const float side = Side();
        RotateAboutLocalZ(orientation, side * a[2] + accumulatedYaw);
        const float theta = g.movingWeight * a[0] * share;
        RotateAboutLocalAxis(orientation, 0, theta);
        UpdateBend(g, x, theta);
        RotateAboutLocalAxis(orientation, 1, side * a[1]);
        return;
    }
    RotateAboutLocalZ(orientation, accumulatedYaw);
    // A cubic that is zero at x = 0, at tiltPoint and at 1, so the foot leaves and lands without
    // tilt and changes its sense at tiltPoint. For tiltPoint 0.5 the factor is about 0.047 at x =
    // 0.25 and -0.047 at 0.75.
    const float theta = (x - g.tiltPoint) * (x - 1) * g.movingWeight * g.footTilt * share * x;
    RotateAboutLocalAxis(orientation, 0, theta);
    UpdateBend(g, x, theta);
}

void FootState::UpdateBend(const LegGroup& g, float x, float theta)
{
    float value;
    if (PathDriven())
    {
        // Moves phase 0 from mid-stance to lift-off, where the paths begin: with duty 0.5, a
        // footPhase of 0.25 becomes 0. The bend settles at 0.5 as movingWeight goes to 0.
        const float ph = Frac(footPhase - dutyFactor * 0.5f);
        value = PathBend(ph * 100, pathBlend, *pathA, *pathB) * g.movingWeight + (1 - g.movingWeight) * 0.5f;
    }
    else
    {
        const float e = std::clamp(0.5f - g.movingWeight * g.toeCurlMax * g.footTilt, 0.0f, 1.0f);
        const float f = g.tiltPoint;
        // The curl window surrounds tiltPoint. With f = 0.4 and both curl limits at 0.5 it runs
        // from 0.2 to 0.7; x = 0.3 gives m = 0.5 and h = 0.5, so the bend lies halfway between the
        // tilt's value and the curl e.
        const float lo = g.toeCurlBegin * f;
        const float hi = (1 - f) * g.toeCurlEnd + f;
        float h = 0;
        if (lo < x && x < hi)
        {
            float m;
            if (x < f)
                m = f - lo > kTiny ? (x - lo) / (f - lo) : 0.0f;
            else
                m = hi - f > kTiny ? (hi - x) / (hi - f) : 0.0f;
            const float s = std::sin(m * kPi / 2);
            h = s * s;
        }
        value = (1 - h) * (std::fabs(theta) / kPi + 0.5f) + h * e;
    }
    bend = JointParameter{kBendParameterId, 0, {std::fabs(value) < kTiny ? 0.0f : value, 0}, 1};
}

void FootState::LiftOff(const LegGroup& g)
{
    // The starting value of the curve that SwingMotion follows, leaving skew aside. stanceDrift
    // below is set to match it, so the increments continue from a consistent sum.
    driftParam = PathDriven() ? 0.0f : std::cos((1 - g.stepGallop) * kPi / 2);
    for (int i = 0; i < 3; ++i)
        stanceDrift[i] = dutyFactor * g.stride[i] * (-0.5f * driftParam);
    cosPhase = 1;
    yaw = g.turnPerCycle * dutyFactor * -0.5f;
    if (!PathDriven())
    {
        // Clears any offset from an earlier path-driven stance, so a foot given paths later has
        // nothing stale to subtract.
        pathOffset[0] = pathOffset[1] = pathOffset[2] = 0;
        return;
    }
    float p[3];
    PathPosition(p, 0, pathBlend, *pathA, *pathB);
    const float h = stepHeight = CurrentStepHeight(g);
    const float z = h * p[2] + restPosition[2];
    const float t = 1 - SpeedEase(*g.owner) * trackDamping;
    const float lateral =
        (restPosition[0] - g.lateralCentre[0]) * g.trackFactor * t + g.lateralCentre[0] + Side() * h * p[0];
    const float forward = restPosition[1] - BipedCorrection(g);
    const float cx = halfStride[0] * p[1] + lateral, cy = halfStride[1] * p[1] + forward;
    const float cyaw = std::cos(yaw), syaw = std::sin(yaw);
    // Measures the foot against the path's start, which makes the first swing piece begin where
    // the stance ended.
    pathOffset[0] = position[0] - (cx * cyaw - cy * syaw);
    pathOffset[1] = position[1] - (cy * cyaw + cx * syaw);
    pathOffset[2] = position[2] - (halfStride[2] * p[1] + z);
}

void FootState::TouchDown(const LegGroup& g)
{
    if (PathDriven())
    {
        float p[3];
        PathPosition(p, (1 - dutyFactor) * 100, pathBlend, *pathA, *pathB);
        const float cx = halfStride[0] * p[0], cy = halfStride[1] * (p[1] + 1);
        const float cyaw = std::cos(yaw), syaw = std::sin(yaw);
        // The first path-driven stance piece subtracts this offset before adding its own.
        pathOffset[0] = cx * cyaw + cy * syaw;
        pathOffset[1] = cy * cyaw - cx * syaw;
        pathOffset[2] = halfStride[2] * p[2];
    }
    const float bv = BiasFactor(g.phaseBiasV);
    const float bh = BiasFactor(g.phaseBiasH);
    const float gallop = g.stepGallop;
    const float h = stepHeight = CurrentStepHeight(g);
    // The angle the swing curve has reached when its bias curve is at 1; the sine and cosine here
    // give the slopes at landing.
    const float ang = (gallop + 1) * 0.5f * kPi;
    const float k = -gallop * std::sin(ang) * bh + g.stepSkew * gallop * std::cos(ang) * bv;
    const float rise = 1 - std::cos(gallop * kPi / 2);
    const float d = std::fabs(rise) > kTiny ? gallop * std::cos(ang) * bv * h / rise : 0.0f;
    const float swing = SwingLength();
    // Converts a rate per swing into a rate per unit of time. A swing of 0.5 of the cycle at
    // frequency 2 lasts 0.25, hence the factor 4.
    const float e = std::fabs(swing) > kTiny ? g.frequency / swing : 0.0f;
    touchDownVelocity[0] = halfStride[0] * k * e;
    touchDownVelocity[1] = halfStride[1] * k * e;
    touchDownVelocity[2] = (halfStride[2] * k + d) * e;
}

void FootState::UpdateActivity(const LegGroup& g, float groupPhase)
{
    Copy3(previousPosition, position);
    const float w = Frac(phaseOffset + groupPhase);
    const cLocomotionController& c = *g.owner;
    const bool settling = c.state == 0 || c.state == 2;
    if (InStanceAt(w))
    {
        // While settling, a planted foot keeps the activity it had.
        if (!settling)
            activity = 3;
        return;
    }
    // On leaving state 0, a foot in the first half of its swing steps at once, while one in the
    // second half stays at rest until stance or a later settling check changes it.
    if (c.previousState == 0 && c.state != c.previousState)
    {
        const float swing = SwingLength();
        const float t = swing > kTiny ? std::clamp((w - stanceEnd) / swing, 0.0f, 1.0f) : 0.0f;
        activity = t > 0.5f ? 0 : 3;
    }
    if (settling)
    {
        const float dx = position[0] - restPosition[0];
        const float dy = position[1] - restPosition[1];
        const float dz = position[2] - restPosition[2];
        // A settling foot rests once it is within 0.3 of its step length from the rest point and
        // level with it.
        const float r = 0.3f * stepLength;
        activity = (dx * dx + dy * dy <= r * r && std::fabs(dz) <= kTiny) ? 0 : 3;
    }
}

void FootState::CopyFromAnimation()
{
    const LocomotionJoint& joint = instance->Joint(jointIndex);
    const JointAccumulators& sums = instance->joints[size_t(jointIndex)].sums;
    // Dividing by the scale brings the joint's sums back to the unscaled frame that position uses;
    // the floor prevents division by zero.
    const float s = std::max(instance->scale, kTiny);
    const bool animation = (joint.flags & kCapFlagPsft) != 0;
    const float* p = animation ? sums.hitPositionSum : sums.positionSum;
    const float* q = animation ? sums.hitRotationSum : sums.rotationSum;
    for (int i = 0; i < 3; ++i)
        position[i] = p[i] / s;
    Copy4(orientation, q);
}

void FootState::ComputeReach()
{
    const LocomotionJoint& joint = instance->Joint(jointIndex);
    const float l = joint.legLengths[0];
    const float a = joint.legLengths[1];
    const float c = joint.legLengths[2];
    const int32_t attach = joint.attachJoint;
    // Without a valid attach joint the offsets are all zero, as if the leg hung straight above the
    // foot.
    const float* from = (attach >= 0 && attach < instance->JointCount()) ? instance->Joint(attach).restPosition
                                                                        : joint.restPosition;
    const float dx = joint.restPosition[0] - from[0];
    const float dy = joint.restPosition[1] - from[1];
    const float dz = joint.restPosition[2] - from[2];
    float r = 1, g = 1;
    if (l > kTiny)
    {
        // With c / l = 0.5, r is 0.8 and the shortfall term is 0.125. With a / l = 1, g is 1.2 and
        // the second limit is 1, so trackDamping becomes 0.125. At a / l of 0.75 or less there is
        // no damping.
        r = std::clamp(c / l * 1.2f + 0.2f, 0.0f, 1.5f);
        if (a / l > 0.75f)
            g = (a / l - 0.75f) / 0.25f * 0.2f + 1;
        const float shortfall = 1 - c / l;
        trackDamping = std::min(std::clamp(shortfall * shortfall * shortfall, 0.0f, 1.0f),
                                std::clamp((a / l - 0.75f) * 4, 0.0f, 1.0f));
    }
    const float k = 1 - trackDamping;
    const float kx = std::fabs(k * dx), ky = std::fabs(k * dy);
    // The root is how far a leg of length l reaches along the ground at this height and side
    // offset; the foot's own offset is then taken off. For l = 1, dz = 0.8, kx = 0 and ky = 0.1
    // that leaves 0.6 - 0.1 = 0.5 before scaling.
    stepLength = std::max(0.25f * ky, (std::sqrt(std::max(l * l - kx * kx - dz * dz, 0.0f)) - ky) * g * r * 2);
    // A leg too short to reach the ground gets the floor reach, not the root of a negative.
    lateralReach = std::max(0.25f * kx,
                            (std::sqrt(std::max(l * l - ky * ky - dz * dz, 0.0f)) - kx) * (1 + trackDamping) * g * r * 2);
}

} // namespace ProceduralAnim
