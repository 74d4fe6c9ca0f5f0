/*
 * Measures point distances to boxes and triangles and tests rays against both, using only the
 * arguments, so no call depends on an earlier one. NearestTriangle and RaycastTriangles visit the
 * list in order, hand each triangle to PointTriangleDistanceSq or RayTriangleTest, and keep the
 * winner's index and two parameters. The position is rebuilt from those parameters once, after the
 * loop. Distances stay squared during the search, and a root is taken only for the result.
 */
#include "skinner/SkinSpatialQueries.h"
#include "graphics/core/maths/Vector.h"

#include <cfloat>
#include <cmath>

namespace Skinner {

namespace {

// An absolute limit on the determinant, which grows with the length of the direction and of both
// edges; rescaling either changes which rays count as parallel to a triangle.
constexpr float kRayEpsilon = 1e-6f;

inline const float* Vertex(const void* vertices, size_t stride, uint32_t index)
{
    // The stride counts bytes, so the step is taken on a byte pointer: with a stride of 24, index
    // 2 starts at byte 48.
    return reinterpret_cast<const float*>(static_cast<const unsigned char*>(vertices) + size_t(index) * stride);
}

} // namespace

float PointBoxDistanceSq(const float* p, const float* boxMin, const float* boxMax)
{
    // For a box from 0 to 1 on each axis and p = (3, 0.5, -2), the axes add 4, 0 and 4, giving 8.
    float sum = 0.0f;
    for (int i = 0; i < 3; ++i)
    {
        if (p[i] < boxMin[i])
            sum += (boxMin[i] - p[i]) * (boxMin[i] - p[i]);
        else if (p[i] > boxMax[i])
            sum += (p[i] - boxMax[i]) * (p[i] - boxMax[i]);
    }
    return sum;
}

float PointTriangleDistanceSq(const float* p, const float* v0, const float* v1, const float* v2, float* sOut, float* tOut)
{
    float diff[3], e0[3], e1[3];
    Vector3Subtract(diff, v0, p);
    Vector3Subtract(e0, v1, v0);
    Vector3Subtract(e1, v2, v0);
    // The squared distance at (s, t) is a s^2 + 2b s t + c t^2 + 2d s + 2e t + f; these six dot
    // products are its coefficients, and every branch below minimises that one quadratic.
    const float a = Vector3Dot(e0, e0), b = Vector3Dot(e0, e1), c = Vector3Dot(e1, e1);
    const float d = Vector3Dot(e0, diff), e = Vector3Dot(e1, diff), f = Vector3Dot(diff, diff);
    const float det = std::fabs(a * c - b * b);
    // Both parameters are still multiplied by det, so the region tests need no division. With v0 =
    // (0,0,0), v1 = (2,0,0), v2 = (0,2,0) and p = (0.5,0.5,1), det is 16 and s = t = 4, which
    // region 0 turns into 0.25 each and a squared distance of 1.
    float s = b * e - c * d;
    float t = b * d - a * e;
    float sq = 0.0f;
    auto inside = [&] { return s * (a * s + b * t + 2.0f * d) + t * (b * s + c * t + 2.0f * e) + f; };
    // Along the edge t = 0 (from v0 towards v1), and along s = 0 (from v0 towards v2).
    auto edgeS = [&] {
        // The minimum along the edge lies at s = -d / a, clamped to 0 and 1. The division is
        // reached only when 0 < -d < a, so a zero-length edge never divides by zero.
        t = 0.0f;
        if (d >= 0.0f) { s = 0.0f; sq = f; }
        else if (-d >= a) { s = 1.0f; sq = a + 2.0f * d + f; }
        else { s = -d / a; sq = d * s + f; }
    };
    auto edgeT = [&] {
        s = 0.0f;
        if (e >= 0.0f) { t = 0.0f; sq = f; }
        else if (-e >= c) { t = 1.0f; sq = c + 2.0f * e + f; }
        else { t = -e / c; sq = e * t + f; }
    };
    if (s + t <= det)
    {
        if (s < 0.0f)
        {
            if (t < 0.0f)
            {
                // Region 4: the corner v0, or the edge it leads to.
                if (d < 0.0f)
                    edgeS();
                else
                    edgeT();
            }
            else
                edgeT(); // region 3
        }
        else if (t < 0.0f)
            edgeS(); // region 5
        else if (det > 0.0f)
        {
            // Region 0: inside.
            const float inv = 1.0f / det;
            s *= inv;
            t *= inv;
            sq = inside();
        }
        else
        {
            // A degenerate triangle: its closest corner or edge point from v0's edges.
            float s0 = 0.0f, t0 = 0.0f;
            // With det 0 there is no interior minimum to divide for. Both edges from v0 are
            // measured and the nearer result kept, the t = 0 edge on a tie; its s must be saved
            // because edgeT overwrites s, t and sq.
            edgeS();
            const float sqS = sq;
            s0 = s;
            edgeT();
            if (sqS <= sq)
            {
                sq = sqS;
                s = s0;
                t = t0;
            }
        }
    }
    else if (s < 0.0f)
    {
        // Region 2.
        const float tmp0 = b + d, tmp1 = c + e;
        // The nearest point lies on one of the two edges meeting at v2. The comparison is the
        // slope at v2 towards v1: if the distance falls that way, the edge v1 v2 is searched,
        // otherwise the edge s = 0.
        if (tmp1 > tmp0)
        {
            const float numer = tmp1 - tmp0, denom = a - 2.0f * b + c;
            if (numer >= denom) { s = 1.0f; t = 0.0f; sq = a + 2.0f * d + f; }
            else { s = numer / denom; t = 1.0f - s; sq = inside(); }
        }
        else
        {
            s = 0.0f;
            if (tmp1 <= 0.0f) { t = 1.0f; sq = c + 2.0f * e + f; }
            else if (e >= 0.0f) { t = 0.0f; sq = f; }
            else { t = -e / c; sq = e * t + f; }
        }
    }
    else if (t < 0.0f)
    {
        // Region 6.
        const float tmp0 = b + e, tmp1 = a + d;
        // Region 2 with the roles of s and t exchanged: the corner is v1, and the choice is
        // between the edge v1 v2 and the edge t = 0.
        if (tmp1 > tmp0)
        {
            const float numer = tmp1 - tmp0, denom = a - 2.0f * b + c;
            if (numer >= denom) { t = 1.0f; s = 0.0f; sq = c + 2.0f * e + f; }
            else { t = numer / denom; s = 1.0f - t; sq = inside(); }
        }
        else
        {
            t = 0.0f;
            if (tmp1 <= 0.0f) { s = 1.0f; sq = a + 2.0f * d + f; }
            else if (d >= 0.0f) { s = 0.0f; sq = f; }
            else { s = -d / a; sq = d * s + f; }
        }
    }
    else
    {
        // Region 1: the edge from v1 to v2.
        const float numer = c + e - b - d;
        if (numer <= 0.0f) { s = 0.0f; t = 1.0f; sq = c + 2.0f * e + f; }
        else
        {
            // This is the squared length of the edge v1 v2. In the example triangle above, p =
            // (2,2,0) gives numer 4 and denom 8, so s = t = 0.5 and the closest point is (1,1,0).
            const float denom = a - 2.0f * b + c;
            if (numer >= denom) { s = 1.0f; t = 0.0f; sq = a + 2.0f * d + f; }
            else { s = numer / denom; t = 1.0f - s; sq = inside(); }
        }
    }
    if (sOut)
        *sOut = s;
    if (tOut)
        *tOut = t;
    // Rounding can leave a tiny negative value for a point on the triangle, and NearestTriangle
    // takes a square root of the result.
    return std::fabs(sq);
}

bool RayBoxTest(const float* origin, const float* direction, const float* boxMin, const float* boxMax)
{
    // Mirror every axis whose direction is not negative, so that the ray runs towards -x, -y and
    // -z; the eight sign cases of the test are then the one below.
    float o[3], dir[3], lo[3], hi[3];
    for (int i = 0; i < 3; ++i)
    {
        if (direction[i] < 0.0f)
        {
            o[i] = origin[i];
            dir[i] = direction[i];
            lo[i] = boxMin[i];
            hi[i] = boxMax[i];
        }
        else
        {
            // Negation reverses the order of the bounds, so the minimum comes from boxMax. A box
            // from 2 to 4 becomes -4 to -2; an origin at 5 moving up becomes -5, below -4, and
            // misses.
            o[i] = -origin[i];
            dir[i] = -direction[i];
            lo[i] = -boxMax[i];
            hi[i] = -boxMin[i];
        }
    }
    // The origin beyond the box in the direction of travel.
    if (o[0] < lo[0] || o[1] < lo[1] || o[2] < lo[2])
        return false;
    const float xa = lo[0] - o[0], ya = lo[1] - o[1], za = lo[2] - o[2];
    const float xb = hi[0] - o[0], yb = hi[1] - o[1], zb = hi[2] - o[2];
    const float i = dir[0], j = dir[1], k = dir[2];
    // Each pair of axes gets two cross-product tests that place the ray against the box's
    // silhouette edges in that plane. Nothing is divided, so zero direction components need no
    // special case, and the strict comparisons let a ray that just touches an edge count as a hit.
    if (i * ya - j * xb < 0.0f || i * yb - j * xa > 0.0f || i * zb - k * xa > 0.0f || i * za - k * xb < 0.0f ||
        j * za - k * yb < 0.0f || j * zb - k * ya > 0.0f)
        return false;
    return true;
}

bool RayTriangleTest(const float* origin, const float* direction, const float* v0, const float* v1, const float* v2,
                     float* tOut, float* uOut, float* vOut, bool cull)
{
    float e1[3], e2[3], pvec[3], tvec[3], qvec[3];
    Vector3Subtract(e1, v1, v0);
    Vector3Subtract(e2, v2, v0);
    Vector3Cross(pvec, direction, e2);
    const float det = Vector3Dot(e1, pvec);
    Vector3Subtract(tvec, origin, v0);
    float u, v;
    if (det > kRayEpsilon)
    {
        // u and v are compared with det instead of 1, which puts off the division until a hit is
        // certain.
        u = Vector3Dot(tvec, pvec);
        if (u < 0.0f || u > det)
            return false;
        Vector3Cross(qvec, tvec, e1);
        v = Vector3Dot(direction, qvec);
        if (v < 0.0f || u + v > det)
            return false;
    }
    else if (!cull && det < -kRayEpsilon)
    {
        // A back face has a negative det, so every comparison of the front-face branch is
        // reversed.
        u = Vector3Dot(tvec, pvec);
        if (u > 0.0f || u < det)
            return false;
        Vector3Cross(qvec, tvec, e1);
        v = Vector3Dot(direction, qvec);
        if (v > 0.0f || u + v < det)
            return false;
    }
    else
        return false;
    const float inv = 1.0f / det;
    *tOut = Vector3Dot(e2, qvec) * inv;
    *uOut = u * inv;
    *vOut = v * inv;
    return true;
}

bool RaycastTriangles(const void* vertices, size_t stride, const uint32_t* indices, int32_t triangleCount,
                      const float* origin, const float* direction, bool cull, bool stopAtFirstHit,
                      int32_t* triangle, float* t, float* uv, float* point)
{
    float bestT = FLT_MAX, bestU = 0.0f, bestV = 0.0f;
    int32_t best = -1;
    for (int32_t tri = 0; tri < triangleCount; ++tri)
    {
        const float* a = Vertex(vertices, stride, indices[3 * tri]);
        const float* b = Vertex(vertices, stride, indices[3 * tri + 1]);
        const float* c = Vertex(vertices, stride, indices[3 * tri + 2]);
        float ht, hu, hv;
        // Hits behind the origin are dropped here, since RayTriangleTest accepts them; the negated
        // comparison drops a NaN distance too.
        if (!RayTriangleTest(origin, direction, a, b, c, &ht, &hu, &hv, cull) || !(ht >= 0.0f))
            continue;
        // The strict comparison keeps the earlier triangle when two are hit at the same distance.
        if (ht < bestT)
        {
            bestT = ht;
            bestU = hu;
            bestV = hv;
            best = tri;
        }
        if (stopAtFirstHit)
            break;
    }
    if (best < 0)
        return false;
    if (triangle)
        *triangle = best;
    if (uv)
    {
        uv[0] = bestU;
        uv[1] = bestV;
    }
    if (t)
        *t = bestT;
    if (point)
    {
        const float* a = Vertex(vertices, stride, indices[3 * best]);
        const float* b = Vertex(vertices, stride, indices[3 * best + 1]);
        const float* c = Vertex(vertices, stride, indices[3 * best + 2]);
        // u weighs the second vertex and v the third, leaving the rest for the first; the caller
        // must keep this pairing when it blends other vertex data with uv.
        const float w = 1.0f - bestU - bestV;
        for (int i = 0; i < 3; ++i)
            point[i] = a[i] * w + b[i] * bestU + c[i] * bestV;
    }
    return true;
}

int32_t NearestTriangle(const void* vertices, size_t stride, const uint32_t* indices, int32_t triangleCount,
                        const float* p, float* distance, int32_t* triangle, float* st, float* point)
{
    float best = FLT_MAX, bestS = 0.0f, bestT = 0.0f;
    int32_t found = -1;
    for (int32_t tri = 0; tri < triangleCount; ++tri)
    {
        float s, t;
        const float d = PointTriangleDistanceSq(p, Vertex(vertices, stride, indices[3 * tri]),
                                                Vertex(vertices, stride, indices[3 * tri + 1]),
                                                Vertex(vertices, stride, indices[3 * tri + 2]), &s, &t);
        // A NaN distance fails this comparison, so such a triangle is never chosen.
        if (d < best)
        {
            best = d;
            bestS = s;
            bestT = t;
            found = tri;
        }
    }
    if (distance)
        *distance = std::sqrt(best);
    if (triangle)
        *triangle = found;
    // Without a triangle, st and point keep whatever the caller had in them, so the returned index
    // has to be checked before they are read.
    if (found >= 0)
    {
        if (st)
        {
            st[0] = bestS;
            st[1] = bestT;
        }
        if (point)
        {
            const float* a = Vertex(vertices, stride, indices[3 * found]);
            const float* b = Vertex(vertices, stride, indices[3 * found + 1]);
            const float* c = Vertex(vertices, stride, indices[3 * found + 2]);
            const float w = 1.0f - bestS - bestT;
            for (int i = 0; i < 3; ++i)
                point[i] = a[i] * w + b[i] * bestS + c[i] * bestT;
        }
    }
    return found;
}

} // namespace Skinner
