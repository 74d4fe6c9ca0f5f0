// Finding the attachment slot of a part that a point lies at: each slot owns the sector about the
// part's centre between the crossings of its line with its neighbours' lines.

#include "editor/parts/EditorRigblock.h"

#include "graphics/world/IEditorModelWorld.h"

#include <algorithm>
#include <cfloat>
#include <cmath>

namespace {

constexpr float kTwoPiF = 6.2831855f;

// The angle of (x, y) about the centre, in [0, 2 pi).
float AngleAbout(const float centre[2], float x, float y)
{
    const float dx = x - centre[0];
    const float dy = y - centre[1];
    const float l = std::sqrt(dx * dx + dy * dy);
    const float c = l > 0 ? std::clamp(dx / l, -1.0f, 1.0f) : 1.0f;
    const float a = std::acos(c);
    return centre[1] > y ? kTwoPiF - a : a;
}

// The crossing of the line a + t u with the line b + s v (the xy plane); false when parallel.
// Either sign of t counts: on a closed outline one neighbour's crossing always lies behind.
bool Crossing(const float a[2], const float u[2], const float b[2], const float v[2], float out[2])
{
    const float det = u[0] * v[1] - u[1] * v[0];
    if (det == 0)
        return false;
    const float t = ((b[0] - a[0]) * v[1] - (b[1] - a[1]) * v[0]) / det;
    if (!std::isfinite(t))
        return false;
    out[0] = a[0] + t * u[0];
    out[1] = a[1] + t * u[1];
    return true;
}

} // namespace

int32_t cEditorRigblock::FindSlotIndex(float x, float y, float z, float maxDistance) const
{
    const int32_t count = GetSlotCount();
    if (count < 1)
        return -1;
    const float d[3] = {x - mPosition[0], y - mPosition[1], z - mPosition[2]};
    float q[3];
    for (int r = 0; r < 3; ++r)
        q[r] = d[0] * mOrientation.Row(r)[0] + d[1] * mOrientation.Row(r)[1] + d[2] * mOrientation.Row(r)[2];
    float g[2];
    if (HasFlag(kFlagCentreBone))
    {
        const float scale = mpModelInstance ? mpModelInstance->mTransform.mScale : 1.0f;
        g[0] = mBoneTransformB.mPosition[0] * scale;
        g[1] = mBoneTransformB.mPosition[1] * scale;
    }
    else
    {
        float centre[3];
        GetBoundingBox(1, false, false).GetCentre(centre);
        g[0] = centre[0];
        g[1] = centre[1];
    }
    const float alpha = AngleAbout(g, q[0], q[1]);
    // Each slot's line: through its point along n x Z = (n.y, -n.x).
    auto lineOf = [&](int32_t i, float point[2], float dir[2]) {
        const RigblockSlot& slot = mSlots[static_cast<size_t>(i)];
        point[0] = slot.mPoint[0];
        point[1] = slot.mPoint[1];
        dir[0] = slot.mEdgeDirection[1];
        dir[1] = -slot.mEdgeDirection[0];
    };
    int32_t best = -1;
    float bestDistance = FLT_MAX;
    for (int32_t n = 0; n < count; ++n)
    {
        float a[2];
        float u[2];
        lineOf(n, a, u);
        const float distance = std::fabs(u[0] * (q[0] - a[0]) + u[1] * (q[1] - a[1]));
        float b[2];
        float v[2];
        float from[2];
        float to[2];
        lineOf((n + count - 1) % count, b, v);
        if (!Crossing(a, u, b, v, from))
            continue;
        lineOf((n + 1) % count, b, v);
        if (!Crossing(a, u, b, v, to))
            continue;
        const float start = AngleAbout(g, from[0], from[1]);
        const float end = AngleAbout(g, to[0], to[1]);
        float into = alpha - start;
        if (into < 0)
            into += kTwoPiF;
        float width = end - start;
        if (width < 0)
            width += kTwoPiF;
        if (into >= 0 && into < width && distance < bestDistance)
        {
            best = n;
            bestDistance = distance;
        }
    }
    if (best < 0)
        return -1;
    return maxDistance <= 0 || bestDistance < maxDistance ? best : -1;
}

const RigblockSlot& cEditorRigblock::FindSlot(float x, float y, float z, float maxDistance) const
{
    return GetSlot(FindSlotIndex(x, y, z, maxDistance));
}
