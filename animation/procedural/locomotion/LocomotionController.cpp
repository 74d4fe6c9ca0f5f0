// The locomotion controller's frame: motion tracking, the state machine, the step rate and
// the advance of groups, feet and wheels.
#include "animation/procedural/locomotion/LocomotionController.h"

#include "animation/procedural/gait/GaitMixer.h"
#include "animation/procedural/locomotion/LocomotionCurves.h"

#include <algorithm>
#include <cmath>

namespace ProceduralAnim {

using namespace Locomotion;

namespace {

// The share of the old value kept on each tracked call, whatever dt is. With a steady input of 4,
// a speed of 0 becomes 1, then 1.75.
constexpr float kMotionSmoothing = 0.75f;
constexpr float kStateBand = 0.15f;
constexpr float kTurnBand = 0.2f;
constexpr float kTrackFactorGain = 0.11f;
constexpr float kTrackFactorSpeedDamping = 2.0f;
constexpr float kMinStepRate = 0.1f;
constexpr float kStraightStepBoost = 1.1f;
constexpr float kTurnStrideGain = 0.1f;
constexpr float kTurnStrideRange = 2.5f * kPi;
constexpr float kMinGroupFrequency = 0.001f;
constexpr float kLegacyReachBoost = 1.5f;
constexpr float kTurnFactor = 1.0f;

// Sums all three components. For the tracked velocity this is the planar length, since TrackMotion
// zeroes z, but the z of an acceleration counts.
float PlanarLength(const float v[3])
{
    return std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]);
}

} // namespace

// Keeps two views of the motion: velocity and turnInput hold the raw input for step rates and
// strides, while speed and turnRate are smoothed for the state machine.
void cLocomotionController::TrackMotion(const float v[3], float turn)
{
    for (int i = 0; i < 3; ++i)
        previousVelocity[i] = velocity[i];
    velocity[0] = v[0];
    velocity[1] = v[1];
    velocity[2] = 0;
    turnRate = kMotionSmoothing * turnRate + (1 - kMotionSmoothing) * turn;
    speed = (1 - kMotionSmoothing) * std::sqrt(v[0] * v[0] + v[1] * v[1]) + kMotionSmoothing * speed;
    previousTurnInput = turnInput;
    turnInput = turn;
    // Ends the long tail of the smoothing, which would otherwise only approach zero.
    if (speed < kTiny)
        speed = 0;
    if (std::fabs(turnRate) < kTiny)
        turnRate = 0;
}

// Moves at most one state per call. With reference speed 2 and scale 1, slow means a speed up to
// 0.3 and a turn rate up to 0.03; fast means a speed above 1.7 or a turn rate above 0.17. Between
// the two the state mostly holds, except that 3 falls back to 2. Without a move request, a body
// turning no faster than 0.17 goes 3, 2, 0 whatever its speed.
void cLocomotionController::UpdateState(const LocomotionBody& b)
{
    previousState = state;
    if (!spineEntries.empty())
    {
        state = 3;
        return;
    }
    const float r = b.skeleton ? b.skeleton->referenceSpeed : 1.0f;
    const float v = speed * b.scale;
    const float tau = std::fabs(turnRate);
    const float a = kStateBand;
    const bool slow = a * r >= v && tau <= a * kTurnBand;
    const bool fast = v > (1 - a) * r || tau > (1 - a) * kTurnBand;
    const bool still = !b.moveRequest && tau <= (1 - a) * kTurnBand;
    switch (state)
    {
    case 0:
        state = (slow || still) ? 0 : 1;
        break;
    case 1:
        state = slow ? 2 : ((fast && !still) ? 3 : 1);
        break;
    case 2:
        state = (slow || still) ? 0 : (fast ? 1 : 2);
        break;
    default:
        state = (!fast || still) ? 2 : 3;
        break;
    }
}

// Adds to the factor on each call, less the faster the body travels: turn input 1 adds 0.11 at a
// standstill and 0.11 / 5 = 0.022 at velocity 2. The sum stops at 2.
void cLocomotionController::AccumulateTrackFactor()
{
    const float grow = kTrackFactorGain * std::fabs(turnInput) / (kTrackFactorSpeedDamping * PlanarLength(velocity) + 1);
    for (LegGroup& g : legGroups)
        g.trackFactor = std::clamp(g.trackFactor + grow, 0.0f, 2.0f);
}

float cLocomotionController::SpeedMeasure() const
{
    return std::max(std::fabs(turnInput) * kTurnFactor, PlanarLength(velocity));
}

