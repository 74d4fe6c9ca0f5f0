/*
 * Works out where a part may sit and how it is turned, from plain float triples, a few part and
 * model queries and rotation frames built row by row. Results go to caller-supplied arrays, and
 * the functions that return a float pointer hand back that same array so calls can be nested. The
 * clamp and the anchor code share one pattern: drop z, normalise the horizontal remainder, and
 * cross it with an axis if a frame is wanted. Degenerate input mostly takes an explicit branch
 * with a fallback instead of reaching a division.
 */
#include "editor/model/placement/PlacementGeometry.h"

#include "editor/model/EditorModel.h"
#include "editor/parts/EditorRigblock.h"

#include "graphics/core/maths/Matrix.h"
#include "graphics/core/maths/Vector.h"

#include <cmath>
#include <cstdint>
#include <cstring>
#include <vector>

namespace Placement {

namespace {

// Negative, so the centre lies against the direction passed in: a length of 2 moves it back by
// about 0.32.
constexpr float kSegmentOffset = -0.15993178f;
// This floor takes over below a length of about 0.178 for radius A and 0.151 for radius B.
constexpr float kMinSegmentRadius = 0.04f;

void SetRows(Matrix3& m, const float r0[3], const float r1[3], const float r2[3])
{
    std::memcpy(m.Row(0), r0, sizeof(float) * 3);
    std::memcpy(m.Row(1), r1, sizeof(float) * 3);
    std::memcpy(m.Row(2), r2, sizeof(float) * 3);
}

// -(x, y, 0) normalised, or the fallback when x and y are both 0.
void InwardHorizontal(float out[3], const float point[3], const float fallback[3])
{
    // A zero vector has no direction to normalise, so a point on the axis takes the caller's
    // fallback.
    if (point[0] == 0.0f && point[1] == 0.0f)
    {
        std::memcpy(out, fallback, sizeof(float) * 3);
        return;
    }
    const float d[3] = {-point[0], -point[1], 0};
    Vector3Normalize(out, d);
}

float TriangleArea(const float a[3], const float b[3], const float c[3])
{
    const float ab[3] = {b[0] - a[0], b[1] - a[1], b[2] - a[2]};
    const float ac[3] = {c[0] - a[0], c[1] - a[1], c[2] - a[2]};
    float cross[3];
    Vector3Cross(cross, ab, ac);
    // Half the cross product's length is unsigned, so the winding of the corners does not matter.
    return 0.5f * Vector3Length(cross);
}

} // namespace

float SignOf(float x)
{
    return x < 0.0f ? -1.0f : 1.0f;
}

bool HasNanComponent(const float v[3])
{
    for (int i = 0; i < 3; ++i)
    {
        uint32_t bits;
        std::memcpy(&bits, &v[i], sizeof(bits));
        // All exponent bits set with a nonzero mantissa is a NaN; a zero mantissa there is an
        // infinity, which passes.
        if ((bits & 0x7F800000u) == 0x7F800000u && (bits & 0x007FFFFFu) != 0)
            return true;
    }
    return false;
}

float* MirrorPoint(float out[3], const float point[3])
{
    out[0] = -point[0];
    out[1] = point[1];
    out[2] = point[2];
    return out;
}

float* RowTimesMatrix(float out[3], const float v[3], const Matrix3& m)
{
    // The copy lets out alias v; without it the second column would read an already overwritten
    // component.
    const float in[3] = {v[0], v[1], v[2]};
    for (int c = 0; c < 3; ++c)
        out[c] = in[0] * m.m[c] + in[1] * m.m[3 + c] + in[2] * m.m[6 + c];
    return out;
}

float GetSegmentRadiusA(float length)
{
    // std::fmax ignores a NaN operand, so a NaN length gives the minimum radius.
    return std::fmax(kMinSegmentRadius, length * 0.22453699f);
}

float GetSegmentRadiusA(const cEditorRigblock* part)
{
    return GetSegmentRadiusA(part->mScale);
}

float GetSegmentRadiusB(float length)
{
    return std::fmax(kMinSegmentRadius, length * 0.26461938f);
}

float GetSegmentRadiusB(const cEditorRigblock* part)
{
    return GetSegmentRadiusB(part->mScale);
}

float* OffsetAlongSegment(float out[3], const float point[3], const float direction[3], float length)
{
    const float k = length * kSegmentOffset;
    for (int i = 0; i < 3; ++i)
        out[i] = point[i] + direction[i] * k;
    return out;
}

float* GetSegmentCentre(float out[3], const cEditorRigblock* part)
{
    return OffsetAlongSegment(out, part->mPosition, part->mOrientation.Row(2), part->mScale);
}

bool BoxesOverlapInflated(const cEditorRigblock* part, const cEditorRigblock* other)
{
    if (!other)
        return false;
    const PartBox a = part->GetBoundingBox(0, false, false);
    const PartBox b = other->GetBoundingBox(0, false, false);
    for (int i = 0; i < 3; ++i)
    {
        const float centre = 0.5f * (b.mMin[i] + b.mMax[i]);
        // Only other's box grows, so swapping the arguments can change the answer. A side from 0
        // to 2 has centre 1 and half 1.1, and is tested as -0.1 to 2.1.
        const float half = 0.5f * (b.mMax[i] - b.mMin[i]) * 1.1f;
        if (a.mMax[i] < centre - half || a.mMin[i] > centre + half)
            return false;
    }
    return true;
}

int ClampToBuildVolume(float point[3], float diameter, float minZ, float maxZ, Matrix3* frame)
{
    int result = kClampInside;
    if (minZ > point[2])
    {
        point[2] = minZ;
        result = kClampBottom;
        if (frame)
        {
            // The floor falls back to -Y and the roof to +Y because their row 1 vectors are
            // opposite; the cross product then gives the same row 0 for a point on the axis.
            const float minusY[3] = {0, -1, 0};
            float d[3], r0[3];
            InwardHorizontal(d, point, minusY);
            Vector3Cross(r0, kAxisZ, d);
            SetRows(*frame, r0, kAxisZ, d);
        }
    }
    if (point[2] > maxZ)
    {
        point[2] = maxZ;
        result = kClampTop;
        if (frame)
        {
            const float minusZ[3] = {0, 0, -1};
            float d[3], r0[3];
            InwardHorizontal(d, point, kAxisY);
            Vector3Cross(r0, minusZ, d);
            SetRows(*frame, r0, minusZ, d);
        }
    }
    // The wall is tested last, so its frame replaces one written for the floor or roof, while the
    // clamped height stays. With diameter 10, the point (6, 8) has r = 10 and scale 0.5, and lands
    // on (3, 4) with inward normal (-0.6, -0.8, 0).
    const float r = std::sqrt(point[0] * point[0] + point[1] * point[1]);
    const float radius = diameter / 2.0f;
    if (r > radius)
    {
        // A point on the axis (only with a negative diameter) has no direction to pull along.
        if (r > 0.0f)
        {
            const float scale = radius / r;
            point[0] *= scale;
            point[1] *= scale;
        }
        if (frame)
        {
            float n[3], r0[3];
            InwardHorizontal(n, point, kAxisY);
            Vector3Cross(r0, n, kAxisZ);
            SetRows(*frame, r0, n, kAxisZ);
        }
        return kClampSide;
    }
    return result;
}

bool IntersectGroundPlane(const float start[3], const float direction[3], float out[3])
{
    const float h = direction[2];
    if (h == 0.0f)
        return false;
    const float t = -start[2] / h;
    // Written as a negation so that a NaN t is refused too. A start at height 10 with direction z
    // of -2 gives t = 5.
    if (!(t >= 0.0f))
        return false;
    for (int i = 0; i < 3; ++i)
        out[i] = start[i] + t * direction[i];
    return true;
}

float* BarycentricWeights(float out[3], const float c0[3], const float c1[3], const float c2[3], const float point[3])
{
    // Each corner is weighted by the triangle the point forms with the other two corners. At c0
    // itself a1 and a2 are 0, so the weights are (1, 0, 0).
    const float a0 = TriangleArea(point, c1, c2);
    const float a1 = TriangleArea(point, c0, c2);
    const float a2 = TriangleArea(point, c0, c1);
    const float sum = a0 + a1 + a2;
    if (Vector3Distance(c1, c2) == 0.0f || Vector3Distance(c0, c2) == 0.0f || Vector3Distance(c1, c0) == 0.0f ||
        !(sum > 0.0f))
    {
        out[0] = out[1] = out[2] = 0.33f;
        return out;
    }
    out[0] = a0 / sum;
    out[1] = a1 / sum;
    out[2] = a2 / sum;
    return out;
}

float* GetDirectionToNearestPart(float out[3], const cEditorRigblock* part)
{
    out[0] = out[1] = out[2] = 0.0f;
    if (!part || !part->GetModel())
        return out;
    float nearest[3];
    part->GetModel()->FindExtremePoint(nearest, part->mPosition, part, false, false, kAxisZ);
    float d[3];
    // The triple (-1, -1, -1) is read as "no part found"; the direction then runs from the part to
    // the origin.
    const bool none = nearest[0] == -1.0f && nearest[1] == -1.0f && nearest[2] == -1.0f;
    for (int i = 0; i < 3; ++i)
        d[i] = none ? -part->mPosition[i] : nearest[i] - part->mPosition[i];
    return Vector3Normalize(out, d);
}

void GetPlacementNormal(const cEditorRigblock* part, const float viewDirection[3], float anchor[3], float normal[3])
{
    const cEditorModel* model = part->GetModel();
    const float s = Vector3Dot(viewDirection, kAxisY);
    // For a unit view direction, 0.8 means the view is more than about 37 degrees away from the Y
    // axis, whichever way it points.
    if (model && model->GetMirrorEdits() && part->HasFlag(cEditorRigblock::kFlagOnPlane) && std::fabs(s) < 0.8f)
    {
        std::memcpy(normal, kAxisX, sizeof(float) * 3);
        std::memcpy(anchor, kZero, sizeof(float) * 3);
        return;
    }
    const float away[3] = {-viewDirection[0], -viewDirection[1], 0};
    Vector3Normalize(normal, away);
    if (!part->IsFloating())
    {
        std::memcpy(anchor, part->mPosition, sizeof(float) * 3);
        return;
    }
    // Preset to the "none" triple, so a part without a model takes the fallback branch below.
    float nearest[3] = {-1, -1, -1};
    if (model)
        model->FindExtremePoint(nearest, part->mPosition, part, true, true, kAxisZ);
    if (nearest[0] == -1.0f && nearest[1] == -1.0f && nearest[2] == -1.0f)
    {
        // Half the build width back against the view: looking along +Y with width 10 anchors at
        // (0, -5, 0). Without a model the width is 0 and the anchor is the origin.
        const float w = model ? model->GetBoundsWidth() : 0.0f;
        anchor[0] = -viewDirection[0] * w / 2.0f;
        anchor[1] = -viewDirection[1] * w / 2.0f;
        anchor[2] = 0.0f;
        return;
    }
    std::memcpy(anchor, nearest, sizeof(float) * 3);
}

float* GetStackOffset(float out[3], const cEditorRigblock* part)
{
    out[0] = out[1] = out[2] = 0.0f;
    if (!part)
        return out;
    // Tested first, so a part with both flags gets only this lift: 0.5 for a width of 10, or a
    // flat 0.05 without a model.
    if (part->TestFlag(20))
    {
        const cEditorModel* model = part->GetModel();
        out[2] = model ? 0.05f * model->GetBoundsWidth() : 0.05f;
        return out;
    }
    if (part->TestFlag(cEditorRigblock::kFlagChainMember))
    {
        const PartBox box = part->GetBoundingBox(0, false, false);
        // Measured from the box's minimum corner on all three axes, not just z. A position at z 3
        // over a box floor at 2.2 gives 0.8.
        for (int i = 0; i < 3; ++i)
            out[i] = part->mPosition[i] - box.mMin[i];
    }
    return out;
}

bool SnapDirectionToGrid(const float v[3], float out[3], float step)
{
    // A step that is not positive, not finite or too small to move 1 would never end the walk.
    if (!(step > 0.0f) || !std::isfinite(step) || 1.0f + step == 1.0f)
        return false;
    std::vector<float> candidates;
    // The number of candidates grows with the cube of 2 / step. Step 1 visits 27 points and keeps
    // 25.
    for (float a = -1.0f; a <= 1.0f; a += step)
        for (float b = -1.0f; b <= 1.0f; b += step)
            for (float c = -1.0f; c <= 1.0f; c += step)
            {
                if ((a == 0.0f && b == 0.0f && c == 0.0f) || (a == 1.0f && b == 1.0f && c == 1.0f))
                    continue;
                const float raw[3] = {a, b, c};
                float unit[3];
                Vector3Normalize(unit, raw);
                candidates.insert(candidates.end(), unit, unit + 3);
            }
    const float length = Vector3Length(v);
    float u[3];
    Vector3Normalize(u, v);
    for (size_t i = 0; i < candidates.size(); i += 3)
    {
        const float* candidate = &candidates[i];
        // Between unit vectors a distance of 0.1 is about 5.7 degrees, and the walk stops at the
        // first candidate inside it. With step 1, (0.1, 0, 2) matches +Z and becomes about (0, 0,
        // 2.0025).
        if (Vector3Distance(candidate, u) < 0.1f)
        {
            for (int k = 0; k < 3; ++k)
                out[k] = candidate[k] * length;
            return true;
        }
    }
    return false;
}

} // namespace Placement
