// Leg groups: gait application, coherence and the reach queries.
#include "animation/procedural/locomotion/LegGroup.h"

#include "animation/procedural/gait/GaitLibrary.h"
#include "animation/procedural/gait/GaitMixer.h"
#include "animation/procedural/locomotion/FootState.h"
#include "animation/procedural/locomotion/LocomotionController.h"
#include "animation/procedural/locomotion/LocomotionCurves.h"

#include <algorithm>
#include <cmath>

namespace ProceduralAnim {

using namespace Locomotion;
using Gait::GaitMixerSlot;
using Gait::GaitParams;

namespace {

// Feet and groups share these limits: a duty of 1 becomes 0.99, which leaves 0.01 of the cycle for
// swing.
constexpr float kMinDuty = 0.01f;
constexpr float kMaxDuty = 0.99f;

// Duty factors of 0 or of 1 and more leave a stance or swing segment without length.
float ClampDuty(float d)
{
    return std::clamp(d, kMinDuty, kMaxDuty);
}

// The values a row gives the group, in one record so one and several rows share them.
struct GroupValues
{
    // The sums start at zero, so a record serves one blend: Add for each weighted row, then a
    // single Store.
    float stepHeight = 0;
    float foot[7] = {}; // foottilt, tiltpoint, toecurlmax, toecurlbegin, toecurlend, swayAmplitude, swayPhase
    float trackFactor = 0;
    float stepGallop = 0;
    float biasH = 0;
    float biasV = 0;
    float stepSkew = 0;
    float body[kBodyMotionKeys] = {};

    void Add(const GaitParams& p, float w)
    {
        stepHeight += w * p.stepheight;
        // Relies on the seven foot tunings standing next to each other in the order of foot; the
        // body loop below relies on the same for its keys. Reordering those indices would silently
        // mix up the values.
        for (int i = 0; i < 7; ++i)
            foot[i] += w * p.tuning[Gait::kFootTilt + i];
        // The reduction is a percentage: 20 gives a track factor of 0.8.
        trackFactor += w * (1 - p.tuning[Gait::kTrackWidthReduction] * 0.01f);
        stepGallop += w * p.tuning[Gait::kStepGallop];
        biasH += w * p.tuning[Gait::kStepPhaseBiasH];
        biasV += w * p.tuning[Gait::kStepPhaseBiasV];
        stepSkew += w * p.tuning[Gait::kStepSkew];
        for (int i = 0; i < kBodyMotionKeys; ++i)
            body[i] += w * p.tuning[Gait::kVerticalPhaseOffset + i];
    }