// Returns 1 without acceleration. The gain is larger when the acceleration lies within 60 degrees
// of the velocity, fades to nothing at speed 25, and is 1.2 times stronger sideways than forwards.
// From rest, an acceleration of 10 gives 1 + 0.04 * 10 = 1.4.
float cLocomotionController::AccelerationStrideFactor(const float acc[3]) const
{
    const float g = PlanarLength(velocity);
    const float h = PlanarLength(acc);
    const float dot = acc[0] * velocity[0] + acc[1] * velocity[1] + acc[2] * velocity[2];
    const float e = dot > 0.5f * g * h ? 0.25f : 0.2f;
    const float m = QuinticEase(g, 0, 25, 0.2f * e, 0);
    const float theta = std::atan2(velocity[0], velocity[1]);
    const float x = std::sin(theta) * (1.2f * m * h + 1);
    const float y = std::cos(theta) * (m * h + 1);
    return std::sqrt(x * x + y * y);
}

// TurnStepRate passes the angular acceleration as omega. Body lengths 3 and 4 at scale 1 give at
// most 1 + 5 * 0.1 = 1.5, reached at 2.5 pi.
float cLocomotionController::TurningStrideFactor(const LocomotionBody& b, float omega) const
{
    const float* l = b.skeleton ? b.skeleton->bodyLengths : nullptr;
    const float lengths = l ? std::sqrt(l[0] * l[0] + l[1] * l[1]) : 0.0f;
    return 1 + lengths * b.scale * std::clamp(std::fabs(omega), 0.0f, kTurnStrideRange) * kTurnStrideGain /
                   kTurnStrideRange;
}

float cLocomotionController::StraightStepRate(const LocomotionBody& b, float x, const float acc[3]) const
{
    if (legGroups.empty())
        return 0;
    const LegGroup& g0 = legGroups[0];
    // The share of the cycle a foot spends in stance, matching the window AdvanceGait sets. The
    // foot covers its reach within that share, so the body covers reach / share per cycle: reach
    // 0.5 and share 0.5 give 1 per cycle, and velocity 2 then needs rate 2 before the acceleration
    // factor.
    const float a0 = std::sin(g0.stepGallop * kPi / 2) * g0.dutyFactor;
    const float v = PlanarLength(velocity);
    if (v * v <= kTinySq || std::fabs(a0) <= kTiny)
        return 0;
    float r = g0.StraightReach(velocity);
    if (feet.empty() || !spineEntries.empty())
        r *= kLegacyReachBoost;
    const float perCycle = r / a0 * x;
    // Written as a negation so that a NaN also yields 0.
    if (!(perCycle > kTiny))
        return 0;
    const float f = AccelerationStrideFactor(acc);
    if (b.rootDriven)
        return speed / perCycle * f * kStraightStepBoost;
    return f * v / perCycle;
}

float cLocomotionController::TurnStepRate(const LocomotionBody& b, float x, float angularAcceleration) const
{
    if (legGroups.empty())
        return 0;
    const LegGroup& g0 = legGroups[0];
    const float a0 = std::sin(g0.stepGallop * kPi / 2) * g0.dutyFactor;
    if (std::fabs(turnInput) <= kTiny || std::fabs(a0) <= kTiny)
        return 0;
    float rt = g0.TurnReach(turnInput);
    if (feet.empty() || !spineEntries.empty())
        rt *= kLegacyReachBoost;
    const float perCycle = rt / a0 * x;
    if (!(perCycle > kTiny))
        return 0;
    return TurningStrideFactor(b, angularAcceleration) * std::fabs(turnInput) / perCycle * kTurnFactor;
}

// Takes the largest of three rates. The base rate is 2 at a standstill and falls as motion grows
// (about 0.34 at c = 1 without turning), leaving the reach-bound rates to take over. Group 0 alone
// supplies those; other groups follow through their stepRatio.
float cLocomotionController::ComputeStepRate(const LocomotionBody& b, float x, const float acc[3],
                                             float angularAcceleration) const
{
    const float root = std::sqrt(std::max(b.scale, 0.0f));
    const float c = root * (b.rootDriven ? speed : PlanarLength(velocity));
    const float k = 1 / std::sqrt(2.0f) + c + std::fabs(turnInput) / kPi;
    const float base = 1 / (k * k);
    const float straight = StraightStepRate(b, x, acc);
    const float turn = TurnStepRate(b, x, angularAcceleration);
    return std::max(kMinStepRate, stepRateScale * std::max(base, std::max(straight, turn)));
}

