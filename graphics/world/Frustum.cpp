/*
 * Builds six outward-facing planes from a matrix and sorts boxes and spheres against them.
 * SetFromMatrix passes its planes through SetPlane, which also picks the box corners ClassifyBox
 * reads, so both must be stored together. The classify methods skip planes whose bits are already
 * set, gather new bits in flags and let Finish reduce them to one result. A crossing result can be
 * passed on as the flags for objects inside the one tested.
 */
#include "graphics/world/Frustum.h"

#include "app/kernel/DirectPropertyList.h"
#include "graphics/core/maths/Matrix.h"

#include <cmath>

namespace {

void SetIndices(cFrustum::PlaneRecord& p)
{
    // The writes through index 1 rely on each outer index directly following its inner one in
    // PlaneRecord.
    const float n[3] = {p.a, p.b, p.c};
    uint32_t* pairs[3] = {&p.innerX, &p.innerY, &p.innerZ};
    for (uint32_t i = 0; i < 3; ++i) {
        // The inner corner has the smallest f: the min entry for a non-negative component.
        pairs[i][0] = n[i] >= 0.0f ? i : i + 3;
        pairs[i][1] = n[i] >= 0.0f ? i + 3 : i;
    }
}

// Combination of column j, k of m with the given signs, negated: -(sj cj + sk ck).
void Combine(const Matrix4& m, int j, float sj, int k, float sk, float out[4])
{
    for (int row = 0; row < 4; ++row) {
        const float vj = j >= 0 ? sj * m.m[4 * row + j] : 0.0f;
        const float vk = k >= 0 ? sk * m.m[4 * row + k] : 0.0f;
        out[row] = -(vj + vk);
    }
}

uint32_t Finish(uint32_t flags)
{
    // With no crossing or outside bit left, the six plane bits collapse to 128.
    if (flags & (cFrustum::kCrossing | cFrustum::kOutsideBit))
        return flags;
    return cFrustum::kInside;
}

} // namespace

void cFrustum::SetFromMatrix(const Matrix4& m)
{
    float planes[6][4];
    Combine(m, 0, 1.0f, 3, 1.0f, planes[kLeft]);
    Combine(m, 3, 1.0f, 0, -1.0f, planes[kRight]);
    Combine(m, 3, 1.0f, 1, -1.0f, planes[kTop]);
    Combine(m, 1, 1.0f, 3, 1.0f, planes[kBottom]);
    if (AppPropertyList().GetBool(kPropNearPlaneAtZero))
        Combine(m, 2, 1.0f, -1, 0.0f, planes[kNear]);
    else
        Combine(m, 2, 1.0f, 3, 1.0f, planes[kNear]);
    Combine(m, 3, 1.0f, 2, -1.0f, planes[kFar]);
    for (uint32_t i = 0; i < 6; ++i) {
        const float* p = planes[i];
        const float length = std::sqrt(p[0] * p[0] + p[1] * p[1] + p[2] * p[2]);
        // A zero normal gives an all-zero plane instead of a division by zero.
        const float s = length > 0.0f ? 1.0f / length : 0.0f;
        SetPlane(i, p[0] * s, p[1] * s, p[2] * s, p[3] * s);
    }
}

void cFrustum::SetPlane(uint32_t index, float a, float b, float c, float d)
{
    if (index >= 6)
        return;
    PlaneRecord& p = mPlanes[index];
    p.a = a;
    p.b = b;
    p.c = c;
    p.d = d;
    SetIndices(p);
}

void cFrustum::ExpandPlanes(float distance)
{
    // Normals point out, so lowering d moves a plane outwards: x - 10 expanded by 2 becomes x -
    // 12. OffsetPlane adds, so its positive distance moves the plane inwards.
    for (PlaneRecord& p : mPlanes)
        p.d -= distance;
}

void cFrustum::OffsetPlane(uint32_t index, float distance)
{
    if (index < 6)
        mPlanes[index].d += distance;
}

uint32_t cFrustum::ClassifyBox(const float min[3], const float max[3], uint32_t flags) const
{
    const float box[6] = {min[0], min[1], min[2], max[0], max[1], max[2]};
    flags &= ~kCrossing;
    for (uint32_t i = 0; i < 6; ++i) {
        if (flags & (1u << i))
            continue;
        const PlaneRecord& p = mPlanes[i];
        const float outer = p.a * box[p.outerX] + p.b * box[p.outerY] + p.c * box[p.outerZ] + p.d;
        const float inner = p.a * box[p.innerX] + p.b * box[p.innerY] + p.c * box[p.innerZ] + p.d;
        uint32_t result = outer >= 0.0f ? kCrossing : (1u << i);
        // 127 sets all six plane bits, so the remaining planes are skipped. An earlier crossing
        // bit stays, giving 0x17F.
        if (inner > 0.0f)
            result = kOutside;
        flags |= result;
    }
    return Finish(flags);
}

uint32_t cFrustum::ClassifySphere(const float centre[3], float radius, uint32_t flags) const
{
    flags &= ~kCrossing;
    for (uint32_t i = 0; i < 6; ++i) {
        if (flags & (1u << i))
            continue;
        const PlaneRecord& p = mPlanes[i];
        const float s = p.a * centre[0] + p.b * centre[1] + p.c * centre[2] + p.d;
        flags |= s > radius ? kOutside : s < radius ? (1u << i) : kCrossing;
    }
    return Finish(flags);
}
