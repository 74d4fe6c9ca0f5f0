#include "bake/probe/PartProbe.h"

#include <algorithm>
#include <cmath>

namespace {

float Dot(const float* a, const float* b)
{
    return a[0] * b[0] + a[1] * b[1] + a[2] * b[2];
}

double Dot(const double* a, const double* b)
{
    return a[0] * b[0] + a[1] * b[1] + a[2] * b[2];
}

// Slack for the rounding of the sphere test in single precision: its discriminant may accept a
// sphere whose centre lies up to about 20 float epsilons of |o|^2 + r^2 beyond the radius
// (squared), and the centres and radii of a sweep are off by a few epsilons of its size.
constexpr double kSlack = 1e-4;

// Sweeps of up to this many spheres are tested whole (the narrowing costs about as much).
constexpr int32_t kShortSweep = 16;

// The sphere test's products (about |direction|^2 times the squared size of the scene) stay
// well inside the normal range of floats when |direction|^2 and that product lie within these
// bounds. Outside them the test rounds to subnormals or overflows and may accept spheres far
// from the line, so every step is kept.
constexpr double kLowestScale = 1e-30;
constexpr double kHighestScale = 1e30;

// The steps i of a sweep (centres a + d i / n, radii at most radius) whose spheres can reach
// the line of the ray: those whose centre lies within the radius of the line, found from the
// squared distance to the line, a quadratic in i / n, with the slack above. The full range when
// the numbers do not allow that; first > last when no sphere can.
void ReachableSteps(const float origin[3], const float direction[3], const float a[3], const float d[3],
                    double radius, int32_t n, int32_t& first, int32_t& last)
{
    first = 1;
    last = n;
    const double u[3] = {direction[0], direction[1], direction[2]};
    const double o[3] = {double(a[0]) - origin[0], double(a[1]) - origin[1], double(a[2]) - origin[2]};
    const double span[3] = {d[0], d[1], d[2]};
    const double uu = Dot(u, u);
    const double alongO = Dot(o, u) / uu, alongD = Dot(span, u) / uu;
    const double oPerp[3] = {o[0] - u[0] * alongO, o[1] - u[1] * alongO, o[2] - u[2] * alongO};
    const double dPerp[3] = {span[0] - u[0] * alongD, span[1] - u[1] * alongD, span[2] - u[2] * alongD};
    const double size = std::sqrt(Dot(o, o)) + std::sqrt(Dot(span, span)) + std::fabs(origin[0]) +
                        std::fabs(origin[1]) + std::fabs(origin[2]) + radius;
    const double scale = uu * size * size;
    if (!(uu >= kLowestScale && uu <= kHighestScale && scale >= kLowestScale && scale <= kHighestScale))
        return;
    const double reach = radius + kSlack * size;
    const double qa = Dot(dPerp, dPerp), qb = 2.0 * Dot(oPerp, dPerp);
    const double qc = Dot(oPerp, oPerp) - reach * reach - kSlack * size * size;
    if (!(qa > 0.0) || !std::isfinite(qa) || !std::isfinite(qb) || !std::isfinite(qc))
        return;
    const double discriminant = qb * qb - 4.0 * qa * qc;
    if (!std::isfinite(discriminant))
        return;
    if (discriminant < 0.0)
    {
        last = 0; // the whole sweep stays farther from the line
        return;
    }
    const double root = std::sqrt(discriminant);
    const double low = (-qb - root) / (2.0 * qa) * n, high = (-qb + root) / (2.0 * qa) * n;
    if (!std::isfinite(low) || !std::isfinite(high))
        return;
    if (low > double(n) + 1.0 || high < 0.0)
    {
        last = 0;
        return;
    }
    first = std::max<int32_t>(1, int32_t(std::max(std::floor(low), 0.0)) - 1);
    last = std::min<int32_t>(n, int32_t(std::min(std::ceil(high), double(n))) + 1);
}

} // namespace

cPartProbe::cPartProbe(const float origin[3], const float direction[3])
{
    for (int i = 0; i < 3; ++i)
    {
        mOrigin[i] = origin[i];
        mDirection[i] = direction[i];
    }
    const float squared = Dot(mDirection, mDirection);
    mCanHit = squared > 0.0f && std::isfinite(squared);
}

bool cPartProbe::RaySphere(const float center[3], float radius, float& t) const
{
    if (!mCanHit)
        return false;
    const float o[3] = {mOrigin[0] - center[0], mOrigin[1] - center[1], mOrigin[2] - center[2]};
    const float b = Dot(mDirection, o);
    const float a = Dot(mDirection, mDirection);
    const float d = b * b - (Dot(o, o) - radius * radius) * a;
    if (!(d >= 0.0f))
        return false;
    const float root = std::sqrt(d);
    if (root - b < 0.0f)
        return false;
    const float nearSide = -root - b;
    t = nearSide <= 0.0f ? 0.0f : nearSide / a;
    return true;
}

void cPartProbe::RecordHit(const float point[3])
{
    const float d[3] = {point[0] - mOrigin[0], point[1] - mOrigin[1], point[2] - mOrigin[2]};
    const float distance = std::sqrt(Dot(d, d));
    if (mHasHit && !(distance < mHitDistance))
        return;
    mHasHit = true;
    mHitDistance = distance;
    for (int i = 0; i < 3; ++i)
        mHit[i] = point[i];
}

void cPartProbe::ProbeSphere(const float center[3], float radius)
{
    float t = 0.0f;
    if (!RaySphere(center, radius, t))
        return;
    const float point[3] = {mOrigin[0] + mDirection[0] * t, mOrigin[1] + mDirection[1] * t,
                            mOrigin[2] + mDirection[2] * t};
    RecordHit(point);
}

int32_t cPartProbe::ProbeSweep(const float a[3], float radiusA, const float b[3], float radiusB)
{
    const float d[3] = {b[0] - a[0], b[1] - a[1], b[2] - a[2]};
    const float steps = 10.0f * std::sqrt(Dot(d, d));
    const int32_t n = std::isfinite(steps) && steps < 1e6f ? int32_t(steps) : 0;
    if (!mCanHit)
        return n;
    // Only the spheres that can reach the ray are tested, in the same order: a long sweep (a
    // column up to the ceiling) has thousands, of which a ray across it meets a handful.
    int32_t first = 1, last = n;
    if (n > kShortSweep)
        ReachableSteps(mOrigin, mDirection, a, d, std::max(std::fabs(radiusA), std::fabs(radiusB)), n, first, last);
    for (int32_t i = first; i <= last; ++i)
    {
        const float f = float(i) / float(n);
        const float center[3] = {a[0] + d[0] * f, a[1] + d[1] * f, a[2] + d[2] * f};
        ProbeSphere(center, radiusA + (radiusB - radiusA) * f);
    }
    return n;
}

void cPartProbe::ProbePlane(const float point[3], const float normal[3], bool oneSided)
{
    if (!mCanHit)
        return;
    const float dn = Dot(mDirection, normal);
    if ((oneSided && std::fabs(dn) <= 0.45f) || dn == 0.0f)
        return;
    const float o[3] = {mOrigin[0] - point[0], mOrigin[1] - point[1], mOrigin[2] - point[2]};
    const float t = -Dot(o, normal) / dn;
    if (!(t >= 0.0f))
        return;
    const float hit[3] = {mOrigin[0] + mDirection[0] * t, mOrigin[1] + mDirection[1] * t,
                          mOrigin[2] + mDirection[2] * t};
    RecordHit(hit);
}
