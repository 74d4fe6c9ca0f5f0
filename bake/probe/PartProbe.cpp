#include "bake/probe/PartProbe.h"

#include <cmath>

namespace {

float Dot(const float* a, const float* b)
{
    return a[0] * b[0] + a[1] * b[1] + a[2] * b[2];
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
    for (int32_t i = 1; i <= n; ++i)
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
