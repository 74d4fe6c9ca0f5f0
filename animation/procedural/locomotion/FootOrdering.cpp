// Feet within a leg group: sub-groups by the joint the legs hang from, their order (front to
// back), the fixed order of each sub-group's feet, the rest angles and the group's bounds.
#include "animation/procedural/locomotion/FootState.h"
#include "animation/procedural/locomotion/LegGroup.h"
#include "animation/procedural/locomotion/LocomotionController.h"
#include "animation/procedural/locomotion/LocomotionCurves.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace ProceduralAnim {

using namespace Locomotion;

namespace {

// A joint's rest coordinate along one axis (0 for a missing body or joint).
float JointRest(const LocomotionBody* body, int32_t joint, int axis)
{
    return body && joint >= 0 && joint < body->JointCount() ? body->Joint(joint).restPosition[axis] : 0.0f;
}

// The feet in falling order of their rest coordinate along one axis, ties keeping their order.
void SortByRest(std::vector<FootState*>& feet, int axis)
{
    std::stable_sort(feet.begin(), feet.end(), [axis](const FootState* a, const FootState* b) {
        return a->restPosition[axis] > b->restPosition[axis];
    });
}

float CornerDistanceSq(const FootState* foot, float x, float y)
{
    const float dx = foot->restPosition[0] - x, dy = foot->restPosition[1] - y;
    return dx * dx + dy * dy;
}

} // namespace

// Groups the feet by attach joint in order of first appearance. Sub-groups hold pointers to the
// feet, so the feet must not move in memory afterwards. Each foot's jointIndex has to be a valid
// joint of the body. Clearing first lets the method run again without doubling the feet.
void LegGroup::BuildSubGroups(const LocomotionBody& body)
{
    subGroups.clear();
    for (int32_t i = 0; i < FootCount(); ++i)
    {
        FootState& foot = Foot(i);
        const int32_t attach = body.Joint(foot.jointIndex).attachJoint;
        auto it = std::find_if(subGroups.begin(), subGroups.end(),
                               [&](const LegSubGroup& s) { return s.attachJoint == attach; });
        if (it == subGroups.end())
        {
            LegSubGroup sub;
            sub.attachJoint = attach;
            subGroups.push_back(std::move(sub));
            // push_back may move the vector's storage, so the iterator is taken afresh before it
            // is used.
            it = subGroups.end() - 1;
        }
        it->feet.push_back(&foot);
    }
}

void LegGroup::SortSubGroups()
{
    // With three feet in two sub-groups the one with two feet comes first, wherever it lies from
    // front to back. All other layouts go by falling y of the attach joint, and ties keep the
    // order in which they were built.
    if (FootCount() == 3 && subGroups.size() == 2)
    {
        std::stable_sort(subGroups.begin(), subGroups.end(),
                         [](const LegSubGroup& a, const LegSubGroup& b) { return a.feet.size() > b.feet.size(); });
        return;
    }
    const LocomotionBody* body = owner ? owner->body : jointBuffer;
    std::stable_sort(subGroups.begin(), subGroups.end(), [&](const LegSubGroup& a, const LegSubGroup& b) {
        return JointRest(body, a.attachJoint, 1) > JointRest(body, b.attachJoint, 1);
    });
}