    void Store(LegGroup& g) const
    {
        g.stepHeight = stepHeight;
        g.footTilt = foot[0];
        g.tiltPoint = foot[1];
        g.toeCurlMax = foot[2];
        g.toeCurlBegin = foot[3];
        g.toeCurlEnd = foot[4];
        g.swayAmplitude = foot[5];
        g.swayPhase = foot[6];
        g.trackFactor = trackFactor;
        g.stepGallop = stepGallop;
        // The biases go to the target fields, not to the phaseBiasH and phaseBiasV that the feet
        // read.
        g.targetPhaseBiasH = biasH;
        g.targetPhaseBiasV = biasV;
        g.stepSkew = stepSkew;
        for (int i = 0; i < kBodyMotionKeys; ++i)
            g.bodyMotion[i] = body[i];
    }
};

// Both ends of the blend need keys; with only one of them the group gets no root path.
bool HasRootPaths(const GaitMixerSlot& row)
{
    return row.rootLow && row.rootHigh && !row.rootLow->path.posKeys.empty() && !row.rootHigh->path.posKeys.empty();
}

} // namespace

Gait::GaitLegs LegGroup::ForGait() const
{
    Gait::GaitLegs legs;
    legs.footCountClass = footCountClass;
    legs.footCount = FootCount();
    for (const LegSubGroup& group : subGroups)
        legs.subGroupFeet += int32_t(group.feet.size());
    legs.dutyFactor = dutyFactor;
    return legs;
}

// Takes a position within the group, not an index into the owner's feet: with footIndices {2, 5},
// Foot(1) is feet[5]. Nothing is range-checked, and the owner must be set.
FootState& LegGroup::Foot(int32_t position) const
{
    return owner->feet[size_t(footIndices[size_t(position)])];
}

// The result is at least kTiny, also for a group without feet.
float LegGroup::MinStepLength() const
{
    float m = 0;
    bool first = true;
    for (int32_t i : footIndices)
    {
        const float s = owner->feet[size_t(i)].stepLength;
        m = first ? s : std::min(m, s);
        first = false;
    }
    return std::max(m, kTiny);
}

float LegGroup::MaxStepLength() const
{
    float m = kTiny;
    for (int32_t i : footIndices)
        m = std::max(m, owner->feet[size_t(i)].stepLength);
    return m;
}

// The order matters because ApplyGait pairs the i-th foot here with the i-th foot of a gait row.
// The sub-groups set it when there are some, otherwise footIndices does. The pointers hold only
// while the feet stay in place.
std::vector<FootState*> LegGroup::GaitOrderedFeet() const
{
    std::vector<FootState*> out;
    if (!subGroups.empty())
    {
        for (const LegSubGroup& sub : subGroups)
            out.insert(out.end(), sub.feet.begin(), sub.feet.end());
        return out;
    }
    for (int32_t i = 0; i < FootCount(); ++i)
        out.push_back(&Foot(i));
    return out;
}

// n must not exceed the size of feet or the row's own foot list; the callers take the minimum of
// both. The feet keep pointers into the row's path sets, so those sets must outlive this use.
void LegGroup::SetFootPaths(const GaitMixerSlot& row, const std::vector<FootState*>& feet, size_t n)
{
    const GaitParams& params = row.params;
    for (size_t i = 0; i < n; ++i)
    {
        FootState& foot = *feet[i];
        const int32_t path = params.feet[i].pathIndex;
        // A path index past a set's paths leaves the foot stepping procedurally.
        const bool usable = row.groupLow && row.groupHigh && path >= 0 && size_t(path) < row.groupLow->paths.size() &&
                            size_t(path) < row.groupHigh->paths.size();
        if (usable)
        {
            foot.pathBlend = row.groupFactor;
            foot.pathA = &row.groupLow->paths[size_t(path)];
            foot.pathB = &row.groupHigh->paths[size_t(path)];
        }
        else
        {
            foot.pathBlend = 0;
            foot.pathA = foot.pathB = nullptr;
        }
    }
}

// One row is applied directly; several are blended with weights that move from startWeights to
// targetWeights as countdown runs out. Only the blend reads the weights or changes countdown, and
// only the single-row case touches the root paths.
void LegGroup::ApplyGait(int32_t rowCount, const float* targetWeights, const float* startWeights,
                         const GaitMixerSlot* rows, int32_t& countdown)
{
    if (!rows || rowCount < 1)
        return;
    // The rows are one mixer row's variants.
    rowCount = std::min(rowCount, Gait::GaitMixer::kVariants);
    const std::vector<FootState*> feet = GaitOrderedFeet();
    if (rowCount < 2)
    {
        const GaitMixerSlot& row = rows[0];
        const GaitParams& p = row.params;
        GroupValues values;
        values.Add(p, 1.0f);
        values.Store(*this);
        if (HasRootPaths(row))
        {
            rootPathBlend = row.rootFactor;
            rootPathA = &row.rootLow->path;
            rootPathB = &row.rootHigh->path;
        }
        else
        {
            rootPathBlend = 0;
            rootPathA = rootPathB = nullptr;
        }
        // Such a row gives only the group's values; the feet keep their phases, duty factors and
        // paths.
        if (p.taxon == -1)
            return;
        const size_t n = std::min(feet.size(), p.feet.size());
        float sum = 0;
        for (size_t i = 0; i < n; ++i)
        {
            feet[i]->phaseOffset = p.feet[i].trigger;
            feet[i]->dutyFactor = ClampDuty(p.feet[i].dutyfactor);
            sum += feet[i]->dutyFactor;
        }
        if (n > 0)
            dutyFactor = ClampDuty(sum / float(n));
        SetFootPaths(row, feet, n);
        // Must come after the triggers are stored, since the default pattern adds to them.
        if (p.taxon == 7)
            ApplyPhasePattern(feet);
        return;
    }

    // The first blended call at countdown 5 gives c = 0, the next 0.2, and the call that finds 0
    // uses the target weights in full. A countdown above 5 would make c negative.
    const int32_t k = countdown;
    const float c = float(5 - k) * 0.2f;
    if (k > 0)
        --countdown;
    float w[Gait::GaitMixer::kVariants] = {};
    float rest = 0;
    for (int32_t i = 1; i < rowCount; ++i)
    {
        w[i] = startWeights[i] * (1 - c) + targetWeights[i] * c;
        rest += w[i];
    }
    // Row 0 takes what the others leave, so the weights add up to 1 and entry 0 of both weight
    // arrays is not read. Weights of 0.3 and 0.2 leave it 0.5.
    w[0] = 1 - rest;

    // Row 0 decides for the whole blend whether the feet are touched.
    const bool withFeet = rows[0].params.taxon != -1;
    const size_t n = withFeet ? std::min(feet.size(), rows[0].params.feet.size()) : 0;
    GroupValues values;
    float duty = 0;
    for (size_t i = 0; i < n; ++i)
    {
        // Cleared because the loop below adds each row's share.
        feet[i]->phaseOffset = 0;
        feet[i]->phaseVector[0] = feet[i]->phaseVector[1] = 0;
        feet[i]->dutyFactor = 0;
    }
    int32_t heaviest = 0;
    for (int32_t r = 0; r < rowCount; ++r)
    {
        const float wr = w[r];
        if (std::fabs(wr) < kTiny)
            continue;
        if (wr > w[heaviest])
            heaviest = r;
        const GaitParams& p = rows[r].params;
        values.Add(p, wr);
        const size_t m = std::min(n, p.feet.size());
        float mean = 0;
        for (size_t i = 0; i < m; ++i)
        {
            // Phases wrap, so they are averaged as directions. Triggers 0.9 and 0.1 at equal
            // weight meet at 0, where a plain mean would give 0.5, the opposite side of the cycle.
            const float t = 2 * kPi * p.feet[i].trigger;
            feet[i]->phaseVector[0] += wr * std::sin(t);
            feet[i]->phaseVector[1] += wr * std::cos(t);
            feet[i]->dutyFactor += wr * p.feet[i].dutyfactor;
            mean += p.feet[i].dutyfactor;
        }
        if (m > 0)
            duty += wr * mean / float(m);
    }
    values.Store(*this);
    dutyFactor = ClampDuty(duty);
    for (size_t i = 0; i < n; ++i)
    {
        FootState& foot = *feet[i];
        foot.dutyFactor = ClampDuty(foot.dutyFactor);
        const float* v = foot.phaseVector;
        // The sine comes first, matching the order stored above. Directions that cancel, such as 0
        // and 0.5 at equal weight, have no angle and fall back to 0.
        foot.phaseOffset = v[0] * v[0] + v[1] * v[1] > kTiny ? Frac(std::atan2(v[0], v[1]) / (2 * kPi)) : 0.0f;
    }
    // Paths cannot be summed like numbers, so all feet take them from the heaviest row; on a tie
    // the earlier row wins. The minimum keeps the reads inside that row's foot list.
    if (withFeet)
        SetFootPaths(rows[heaviest], feet, std::min(n, rows[heaviest].params.feet.size()));
}

// Rewrites phaseOffset for the feet held in sub-groups; feet is used only for its count. The
// default pattern adds to the present offset, so running it twice without restoring the triggers
// would shift the feet twice.
void LegGroup::ApplyPhasePattern(const std::vector<FootState*>& feet)
{
    int32_t pattern = owner ? owner->phasePattern : 0;
    // Picks one of patterns 0 to 4 from the joint count, so the same body gets the same one each
    // time: 13 joints give 3.
    if (pattern == 5)
        pattern = owner && owner->body ? owner->body->JointCount() % 5 : 0;
    const float cx = (restBoxMin[0] + restBoxMax[0]) * 0.5f;
    const float cy = (restBoxMin[1] + restBoxMax[1]) * 0.5f;
    float ex = restBoxMax[0] - restBoxMin[0];
    float ey = restBoxMax[1] - restBoxMin[1];
    if (ex < 0.01f)
        ex = 0;
    if (ey < 0.01f)
        ey = 0;
    // With two feet only the larger extent counts, so they are ordered along one axis.
    if (FootCount() == 2 && ex != ey)
        (ex < ey ? ex : ey) = 0;
    const float n = float(std::max<size_t>(feet.size(), 1));
    // Stretches the length so that the foremost and rearmost feet do not share a phase: four feet
    // spread over 0 to 0.67, two feet over 0 to 0.5. At the full length the last foot would get 1,
    // which wraps to 0.
    const float l = (n + 2) / n * ey;
    const float y0 = cy - ey / 2;
    auto along = [&](float y) { return ey > 0 && l > kTiny ? (y - y0) / l : 0.0f; };
    int32_t subIndex = 0;
    for (const LegSubGroup& sub : subGroups)
    {
        for (size_t f = 0; f < sub.feet.size(); ++f)
        {
            FootState& foot = *sub.feet[f];
            float t;
            switch (pattern)
            {
            case 1:
                t = along(foot.restPosition[1]) + (foot.restPosition[0] <= cx ? 0.5f : 0.0f);
                break;
            case 2:
                // Alternates neighbours between 0 and 0.5, and starts each following sub-group
                // half a cycle later.
                t = float(subIndex + int32_t(f)) * 0.5f;
                break;
            case 3:
                t = along(foot.restPosition[1]);
                break;
            case 4:
            {
                const LocomotionBody* body = jointBuffer ? jointBuffer : (owner ? owner->body : nullptr);
                const bool known = body && sub.attachJoint >= 0 && sub.attachJoint < body->JointCount();
                // All feet of the sub-group get one phase, taken from where their attach joint
                // lies along y.
                t = along(known ? body->Joint(sub.attachJoint).restPosition[1] : 0.0f);
                break;
            }
            default:
            {
                const float x = foot.restPosition[0];
                // Sets the two sides half a cycle apart. Feet within a tenth of the box's width
                // from its centre go in between, at 0.25.
                t = foot.phaseOffset + (x < cx - 0.1f * ex ? 0.0f : (x > cx + 0.1f * ex ? 0.5f : 0.25f));
                break;
            }
            }
            foot.phaseOffset = Frac(t);
        }
        ++subIndex;
    }
}

// Averages the feet's phases as unit vectors and keeps the length of the mean: 1 when they step
// together, 0 for offsets 0 and 0.5, about 0.71 for 0 and 0.25. It reads phaseOffset, so it must
// run again after the phases change. Sub-groups with fewer than two feet keep their value.
void LegGroup::UpdateCoherence()
{
    for (LegSubGroup& sub : subGroups)
    {
        if (sub.feet.size() < 2)
            continue;
        float c = 0, s = 0;
        for (const FootState* foot : sub.feet)
        {
            c += std::cos(2 * kPi * foot->phaseOffset);
            s += std::sin(2 * kPi * foot->phaseOffset);
        }
        sub.coherence = std::sqrt(c * c + s * s) / float(sub.feet.size());
    }
}

// The foot with the shortest reach in this direction limits the group. The direction need not have
// unit length; a zero one gives kTiny, while a group without feet returns a very large reach and
// so sets no limit.
float LegGroup::StraightReach(const float direction[2]) const
{
    if (footIndices.empty())
        return 1e6f;
    const float len = std::sqrt(direction[0] * direction[0] + direction[1] * direction[1]);
    float best = 0;
    bool first = true;
    for (int32_t i = 0; i < FootCount(); ++i)
    {
        const FootState& foot = Foot(i);
        const float r = len > kTiny ? EllipseRadius(foot.lateralReach, foot.stepLength, direction[0] / len,
                                                    direction[1] / len)
                                    : kTiny;
        best = first ? r : std::min(best, r);
        first = false;
    }
    return std::max(best, kTiny);
}

// Finds the turn the most restricted foot allows, as reach divided by distance from the turning
// centre. Groups of more than six feet have a lower cap, and a group without feet returns the cap.
float LegGroup::TurnReach(float turnRate) const
{
    const float cap = FootCount() <= 6 ? 1.309f : 0.5236f;
    float best = cap;
    const float e = lateralCentre[0];
    const float turn = std::min(std::fabs(turnRate) / (kPi / 2), 1.0f);
    for (int32_t i = 0; i < FootCount(); ++i)
    {
        const FootState& foot = Foot(i);
        // Damping grows with the cube of the turn rate: half the full rate applies only an eighth
        // of it.
        const float f = trackFactor - foot.trackDamping * turn * turn * turn;
        const float x = foot.restPosition[0], y = foot.restPosition[1];
        // The foot's side distance after the track is narrowed: x = 0.5, e = 0 and f = 0.8 give
        // 0.5 - 0.15 = 0.35.
        const float xp = 1.5f * std::fabs(x - e) * (f - 1) + std::fabs(x);
        const float dSq = xp * xp + y * y;
        float reach = cap;
        // A foot on the turning centre does not limit the turn, and skipping it avoids dividing by
        // zero.
        if (dSq > kTinySq)
        {
            const float d = std::sqrt(dSq);
            float r = EllipseRadius(foot.lateralReach, foot.stepLength, xp / d, y / d);
            if (r <= 0)
                r = kTiny;
            reach = (1.75f - foot.trackDamping * 2.5f) * r / d;
        }
        best = std::min(best, reach);
    }
    // The factor above turns negative once trackDamping passes 0.7; this floor keeps the result
    // positive.
    return std::max(best, kTiny);
}

} // namespace ProceduralAnim
