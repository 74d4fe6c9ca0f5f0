// The searches on the blob field: derivatives, the crossing search between an inside and an
// outside point, and the Newton projection onto the surface.
//
// Per blob lane inside its sphere, with d = p - c, t = |d|^2 / R2 - 1 and k = s / R2:
//   value    s t^4
//   gradient 8 k t^3 d
//   matrix   8 k t^3 on the diagonal, plus 24 k / R2 t^2 d_i d_j on entry ij
// (the outer-product term is half the exact second derivative; the projection is built on it).

#include "skinner/SkinSurface.h"
#include "graphics/core/maths/Vector.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstring>

namespace Skinner {

namespace {

constexpr int kCrossingEvaluations = 20;
constexpr int kProjectionIterations = 40;

enum : int
{
    kXX = 0,
    kXY = 1,
    kXZ = 2,
    kYY = 3,
    kYZ = 4,
    kZZ = 5,
};

// Entry (i, j) of the symmetric matrix kept as its six entries.
inline float H(const float* h, int i, int j)
{
    static constexpr int kIndex[3][3] = {{kXX, kXY, kXZ}, {kXY, kYY, kYZ}, {kXZ, kYZ, kZZ}};
    return h[kIndex[i][j]];
}

} // namespace

void cSkinSurface::EvaluateDerivatives(const float* p, float* value, float* gradient, float* hessian) const
{
    float f = mNegIso;
    float g[3] = {0.0f, 0.0f, 0.0f};
    float h[6] = {0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f};
    uint32_t blocks = 0;
    const SkinBlobBlock* list = CellList(CellIndexOf(p), &blocks);
    for (uint32_t b = 0; b < blocks; ++b)
    {
        const SkinBlobBlock& block = list[b];
        for (int lane = 0; lane < kBlobLanes; ++lane)
        {
            const float r2 = block.mRow[kBlobRowRadiusSq][lane];
            if (r2 == 0.0f)
                continue;
            const float d[3] = {p[0] - block.mRow[kBlobRowCentreX][lane], p[1] - block.mRow[kBlobRowCentreY][lane],
                                p[2] - block.mRow[kBlobRowCentreZ][lane]};
            const float d2 = Vector3Dot(d, d);
            if (!(r2 > d2))
                continue;
            const float inv = block.mRow[kBlobRowInvRadiusSq][lane];
            const float k = block.mRow[kBlobRowStrengthOverRadiusSq][lane];
            const float t = d2 * inv - 1.0f;
            const float t2 = t * t;
            const float t3 = t2 * t;
            f += block.mRow[kBlobRowStrength][lane] * t2 * t2;
            const float gk = 8.0f * k * t3;
            for (int i = 0; i < 3; ++i)
                g[i] += gk * d[i];
            const float hk = 24.0f * k * inv * t2;
            h[kXX] += gk + hk * d[0] * d[0];
            h[kXY] += hk * d[0] * d[1];
            h[kXZ] += hk * d[0] * d[2];
            h[kYY] += gk + hk * d[1] * d[1];
            h[kYZ] += hk * d[1] * d[2];
            h[kZZ] += gk + hk * d[2] * d[2];
        }
    }
    if (value)
        *value = f;
    if (gradient)
        std::memcpy(gradient, g, sizeof(g));
    if (hessian)
        std::memcpy(hessian, h, sizeof(h));
}

bool cSkinSurface::GetGradient(const float* p, float* gradient) const
{
    EvaluateDerivatives(p, nullptr, gradient, nullptr);
    return Vector3Dot(gradient, gradient) > 1e-8f;
}

float* cSkinSurface::FindCrossing(float* result, const float* a, const float* b, float* t) const
{
    const float tolerance = std::min(0.1f * mIso, mTolerance);
    const float start[3] = {a[0], a[1], a[2]};
    const float delta[3] = {b[0] - a[0], b[1] - a[1], b[2] - a[2]};
    float lo = 0.0f, hi = 1.0f, m = 0.5f;
    for (int i = 0; i < kCrossingEvaluations; ++i)
    {
        m = (lo + hi) * 0.5f;
        float point[3];
        for (int axis = 0; axis < 3; ++axis)
            point[axis] = start[axis] + delta[axis] * m;
        std::memcpy(result, point, sizeof(point));
        float v = 0.0f;
        Evaluate(point, &v);
        if (v < 0.0f)
            hi = m;
        else
            lo = m;
        if (std::fabs(v) <= tolerance)
            break;
    }
    if (t)
        *t = m;
    return result;
}

void cSkinSurface::BuildProjectionSystem(const float* p, const float* q, float* matrix, float* rhs,
                                         float* gradientOut) const
{
    float f = 0.0f, g[3], h[6];
    EvaluateDerivatives(p, &f, g, h);
    const float d[3] = {q[0] - p[0], q[1] - p[1], q[2] - p[2]};
    // c = d x g, and the rows of its Jacobian with respect to p (d moves with -p, g with H).
    float c[3], jacobian[3][3];
    for (int i = 0; i < 3; ++i)
    {
        const int j = (i + 1) % 3, k = (i + 2) % 3;
        c[i] = d[j] * g[k] - d[k] * g[j];
        jacobian[i][i] = d[j] * H(h, k, i) - d[k] * H(h, j, i);
        jacobian[i][j] = d[j] * H(h, k, j) - d[k] * H(h, j, j) - g[k];
        jacobian[i][k] = d[j] * H(h, k, k) - d[k] * H(h, j, k) + g[j];
    }
    // Row 1: the largest component of c (z before y before x on equal magnitudes).
    int first = 2;
    if (std::fabs(c[1]) > std::fabs(c[first]))
        first = 1;
    if (std::fabs(c[0]) > std::fabs(c[first]))
        first = 0;
    // Row 2: of the other two, the one least aligned with row 1 (ties: z after x or y, y after z).
    static constexpr int kOthers[3][2] = {{1, 2}, {0, 2}, {0, 1}};
    const int lowOther = kOthers[first][0], highOther = kOthers[first][1];
    const float dotLow = std::fabs(Vector3Dot(jacobian[lowOther], jacobian[first]));
    const float dotHigh = std::fabs(Vector3Dot(jacobian[highOther], jacobian[first]));
    const int second = dotLow < dotHigh ? lowOther : highOther;
    std::memcpy(matrix, g, sizeof(g));
    std::memcpy(matrix + 3, jacobian[first], sizeof(g));
    std::memcpy(matrix + 6, jacobian[second], sizeof(g));
    rhs[0] = f;
    rhs[1] = c[first];
    rhs[2] = c[second];
    if (gradientOut)
        std::memcpy(gradientOut, g, sizeof(g));
}

cSkinSurface::eProjectionStep cSkinSurface::ProjectionStep(float maxStep, float* p, const float* q,
                                                         float* gradientOut) const
{
    float m[9], r[3];
    BuildProjectionSystem(p, q, m, r, gradientOut);
    if (Vector3Dot(r, r) < 1e-10f)
        return eProjectionStep::kConverged;
    // Rule of Sarrus.
    const float det = m[0] * m[4] * m[8] + m[1] * m[5] * m[6] + m[2] * m[3] * m[7] - m[2] * m[4] * m[6] -
                      m[0] * m[5] * m[7] - m[1] * m[3] * m[8];
    if (!std::isfinite(det) || !(std::fabs(det) >= FLT_MIN))
        return eProjectionStep::kSingular;
    const float inv = 1.0f / det;
    const float adj[9] = {m[4] * m[8] - m[5] * m[7], m[2] * m[7] - m[1] * m[8], m[1] * m[5] - m[2] * m[4],
                          m[5] * m[6] - m[3] * m[8], m[0] * m[8] - m[2] * m[6], m[2] * m[3] - m[0] * m[5],
                          m[3] * m[7] - m[4] * m[6], m[1] * m[6] - m[0] * m[7], m[0] * m[4] - m[1] * m[3]};
    float s[3];
    for (int i = 0; i < 3; ++i)
        s[i] = (adj[i * 3] * r[0] + adj[i * 3 + 1] * r[1] + adj[i * 3 + 2] * r[2]) * inv;
    const float length = std::sqrt(Vector3Dot(s, s));
    if (length > maxStep)
    {
        const float cut = maxStep / length;
        for (float& v : s)
            v *= cut;
    }
    for (int i = 0; i < 3; ++i)
        p[i] -= s[i];
    return eProjectionStep::kMoved;
}

bool cSkinSurface::ProjectToSurface(float maxStep, float* p, const float* q, float* gradientOut) const
{
    const float target[3] = {q ? q[0] : p[0], q ? q[1] : p[1], q ? q[2] : p[2]};
    for (int iteration = 0; iteration < kProjectionIterations; ++iteration)
    {
        const eProjectionStep step = ProjectionStep(maxStep, p, target, gradientOut);
        if (step != eProjectionStep::kMoved)
            return step == eProjectionStep::kConverged;
    }
    return false;
}

} // namespace Skinner