void LegGroup::OrderFeet()
{
    const LocomotionBody* body = owner ? owner->body : jointBuffer;
    for (LegSubGroup& sub : subGroups)
    {
        std::vector<FootState*>& list = sub.feet;
        const size_t n = list.size();
        if (n == 0)
            continue;
        float minX = list[0]->restPosition[0], maxX = minX;
        float minY = list[0]->restPosition[1], maxY = minY;
        for (const FootState* foot : list)
        {
            minX = std::min(minX, foot->restPosition[0]);
            maxX = std::max(maxX, foot->restPosition[0]);
            minY = std::min(minY, foot->restPosition[1]);
            maxY = std::max(maxY, foot->restPosition[1]);
        }
        // Extents under 0.01 count as zero. With two feet the smaller extent is also zeroed: 0.2
        // wide and 0.05 deep becomes depth 0, so the feet are sorted by x. Equal extents fall
        // through to sorting by y.
        const float rawWidth = maxX - minX, rawDepth = maxY - minY;
        float width = rawWidth, depth = rawDepth;
        if (rawWidth < 0.01f || (n == 2 && rawDepth > rawWidth))
            width = 0;
        if (rawDepth < 0.01f || (n == 2 && rawDepth < rawWidth))
            depth = 0;

        // BodyRotation subtracts these three angles from ones it forms with the same axes and
        // atan2 argument order. The two places must change together, or a foot at rest would no
        // longer give zero rotation.
        const float za = JointRest(body, sub.attachJoint, 2);
        for (FootState* foot : list)
        {
            const float* p = foot->restPosition;
            foot->restYaw = std::atan2(p[1], p[0]);
            foot->restPitch = std::atan2(za, p[1]);
            foot->restRoll = std::atan2(p[2], p[0]);
        }

        if (n == 2)
        {
            if (width > depth)
                SortByRest(list, 0);
            else
                SortByRest(list, 1);
        }
        else if (n == 3)
            sub.OrderThreeFeet(width, depth);
        else if (n == 4)
            sub.OrderFourFeet(width, depth, minX, maxX, minY, maxY);
        else if (n >= 5)
            std::stable_sort(list.begin(), list.end(), [](const FootState* a, const FootState* b) {
                // Exact comparison is needed here: treating nearly equal y values as ties would
                // not be transitive, and the sort requires a consistent order.
                if (a->restPosition[1] != b->restPosition[1])
                    return a->restPosition[1] > b->restPosition[1];
                return a->restPosition[0] > b->restPosition[0];
            });
    }
}

void LegSubGroup::OrderThreeFeet(float width, float depth)
{
    std::vector<FootState*>& f = feet;
    auto x = [&](int i) { return f[size_t(i)]->restPosition[0]; };
    auto y = [&](int i) { return f[size_t(i)]->restPosition[1]; };
    // The feet lie nearly in a line along y. Testing the width first keeps the division from
    // meeting zero.
    if (width < kTiny || depth / width > 100)
    {
        SortByRest(f, 1);
        return;
    }
    if (depth < kTiny || width / depth > 100)
    {
        // The swaps leave the largest x first, the smallest second and the middle foot last. From
        // x values -0.1, 0, 0.1 the result is 0.1, -0.1, 0.
        if (x(1) > x(0))
            std::swap(f[0], f[1]);
        if (x(2) > x(0))
            std::swap(f[0], f[2]);
        if (x(1) > x(2))
            std::swap(f[1], f[2]);
        return;
    }
    // In a triangle the foot alone on its side of the mean y goes last. For y values -0.1, 0.2,
    // 0.2 the mean is 0.1 and one foot is behind it, so foot 0 is swapped to the end. The loop
    // skips the third foot because it is already in place if neither of the others matches.
    const float m = (y(0) + y(1) + y(2)) / 3;
    const int behind = int(y(0) < m) + int(y(1) < m) + int(y(2) < m);
    for (int i = 0; i < 2; ++i)
        if (behind <= 1 ? y(i) < m : y(i) > m)
        {
            std::swap(f[size_t(i)], f[2]);
            break;
        }
    // The remaining two end with the smaller x first, the reverse of the line along x above.
    if (x(0) > x(1))
        std::swap(f[0], f[1]);
}

void LegSubGroup::OrderFourFeet(float width, float depth, float minX, float maxX, float minY, float maxY)
{
    std::vector<FootState*>& f = feet;
    // The exact test against zero works because OrderFeet sets small extents to exactly 0.
    if (width == 0)
    {
        SortByRest(f, 1);
        return;
    }
    if (depth == 0)
    {
        SortByRest(f, 0);
        return;
    }
    // Settles one slot at a time by the nearest corner of the feet's box: slot 0 takes the largest
    // x and y, slot 1 the smallest x and largest y, slot 2 the largest x and smallest y, and slot
    // 3 the foot left over. The calls must keep this order, since each one compares only slots not
    // yet settled. Equal distances cause no swap.
    auto fit = [&](size_t at, size_t other, float cx, float cy) {
        if (CornerDistanceSq(f[at], cx, cy) > CornerDistanceSq(f[other], cx, cy))
            std::swap(f[at], f[other]);
    };
    fit(0, 1, maxX, maxY);
    fit(0, 2, maxX, maxY);
    fit(0, 3, maxX, maxY);
    fit(1, 2, minX, maxY);
    fit(1, 3, minX, maxY);
    fit(2, 3, maxX, minY);
}