void cLocomotionController::StoreStepRate(float rate)
{
    previousStepRate = stepRate;
    stepRate = rate;
    for (LegGroup& g : legGroups)
    {
        g.frequency = g.stepRatio * rate;
        if (g.frequency < kMinGroupFrequency)
        {
            g.stride[0] = g.stride[1] = g.stride[2] = 0;
            g.turnPerCycle = 0;
            continue;
        }
        // The distance travelled in one cycle. The rate from ComputeStepRate already contains
        // stepRateScale, so multiplying by it here cancels it, unless the minimum rate applied.
        for (int i = 0; i < 3; ++i)
            g.stride[i] = velocity[i] / g.frequency * stepRateScale;
        g.turnPerCycle = turnInput / g.frequency * stepRateScale;
    }
}

float cLocomotionController::MovingWeight(LegGroup& g, float dt)
{
    if (dt <= kTiny)
        return g.movingWeight;
    // Closes 90 percent of the gap to the current measure in speedMeasureTime, independent of the
    // frame rate.
    const float k = std::pow(0.1f, dt / speedMeasureTime);
    speedMeasure = (1 - k) * SpeedMeasure() + k * speedMeasure;
    // Maps the measure to a weight: 0 gives 0, 0.5 gives 0.5 and 1 gives 0.9375. Past the cut-off
    // the remainder is about a millionth or less, so 1 is returned.
    const float s = speedMeasure * 1.6651092f;
    const float q = s * s;
    if (q > 13.8155f)
        return 1;
    return 1 - std::exp(-q);
}

// The group loop comes first because the feet read swingShare and phaseStep from it. Phases
// advance last, so every foot of a group works from the same phase in a frame.
void cLocomotionController::AdvanceGait(float dt)
{
    for (LegGroup& g : legGroups)
    {
        g.movingWeight = MovingWeight(g, dt);
        g.phaseStep = g.frequency * dt;
        const float k = std::pow(0.1f, dt / biasSmoothingTime);
        g.phaseBiasH += (1 - k) * (g.targetPhaseBiasH - g.phaseBiasH);
        g.phaseBiasV += (1 - k) * (g.targetPhaseBiasV - g.phaseBiasV);
        g.swingShare = std::sin(g.stepGallop * kPi / 2);
    }
    for (FootState& f : feet)
    {
        // Pseudo-feet of dropped spine runs have no group and never step.
        if (f.groupIndex < 0 || size_t(f.groupIndex) >= legGroups.size())
            continue;
        const LegGroup& g = legGroups[size_t(f.groupIndex)];
        // Half the stance share: swingShare 1 and dutyFactor 0.5 give 0.25, so stance runs from
        // 0.75 through the wrap at 1 to 0.25.
        const float b = g.swingShare * f.dutyFactor * 0.5f;
        f.stanceEnd = b;
        f.stanceStart = 1 - b;
        f.UpdateActivity(g, g.phase);
        const LocomotionBody& owner = *f.instance;
        const bool steps = !owner.skeleton->noLocomotion && f.jointIndex >= 0 && f.jointIndex < owner.JointCount() &&
                           owner.joints[size_t(f.jointIndex)].proceduralWeight > 0;
        if (steps)
            f.Step(g, turnInput, velocity);
        else if (f.jointIndex >= 0 && f.jointIndex < owner.JointCount())
            f.CopyFromAnimation();
    }
    for (WheelState& w : wheels)
    {
        const LocomotionBody& owner = *w.instance;
        if (w.jointIndex >= 0 && w.jointIndex < owner.JointCount() &&
            owner.joints[size_t(w.jointIndex)].proceduralWeight > 0)
            w.Roll(dt, turnInput, velocity);
    }
    for (LegGroup& g : legGroups)
        g.phase = Frac(g.phase + g.phaseStep);
}

// Without a gait, motion, state and track factor are still updated, but step rate and phases stay
// as they were.
void cLocomotionController::Frame(LocomotionBody& b, float dt, const float v[3], float turn, bool gaitSet,
                                  float cycleRatio, const float acc[3], float angularAcceleration)
{
    if (dt > kTiny)
        TrackMotion(v, turn);
    UpdateState(b);
    AccumulateTrackFactor();
    if (!gaitSet)
        return;
    StoreStepRate(ComputeStepRate(b, cycleRatio, acc, angularAcceleration));
    AdvanceGait(dt);
}

void cLocomotionController::ApplyGaits(Gait::GaitMixer& mixer)
{
    for (LegGroup& g : legGroups)
    {
        const int32_t row = g.index;
        const Gait::GaitMixerSlot* slots = mixer.Slot(row, 0);
        // A group whose row has no slots keeps its current gait and joint buffer.
        if (!slots)
            continue;
        const int32_t variants = std::max(mixer.VariantCount(row), 1);
        g.ApplyGait(variants, mixer.Weight(row, 0), mixer.PreviousWeight(row, 0), slots, mixer.WeightChangeCounter());
        g.SetJointBuffer(body);
        g.UpdateCoherence();
    }
}

} // namespace ProceduralAnim
