// The locomotion set-up of a body: feet, wheels and spine entries made from the skeleton, and
// the feet partitioned into leg groups by step length or by runs of the spine.
#include "animation/procedural/locomotion/LocomotionController.h"
#include "animation/procedural/locomotion/LocomotionCurves.h"
#include "animation/runtime/rigs/BlockCapabilities.h"
#include "graphics/core/maths/Vector.h"

#include <algorithm>
#include <cmath>

namespace ProceduralAnim {

using namespace Locomotion;

namespace {

// The largest ratio of step lengths that may share a group, used for both feet and spine runs:
// with 2, steps of 1.0 and 0.5 stay together, 1.0 and 0.4 do not.
constexpr float kSettleRatio = 2.0f;

float PlanarDistance(const float a[3], const float b[3])
{
    const float dx = a[0] - b[0], dy = a[1] - b[1];
    return std::sqrt(dx * dx + dy * dy);
}

} // namespace

int32_t cLocomotionController::AddFoot(LocomotionBody& b, const float p[3], const float r[4])
{
    // Growing the list can move the feet, so callers keep the returned index and not a reference.
    feet.emplace_back(&b, p, r);
    return int32_t(feet.size()) - 1;
}

int32_t cLocomotionController::AddWheel(LocomotionBody& b, const float p[3], const float r[4])
{
    (void)p;
    (void)r;
    // Position and rotation are not stored, as Roll reads them from the joint. The caller has to
    // set jointIndex on the new wheel.
    WheelState wheel;
    wheel.instance = &b;
    wheels.push_back(wheel);
    return int32_t(wheels.size()) - 1;
}

void cLocomotionController::ClearRecords()
{
    // The wheels are not touched here; Initialise clears them itself.
    legGroups.clear();
    feet.clear();
    spineEntries.clear();
}

void cLocomotionController::ResetState()
{
    state = previousState = 0;
    speed = turnRate = 0;
    for (int i = 0; i < 3; ++i)
        velocity[i] = previousVelocity[i] = 0;
    turnInput = previousTurnInput = 0;
    speedMeasure = 0;
    speedMeasureTime = 0.1f;
    biasSmoothingTime = stepRate = previousStepRate = stepRateScale = 1.0f;
    // The leg groups go too, so this has to run before the feet are grouped.
    legGroups.clear();
}

LegGroup* cLocomotionController::AddLegGroup()
{
    LegGroup group;
    group.owner = this;
    group.index = int32_t(legGroups.size());
    legGroups.push_back(std::move(group));
    // The pointer holds only until the next group is added, since the list may then move. The
    // index set above records the order of creation, which GroupSpineRuns sorts by at its end.
    return &legGroups.back();
}

void cLocomotionController::SplitLegGroup(int32_t group, int32_t k)
{
    // The first k feet stay and the rest go to a new group at the end of the list: {0, 1, 2, 3}
    // split at 2 gives {0, 1} and {2, 3}. k has to lie inside the list, or one of the two groups
    // would be empty. The tail is copied out before the resize drops it.
    std::vector<int32_t> moved(legGroups[size_t(group)].footIndices.begin() + k,
                               legGroups[size_t(group)].footIndices.end());
    legGroups[size_t(group)].footIndices.resize(size_t(k));
    LegGroup* added = AddLegGroup();
    added->footIndices = moved;
    const int32_t position = int32_t(legGroups.size()) - 1;
    for (int32_t i : moved)
        feet[size_t(i)].groupIndex = position;
}

// Starts with all feet in one group and splits at the widest gap until no group's ratio exceeds
// maxRatio. Steps of 1.0, 0.9, 0.3 and 0.25 with a limit of 2 have a ratio of 4; the widest drop
// is 0.6, before the third foot, so the groups become {1.0, 0.9} and {0.3, 0.25}, and both pass.
void cLocomotionController::GroupFeetByStepLength(float maxRatio)
{
    // Sorting moves the feet, so indices returned earlier by AddFoot no longer hold. The gap
    // search below needs this descending order, and splitting keeps it within each group.
    std::stable_sort(feet.begin(), feet.end(),
                     [](const FootState& a, const FootState& b) { return a.stepLength > b.stepLength; });
    LegGroup* first = AddLegGroup();
    for (size_t i = 0; i < feet.size(); ++i)
    {
        first->footIndices.push_back(int32_t(i));
        feet[i].groupIndex = 0;
    }
    // The mixer has one row per group and 6 rows: splitting stops at 6 groups.
    while (int32_t(legGroups.size()) < kMaxGroups)
    {
        int32_t split = -1;
        for (size_t g = 0; g < legGroups.size(); ++g)
            if (legGroups[g].MaxStepLength() / legGroups[g].MinStepLength() > maxRatio)
            {
                split = int32_t(g);
                break;
            }
        if (split < 0)
            break;
        const std::vector<int32_t>& list = legGroups[size_t(split)].footIndices;
        int32_t at = 1;
        float largest = -1;
        for (size_t k = 1; k < list.size(); ++k)
        {
            const float drop = feet[size_t(list[k - 1])].stepLength - feet[size_t(list[k])].stepLength;
            // Of equal drops the first wins. The split point is at least 1, so the group that is
            // split keeps its longest foot.
            if (drop > largest)
            {
                largest = drop;
                at = int32_t(k);
            }
        }
        SplitLegGroup(split, at);
    }
}

// Makes a group for each spine run, then evens out the step lengths of groups that are close in
// size. It relies on the pseudo-feet lying in spine order, as Initialise adds them.
void cLocomotionController::GroupSpineRuns(float maxRatio, const LocomotionBody& b)
{
    const int32_t count = int32_t(spineEntries.size());
    if (count == 0)
        return;
    if (b.skeleton->splitRuns)
    {
        int32_t footCounter = 0;
        for (int32_t k = 0; k < count;)
        {
            if (!spineEntries[size_t(k)].entry->runFlag)
            {
                ++k;
                continue;
            }
            int32_t end = k;
            while (end + 1 < count && spineEntries[size_t(end + 1)].entry->runFlag)
                ++end;
            // The return value is the number of pseudo-feet the run used, so the next run starts
            // with the first unused one: after a run with two feet it begins at foot 2.
            footCounter += AddSpineRun(b, k, end, footCounter);
            k = end + 1;
        }
    }
    else
        AddSpineRun(b, 0, count - 1, 0);

    // Reading the front is valid because AddSpineLegGroup gives each group it makes at least one
    // foot.
    auto firstLength = [&](const LegGroup& g) { return feet[size_t(g.footIndices.front())].stepLength; };
    std::stable_sort(legGroups.begin(), legGroups.end(),
                     [&](const LegGroup& x, const LegGroup& y) { return firstLength(x) > firstLength(y); });
    const size_t m = legGroups.size();
    if (m >= 2)
    {
        std::vector<float> lengths(m);
        for (size_t k = 0; k < m; ++k)
            lengths[k] = legGroups[k].MinStepLength();
        // i stops at the first group whose step is too short to go with the longest. For 1.0, 0.8,
        // 0.5 and 0.2 with a limit of 2, i ends at 3, as 1.0 / 0.5 is not above 2 but 1.0 / 0.2
        // is.
        size_t i = 1;
        while (i < m && !(lengths[0] / lengths[i] > maxRatio))
            ++i;
        if (i >= 2)
            for (size_t k = 0; k + 2 <= i; ++k)
            {
                // The longer groups shrink to the shortest of the close ones: in that example the
                // factors are 0.5 and 0.625, all three end at 0.5, and the group at 0.2 keeps its
                // length.
                const float factor = lengths[i - 1] / lengths[k];
                for (int32_t f : legGroups[k].footIndices)
                {
                    feet[size_t(f)].lateralReach *= factor;
                    feet[size_t(f)].stepLength *= factor;
                }
            }
    }
    // Back to the order of creation, so that a group's place in the list equals its index again;
    // the feet's groupIndex below depends on this.
    std::stable_sort(legGroups.begin(), legGroups.end(),
                     [](const LegGroup& x, const LegGroup& y) { return x.index < y.index; });
    for (size_t g = 0; g < legGroups.size(); ++g)
        for (int32_t f : legGroups[g].footIndices)
            feet[size_t(f)].groupIndex = int32_t(g);
}

// Keeps a run whole only if it has at least 4 entries and rises no more steeply than the body's
// own z to y proportion; otherwise its lowest entry stands for it. With a body size of 2 in y and
// 0.5 in z the limit is 0.25, so ends 1.0 apart on the plane and 0.4 in height collapse to one
// entry.
int32_t cLocomotionController::AddSpineRun(const LocomotionBody& b, int32_t first, int32_t last, int32_t firstFoot)
{
    const LocomotionSkeleton& skeleton = *b.skeleton;
    const float* pa = skeleton.joints[size_t(spineEntries[size_t(first)].joint)].restPosition;
    const float* pb = skeleton.joints[size_t(spineEntries[size_t(last)].joint)].restPosition;
    const float rise = std::fabs(pb[2] - pa[2]) / std::max(PlanarDistance(pa, pb), kTiny);
    const float slope = std::max(skeleton.bodySize[2], kTiny) / std::max(skeleton.bodySize[1], kTiny);
    if (last - first + 1 < 4 || rise > slope)
    {
        int32_t lowest = first;
        for (int32_t k = first; k <= last; ++k)
            if (skeleton.joints[size_t(spineEntries[size_t(k)].joint)].restPosition[2] <
                skeleton.joints[size_t(spineEntries[size_t(lowest)].joint)].restPosition[2])
                lowest = k;
        first = last = lowest;
    }
    // With the groups full, no feet count as used, so the caller's foot counter stays where it is.
    if (int32_t(legGroups.size()) >= kMaxGroups)
        return 0;
    return AddSpineLegGroup(b, first, last, firstFoot);
}

int32_t cLocomotionController::AddSpineLegGroup(const LocomotionBody& b, int32_t first, int32_t last,
                                                int32_t firstFoot)
{
    // A run whose pseudo-feet were never made gets no group.
    if (firstFoot < 0 || size_t(firstFoot) >= feet.size())
        return 0;
    LegGroup& group = *AddLegGroup();
    group.footIndices.push_back(firstFoot);
    // A run of several entries takes two pseudo-feet, one for each end, if the second exists; a
    // single entry takes one.
    if (first != last && size_t(firstFoot + 1) < feet.size())
        group.footIndices.push_back(firstFoot + 1);
    group.firstSpineEntry = first;
    group.lastSpineEntry = last;
    // Stays -1 when no entry belongs to joint 0. BendSpine's test for a root inside the run then
    // fails.
    group.rootSpineEntry = -1;
    for (size_t k = 0; k < spineEntries.size(); ++k)
        if (spineEntries[k].joint == 0)
        {
            group.rootSpineEntry = int32_t(k);
            break;
        }

    const int32_t count = int32_t(spineEntries.size());
    if (first == last)
    {
        const SpineEntry& own = spineEntries[size_t(first)];
        // The search on each side ends at an entry that is flagged as a run, lies lower than this
        // one, or is the last on that side.
        auto stops = [&](int32_t k, bool end) {
            return spineEntries[size_t(k)].entry->runFlag || spineEntries[size_t(k)].position[2] < own.position[2] ||
                   end;
        };
        auto distanceTo = [&](int32_t k) {
            const SpineEntry& other = spineEntries[size_t(k)];
            return b.skeleton->rawHeights ? other.position[2] * 0.5f : Vector3Distance(other.position, own.position);
        };
        float back = 0, ahead = 0;
        for (int32_t k = first - 1; k >= 0; --k)
            if (stops(k, k == 0))
            {
                back = distanceTo(k);
                break;
            }
        for (int32_t k = first + 1; k < count; ++k)
            if (stops(k, k == count - 1))
            {
                ahead = distanceTo(k);
                break;
            }
        // Takes the smaller of the two distances, or the only usable one: 0 behind and 0.4 ahead
        // gives 0.4. The result is never below 0.01, which keeps the step length fit to divide by
        // in the ratio tests.
        float clearance = 0.01f;
        if (back > 0.01f && ahead > 0.01f)
            clearance = std::min(back, ahead);
        else if (back > 0.01f)
            clearance = back;
        else if (ahead > 0.01f)
            clearance = ahead;
        for (int32_t f : group.footIndices)
            feet[size_t(f)].lateralReach = feet[size_t(f)].stepLength = clearance;
        return int32_t(group.footIndices.size());
    }

    const LocomotionSkeleton& skeleton = *b.skeleton;
    float path = 0;
    for (int32_t k = first; k < last; ++k)
        path += Vector3Distance(skeleton.joints[size_t(spineEntries[size_t(k)].joint)].restPosition,
                                skeleton.joints[size_t(spineEntries[size_t(k + 1)].joint)].restPosition);
    SpineEntry& a = spineEntries[size_t(first)];
    SpineEntry& z = spineEntries[size_t(last)];
    // Mixes the length along the run with the straight distance between its ends: 4 along and 2
    // straight give 2.5 + 0.75 = 3.25, so the reach is 0.8125 and the step 1.3.
    const float l = 0.625f * path + 0.375f * Vector3Distance(a.position, z.position);
    for (int32_t f : group.footIndices)
    {
        feet[size_t(f)].lateralReach = 0.25f * l;
        feet[size_t(f)].stepLength = 0.4f * l;
    }
    // The ends get the exact sine and cosine of pi times their blend, free of rounding.
    a.blend = 0;
    a.sine = 0;
    a.cosine = 1;
    z.blend = 1;
    z.sine = 0;
    z.cosine = -1;
    const float span = PlanarDistance(a.position, z.position);
    for (int32_t k = first + 1; k < last; ++k)
    {
        SpineEntry& e = spineEntries[size_t(k)];
        // The difference of the distances to both ends gives the place between them: 1 from the
        // first and 3 from the last over a span of 4 gives (-2 / 4 + 1) / 2 = 0.25. If the ends
        // nearly coincide, the middle is used instead of dividing by the span.
        const float t = span > kTiny
                            ? std::clamp(((PlanarDistance(e.position, a.position) - PlanarDistance(e.position, z.position)) /
                                              span +
                                          1) /
                                             2,
                                         0.0f, 1.0f)
                            : 0.5f;
        e.blend = t;
        e.sine = std::sin(kPi * t);
        e.cosine = std::cos(kPi * t);
    }
    return int32_t(group.footIndices.size());
}

void cLocomotionController::ComputeStepRatios()
{
    if (legGroups.empty())
        return;
    const float reference = legGroups[0].MinStepLength();
    // Groups with shorter steps get larger ratios: a reference of 0.8 against 0.4 gives 2. This
    // has to follow the grouping, which still changes step lengths.
    for (size_t g = 1; g < legGroups.size(); ++g)
        legGroups[g].stepRatio = reference / legGroups[g].MinStepLength();
}

void cLocomotionController::SetGroupFootCounts()
{
    // Bodies with spine entries get class 0 whatever their pseudo-feet; for others the count is
    // capped at 7.
    for (LegGroup& g : legGroups)
        g.footCountClass = spineEntries.empty() ? std::min(g.FootCount(), 7) : 0;
}

// Rebuilds everything from the skeleton: joints flagged as feet if there are any, otherwise the
// spine list. The controller keeps a pointer to the body, which therefore has to outlive it or be
// replaced by another set-up.
void cLocomotionController::Initialise(LocomotionBody& b)
{
    body = &b;
    ClearRecords();
    if (int32_t(b.joints.size()) != b.JointCount())
        b.ResetJoints();
    ResetState();
    // A repeated set-up starts its wheel list afresh too.
    wheels.clear();
    const LocomotionSkeleton& skeleton = *b.skeleton;
    if (skeleton.footJointCount > 0)
    {
        for (int32_t j = 0; j < b.JointCount(); ++j)
        {
            const LocomotionJoint& joint = skeleton.joints[size_t(j)];
            // A joint flagged both as foot and as wheel is left to the wheel pass below.
            if (!(joint.flags & kCapFlagFoot) || (joint.flags & (kCapFlagWeel | kCapFlagRt00)))
                continue;
            const float p[3] = {joint.restPosition[0] * b.scale, joint.restPosition[1] * b.scale,
                                joint.restPosition[2] * b.scale};
            FootState& foot = feet[size_t(AddFoot(b, p, joint.restOrientation))];
            foot.jointIndex = j;
            foot.ComputeReach();
        }
        for (int32_t j = 0; j < b.JointCount(); ++j)
        {
            const LocomotionJoint& joint = skeleton.joints[size_t(j)];
            if (joint.flags & (kCapFlagWeel | kCapFlagRt00))
                wheels[size_t(AddWheel(b, joint.restPosition, joint.restOrientation))].jointIndex = j;
        }
    }
    else
    {
        for (const LocomotionSpineEntry& listed : skeleton.spine)
        {
            if (listed.joint < 0 || listed.joint >= b.JointCount())
                continue;
            const LocomotionJoint& joint = skeleton.joints[size_t(listed.joint)];
            SpineEntry entry;
            // This points into the skeleton's own list, and the grouping reads runFlag through it,
            // so that list must not change while the entries are in use.
            entry.entry = &listed;
            entry.joint = listed.joint;
            for (int i = 0; i < 3; ++i)
                entry.position[i] = joint.restPosition[i] * b.scale;
            // Without raw heights a segment's height is its half extent, as if it lay on the
            // ground.
            if (!skeleton.rawHeights)
                entry.position[2] = joint.halfExtents[2] * b.scale;
            for (int i = 0; i < 4; ++i)
                entry.orientation[i] = joint.restOrientation[i];
            spineEntries.push_back(entry);
            // These feet get no ComputeReach; AddSpineLegGroup sets their reach and step length
            // from the run.
            if (joint.flags & kCapFlagPsft)
                feet[size_t(AddFoot(b, entry.position, entry.orientation))].jointIndex = listed.joint;
        }
    }
    // A body without feet ends here with no leg groups, though its wheels and spine entries
    // remain.
    if (feet.empty())
        return;
    if (skeleton.footJointCount > 0)
        GroupFeetByStepLength(kSettleRatio);
    else
        GroupSpineRuns(kSettleRatio, b);
    ComputeStepRatios();
    FinishLegGroups(b);
    SetGroupFootCounts();
}

} // namespace ProceduralAnim