// Without feet the box stays inverted, with minimum 1e6 and maximum -1e6, and the centre stays 0.
void LegGroup::ComputeBounds()
{
    for (int i = 0; i < 3; ++i)
    {
        restBoxMin[i] = 1e6f;
        restBoxMax[i] = -1e6f;
        lateralCentre[i] = 0;
    }
    for (int32_t k = 0; k < FootCount(); ++k)
    {
        const float* p = Foot(k).restPosition;
        for (int i = 0; i < 3; ++i)
        {
            restBoxMin[i] = std::min(restBoxMin[i], p[i]);
            restBoxMax[i] = std::max(restBoxMax[i], p[i]);
            lateralCentre[i] += p[i];
        }
    }
    if (FootCount() > 0)
        for (float& c : lateralCentre)
        {
            c /= float(FootCount());
            // Rounding residue of feet placed evenly about an axis becomes an exact 0.
            if (std::fabs(c) < kTiny)
                c = 0;
        }
}

void cLocomotionController::FinishLegGroups(LocomotionBody& b)
{
    // Stored before the loop because sorting and ordering read the joints through the owner's
    // body. Only the address is kept, so the body must outlive its use here.
    body = &b;
    for (LegGroup& group : legGroups)
    {
        group.BuildSubGroups(b);
        group.SortSubGroups();
        group.OrderFeet();
        group.ComputeBounds();
    }
    auto valid = [&](int32_t j) { return j >= 0 && j < b.JointCount(); };
    // A second pass, since an attach joint can be shared with a sub-group of any other leg group
    // and all of them must be built first.
    for (size_t gi = 0; gi < legGroups.size(); ++gi)
        for (size_t si = 0; si < legGroups[gi].subGroups.size(); ++si)
        {
            LegSubGroup& sub = legGroups[gi].subGroups[si];
            bool shared = false;
            for (size_t gj = 0; gj < legGroups.size() && !shared; ++gj)
                for (size_t sj = 0; sj < legGroups[gj].subGroups.size(); ++sj)
                    if ((gj != gi || sj != si) && legGroups[gj].subGroups[sj].attachJoint == sub.attachJoint)
                    {
                        shared = true;
                        break;
                    }
            bool pair = !shared && sub.feet.size() == 2;
            for (size_t k = 0; pair && k < sub.feet.size(); ++k)
            {
                const LocomotionJoint& foot = b.Joint(sub.feet[k]->jointIndex);
                // Both feet must hang exactly two joints below the attach joint. The parent is
                // checked before it is used as an index.
                pair = valid(foot.parent) && b.Joint(foot.parent).parent == foot.attachJoint;
            }
            sub.isPair = pair ? 1 : 0;
            if (!pair)
                continue;
            // Foot 0 is the reference end of the pair, the same foot PairHipOffset measures from,
            // so this has to follow OrderFeet.
            const float* o1 = b.Joint(b.Joint(sub.feet[0]->jointIndex).parent).parentOffset;
            const float* o2 = b.Joint(b.Joint(sub.feet[1]->jointIndex).parent).parentOffset;
            const float d[3] = {o1[0] - o2[0], o1[1] - o2[1], o1[2] - o2[2]};
            const float h = std::sqrt(d[0] * d[0] + d[1] * d[1] + d[2] * d[2]);
            const float g = std::sqrt(o1[0] * o1[0] + o1[1] * o1[1] + o1[2] * o1[2]);
            const float l = std::sqrt(o2[0] * o2[0] + o2[1] * o2[1] + o2[2] * o2[2]);
            if (h > kTiny)
            {
                // Law of cosines at the first leg's end of the triangle formed with the attach
                // joint. Offsets (0.1, 0, -0.1) and (-0.1, 0, -0.1) give h 0.2 and c 0.707, so the
                // attach joint lies at fraction 0.5 along the line and 0.1 away from it.
                const float c = g > kTiny ? std::clamp((g * g - l * l + h * h) / (2 * h * g), -1.0f, 1.0f) : 0.0f;
                sub.pairSeparation = h;
                sub.pairFraction = c * g / h;
                sub.pairHeight = g * std::sqrt(std::max(1 - c * c, 0.0f));
            }
            else
            {
                // Both legs start from the same point, so there is no line to divide; the middle
                // and zero height stand in.
                sub.pairSeparation = 0;
                sub.pairFraction = 0.5f;
                sub.pairHeight = 0;
            }
        }
}

} // namespace ProceduralAnim
