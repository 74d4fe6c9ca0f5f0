/*
 * Appends balls and links to the skin skeleton for one bone node at a time, choosing between three
 * shapes in AddNodeChain: a smooth segment when the node has the segment flag, else a curve
 * profile when its part names two curves, else a capsule sized from its box. Each shape can start
 * from the last ball of the parent's chain and returns its own last ball, which the caller passes
 * on to the children. The curve table must be sorted before profiles are looked up in it.
 */
#include "bake/skin/SkinNodeChain.h"

#include "app/kernel/PropertyList.h"
#include "bake/skin/SkinBallSkeleton.h"

#include <algorithm>
#include <cfloat>
#include <cmath>

namespace Skinner {

namespace {

constexpr uint32_t kPropMinRadius = 0xFE0926F6u;
constexpr uint32_t kPropCurveA = 0x105F54FFu;
constexpr uint32_t kPropCurveB = 0xF061E767u;
constexpr uint32_t kPropRadiusScale = 0x00FBA611u;
// The step is 1/15, so the 14 steps fall at t = 1/15 to 14/15, strictly between the ends; the ball
// at t = 1 is added on its own, with the end's id.
constexpr int32_t kLimbSteps = 14;
constexpr float kLimbStep = 0.06666667f;

int32_t JointId(uint32_t id)
{
    return int32_t(id | kSkinJointIdBit);
}

float Distance(const float* a, const float* b)
{
    const float d[3] = {a[0] - b[0], a[1] - b[1], a[2] - b[2]};
    return std::sqrt(d[0] * d[0] + d[1] * d[1] + d[2] * d[2]);
}

float Lerp(float a, float b, float q)
{
    return a + (b - a) * q;
}

// Runs a spline from start to end, with the neighbouring nodes' far points as outer controls so
// that consecutive segments bend smoothly into each other. Without such a neighbour the outer
// control stays on the segment's own end.
int32_t AddLimbSegment(cSkinSkeleton& skeleton, const SkinBoneNode* nodes, int32_t count, int32_t index,
                       const float* start, const float* end, int32_t startId, int32_t endId, int32_t owner,
                       int32_t previous, float minRadius)
{
    const SkinBoneNode& node = nodes[index];
    float p0[3] = {start[0], start[1], start[2]};
    float p3[3] = {end[0], end[1], end[2]};
    if (node.mParent >= 0 && node.mParent < count && (nodes[node.mParent].mFlags & kBoneNodeContinues))
        std::copy(nodes[node.mParent].mPosition, nodes[node.mParent].mPosition + 3, p0);
    // Finds the first limb child, whose end becomes the control past this segment. The search
    // relies on a node's children following it before another branch begins: for index 4, a limb
    // node with parent 2 ends it, and the end control stays as it was.
    for (int32_t j = index + 1; j < count; ++j)
    {
        if (nodes[j].mKind != kBoneNodeLimb)
            continue;
        if (nodes[j].mParent == index)
        {
            BoneNodeEnd(nodes[j], p3);
            break;
        }
        if (nodes[j].mParent < index)
            break;
    }
    // Radii come in tenths: a start of 2 and an end of -1 give 0.2 and 0.1, unless the minimum is
    // larger. The balls between blend linearly from one to the other.
    const float r0 = std::max(node.mStartRadius * 0.1f, minRadius);
    const float r1 = std::max((node.mEndRadius < 0.0f ? 1.0f : node.mEndRadius) * 0.1f, minRadius);
    int32_t last = previous;
    if (last < 0)
        last = skeleton.AddBall(start, kSkinBallWeight, r0, startId);
    // A segment with both ends on the plane x = 0 must stay on it; a neighbour off to one side
    // would otherwise pull the curve out of the plane through its control point.
    if (std::fabs(start[0]) < FLT_MIN && std::fabs(end[0]) < FLT_MIN)
        p0[0] = p3[0] = 0.0f;
    for (int32_t k = 1; k <= kLimbSteps; ++k)
    {
        const float t = float(k) * kLimbStep;
        float p[3];
        CatmullRom(p0, start, end, p3, t, p);
        const int32_t ball = skeleton.AddBall(p, kSkinBallWeight, r0 + t * (r1 - r0), owner);
        skeleton.AddLink(last, ball, kSkinLinkBlend, owner);
        last = ball;
    }
    const int32_t ball = skeleton.AddBall(end, kSkinBallWeight, r1, endId);
    skeleton.AddLink(last, ball, kSkinLinkBlend, owner);
    return ball;
}

// One profile pair: the curves must have the same point count and lie inside the pool.
bool UsablePair(const cShapeCurveTable& curves, const SkinShapeCurveEntry& a, const SkinShapeCurveEntry& b)
{
    if (a.mPointCount == 0 || a.mPointCount != b.mPointCount)
        return false;
    // Five floats per point: with 4 points, 0 to 11 are offsets, 12 to 15 radius weights and 16 to
    // 19 position weights. The 64-bit sum keeps a large offset or count from wrapping past the
    // bounds test.
    const uint64_t need = uint64_t(a.mPointCount) * 5;
    return uint64_t(a.mOffset) + need <= curves.mPool.size() && uint64_t(b.mOffset) + need <= curves.mPool.size();
}

// Pairs the entries of curve A and curve B by their order and blends each pair by the node's curve
// blend. If an id has no entries or the counts differ, nothing is added and the previous ball is
// returned. Each later pair goes on from the last ball of the one before.
int32_t AddProfile(cSkinSkeleton& skeleton, const cShapeCurveTable& curves, const SkinBoneNode& node,
                   const float* start, const float* end, int32_t startId, int32_t endId, int32_t owner,
                   int32_t previous, const SkinNodeProperties& properties, float minRadius)
{
    uint32_t firstA = 0, firstB = 0;
    const uint32_t countA = curves.FindCurve(properties.mCurveA, &firstA);
    const uint32_t countB = curves.FindCurve(properties.mCurveB, &firstB);
    if (countA == 0 || countA != countB)
        return previous;
    const float q = node.mCurveBlend;
    const float rStart = node.mStartRadius;
    const float rEnd = node.mEndRadius < 0.0f ? 1.0f : node.mEndRadius;
    const float* axes = node.mAxes;
    int32_t last = previous;
    for (uint32_t pair = 0; pair < countA; ++pair)
    {
        const SkinShapeCurveEntry& a = curves.mEntries[firstA + pair];
        const SkinShapeCurveEntry& b = curves.mEntries[firstB + pair];
        if (!UsablePair(curves, a, b))
            continue;
        const uint32_t k = a.mPointCount;
        const float* offA = curves.mPool.data() + a.mOffset;
        const float* offB = curves.mPool.data() + b.mOffset;
        uint32_t o = 0;
        // Links are added ahead of the balls they name, so this relies on AddBall appending at the
        // end of mBalls. With a previous ball, point 0 is left out because that ball stands for
        // it: 4 points give 3 balls and 3 links. Without one they give 4 balls and 3 links.
        const int32_t next = int32_t(skeleton.mBalls.size());
        if (last >= 0)
        {
            if (k < 2)
                continue;
            skeleton.AddLink(last, next, kSkinLinkBlend, owner);
            o = 1;
        }
        else if (k >= 2)
            skeleton.AddLink(next, next + 1, kSkinLinkBlend, owner);
        for (; o < k; ++o)
        {
            const float w = Lerp(offA[4 * k + o], offB[4 * k + o], q);
            float base[3];
            for (int i = 0; i < 3; ++i)
                base[i] = Lerp(start[i], end[i], w);
            float toEnd = 0.0f, toStart = 0.0f;
            if (node.mLength > 0.0f)
            {
                toEnd = Distance(base, end) / node.mLength;
                toStart = Distance(base, start) / node.mLength;
            }
            // For a point between the ends this blends the two radii by position: at a quarter of
            // the way, with radii 2 and 1, it is 0.25 x 1 + 0.75 x 2 = 1.75 before the scale. At
            // zero length both distances stay 0 and the radii are simply added.
            const float f = ((1.0f - toEnd) * rEnd + (1.0f - toStart) * rStart) * properties.mRadiusScale;
            const float radius = std::max(Lerp(offA[3 * k + o], offB[3 * k + o], q) * f, minRadius);
            float offset[3];
            for (int i = 0; i < 3; ++i)
                offset[i] = Lerp(offA[3 * o + uint32_t(i)], offB[3 * o + uint32_t(i)], q) * f;
            float p[3];
            for (int i = 0; i < 3; ++i)
                p[i] = base[i] + offset[0] * axes[i] + offset[1] * axes[3 + i] + offset[2] * axes[6 + i];
            const int32_t id = o == 0 ? startId : o + 1 == k ? endId : owner;
            last = skeleton.AddBall(p, kSkinBallWeight, radius, id);
            if (o > 0 && o + 1 < k)
                skeleton.AddLink(last, last + 1, kSkinLinkBlend, owner);
        }
    }
    return last;
}

} // namespace

void cShapeCurveTable::Sort()
{
    // The sort must be stable because AddProfile matches the entries of two ids by their position
    // within each id.
    std::stable_sort(mEntries.begin(), mEntries.end(),
                     [](const SkinShapeCurveEntry& a, const SkinShapeCurveEntry& b) { return a.mCurveId < b.mCurveId; });
}

uint32_t cShapeCurveTable::FindCurve(uint32_t curveId, uint32_t* first) const
{
    // The binary search needs the entries sorted. For ids 3, 7, 7, 9, looking up 7 gives first 1
    // and count 2, and looking up 5 gives count 0.
    auto lower = std::lower_bound(mEntries.begin(), mEntries.end(), curveId,
                                  [](const SkinShapeCurveEntry& e, uint32_t id) { return e.mCurveId < id; });
    auto upper = lower;
    while (upper != mEntries.end() && upper->mCurveId == curveId)
        ++upper;
    *first = uint32_t(lower - mEntries.begin());
    return uint32_t(upper - lower);
}

bool ReadNodeProperties(const cPropertyList* list, SkinNodeProperties& out)
{
    out = SkinNodeProperties{};
    if (!list)
        return false;
    cPropertyList::GetFloat(list, kPropMinRadius, out.mMinRadius);
    const bool a = cPropertyList::GetUInt32(list, kPropCurveA, out.mCurveA);
    const bool b = cPropertyList::GetUInt32(list, kPropCurveB, out.mCurveB);
    out.mHasCurves = a && b;
    cPropertyList::GetFloat(list, kPropRadiusScale, out.mRadiusScale);
    return true;
}

// The curve passes through p1 at t = 0 and p2 at t = 1; p0 and p3 only shape its slope there.
void CatmullRom(const float p0[3], const float p1[3], const float p2[3], const float p3[3], float t, float out[3])
{
    const float t2 = t * t, t3 = t2 * t;
    for (int i = 0; i < 3; ++i)
        out[i] = 0.5f * (2.0f * p1[i] + (p2[i] - p0[i]) * t + (2.0f * p0[i] - 5.0f * p1[i] + 4.0f * p2[i] - p3[i]) * t2 +
                         (3.0f * p1[i] - p0[i] - 3.0f * p2[i] + p3[i]) * t3);
}

int32_t AddNodeChain(cSkinSkeleton& skeleton, const cShapeCurveTable& curves, const SkinBoneNode* nodes,
                     int32_t nodeCount, int32_t index, uint32_t startId, uint32_t endId, uint32_t ownerId,
                     int32_t previousBall, const SkinNodeProperties* properties)
{
    if (!properties || index < 0 || index >= nodeCount)
        return previousBall;
    const SkinBoneNode& node = nodes[index];
    float end[3];
    BoneNodeEnd(node, end);
    const float* start = node.mPosition;
    const float minRadius = properties->mMinRadius * 0.1f;
    const int32_t first = JointId(startId), last = JointId(endId), owner = int32_t(ownerId);
    if (node.mFlags & kBoneNodeSegment)
        return AddLimbSegment(skeleton, nodes, nodeCount, index, start, end, first, last, owner, previousBall,
                              minRadius);
    if (properties->mHasCurves)
        return AddProfile(skeleton, curves, node, start, end, first, last, owner, previousBall, *properties,
                          minRadius);
    float extent = std::min({node.mBoxMax[0] - node.mBoxMin[0], node.mBoxMax[1] - node.mBoxMin[1],
                             node.mBoxMax[2] - node.mBoxMin[2]});
    // Written as a negated test so that a flat or inverted box, or a NaN extent, also gets the
    // floor. A smallest side of 0.2 gives radii of 0.6, 0.54 and 0.4 from start to end; the part's
    // minimum radius plays no role here.
    if (!(extent >= 0.01f))
        extent = 0.01f;
    int32_t previous = previousBall;
    if (previous < 0)
        previous = skeleton.AddBall(start, kSkinBallWeight, 3.0f * extent, first);
    const float middle[3] = {0.5f * (start[0] + end[0]), 0.5f * (start[1] + end[1]), 0.5f * (start[2] + end[2])};
    const int32_t mid = skeleton.AddBall(middle, kSkinBallWeight, 2.7f * extent, owner);
    const int32_t tail = skeleton.AddBall(end, kSkinBallWeight, 2.0f * extent, last);
    skeleton.AddLink(previous, mid, kSkinLinkBlend, owner);
    skeleton.AddLink(mid, tail, kSkinLinkBlend, owner);
    return tail;
}

} // namespace Skinner
