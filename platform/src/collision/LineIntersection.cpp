/*
 * Intersects a segment with the front of a triangle, keeping u, v and t scaled by the determinant
 * until the hit is certain.
 */
#include "platform/src/collision/LineIntersection.h"

namespace tz::collision {

int RayTriangle(LineIntersection* result, const Vec4& s, const Vec4& d, const Vec4& a, const Vec4& b, const Vec4& c)
{
    const Vec4 e1 = b - a, e2 = c - a;
    const Vec4 p = Cross(d, e2);
    const float det = Dot3(p, e1);
    if (!(det > 1e-8f))
        return 0;
    // The tolerance scales with det as U, V and T do, so an accepted t may lie about 1e-5 outside
    // 0..1.
    const float eps = det * 1e-5f;
    const Vec4 w = s - a;
    const Vec4 q = Cross(w, e1);
    const float U = Dot3(w, p);
    const float V = Dot3(d, q);
    const float T = Dot3(q, e2);
    if (U < -eps || U > det + eps || V < -eps || U + V > det + eps)
        return 0;
    result->t = T;
    if (T < -eps || T > det + eps)
        return 0;
    const float r = RecipEstimate(det);
    const float t = T * r;
    result->t = t;
    result->position = s + d * t;
    result->params = V4(U * r, V * r, 0.0f, U * r);
    return 1;
}

} // namespace tz::collision
