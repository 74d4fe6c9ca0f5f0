#include "editor/tools/spine/SpineOutline.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr float kTwoPi = 6.28318530718f;
constexpr float kEpsilon = 1.0f / 65536.0f;

} // namespace

float OutlineDistance(const OutlinePoint& a, const OutlinePoint& b)
{
    return std::hypot(a.y - b.y, a.z - b.z);
}

int32_t IntersectCircles(const cOutlineCircle& a, const cOutlineCircle& b, OutlinePoint out[2])
{
    const float dy = b.mCentre.y - a.mCentre.y, dz = b.mCentre.z - a.mCentre.z;
    const float d = std::hypot(dy, dz);
    if (!(d > 0.0f) || d > a.mRadius + b.mRadius || d < std::fabs(a.mRadius - b.mRadius))
        return 0;
    const float along = (d * d + a.mRadius * a.mRadius - b.mRadius * b.mRadius) / (2.0f * d);
    const float h2 = a.mRadius * a.mRadius - along * along;
    const float h = h2 > 0.0f ? std::sqrt(h2) : 0.0f;
    const float my = a.mCentre.y + along * dy / d, mz = a.mCentre.z + along * dz / d;
    out[0] = {my - h * dz / d, mz + h * dy / d};
    out[1] = {my + h * dz / d, mz - h * dy / d};
    return h > 0.0f ? 2 : 1;
}

int32_t IntersectLineCircle(const OutlinePoint& p, const OutlinePoint& d, const cOutlineCircle& c, float t[2])
{
    const float fy = p.y - c.mCentre.y, fz = p.z - c.mCentre.z;
    const float a = d.y * d.y + d.z * d.z;
    if (!(a > 0.0f))
        return 0;
    const float b = 2.0f * (fy * d.y + fz * d.z);
    const float cc = fy * fy + fz * fz - c.mRadius * c.mRadius;
    const float disc = b * b - 4.0f * a * cc;
    if (disc < 0.0f)
        return 0;
    const float root = std::sqrt(disc);
    t[0] = (-b - root) / (2.0f * a);
    t[1] = (-b + root) / (2.0f * a);
    return root > 0.0f ? 2 : 1;
}

float CrossRatio(const OutlinePoint& top, const OutlinePoint& bottom, const OutlinePoint& onSegment)
{
    const float length = OutlineDistance(top, bottom);
    if (!(length > 0.0f))
        return 0.0f;
    return OutlineDistance(top, onSegment) / length;
}

bool IsRightOfLine(const OutlinePoint& a, const OutlinePoint& b, const OutlinePoint& p)
{
    return (b.y - a.y) * (p.z - a.z) - (b.z - a.z) * (p.y - a.y) < 0.0f;
}

const OutlineContact* NextContact(const cOutlineCircle& circle, const OutlinePoint& from, int32_t direction,
                                  float& angle)
{
    const float start = std::atan2(from.z - circle.mCentre.z, from.y - circle.mCentre.y);
    const OutlineContact* best = nullptr;
    float bestAngle = kTwoPi * 2.0f;
    for (const OutlineContact& contact : circle.mContacts)
    {
        if (OutlineDistance(contact.mPoint, from) < kEpsilon)
            continue;
        const float at = std::atan2(contact.mPoint.z - circle.mCentre.z, contact.mPoint.y - circle.mCentre.y);
        float turn = direction == 1 ? start - at : at - start;
        turn = std::fmod(turn, kTwoPi);
        if (turn < 0.0f)
            turn += kTwoPi;
        if (turn < bestAngle)
        {
            bestAngle = turn;
            best = &contact;
        }
    }
    angle = best ? bestAngle : 0.0f;
    return best;
}

void cOutlinePath::AddArc(const OutlinePoint& centre, float radius, float startAngle, float sweep)
{
    Segment s;
    s.mbArc = true;
    s.mCentre = centre;
    s.mRadius = radius;
    s.mStart = startAngle;
    s.mSweep = sweep;
    s.mLength = std::fabs(sweep) * radius;
    mLength += s.mLength;
    mSegments.push_back(s);
}

void cOutlinePath::AddLine(const OutlinePoint& a, const OutlinePoint& b)
{
    Segment s;
    s.mA = a;
    s.mB = b;
    s.mLength = OutlineDistance(a, b);
    mLength += s.mLength;
    mSegments.push_back(s);
}

OutlinePoint cOutlinePath::PointAt(float t) const
{
    if (mSegments.empty())
        return {};
    float left = std::clamp(std::isfinite(t) ? t : 0.0f, 0.0f, 1.0f) * mLength;
    for (size_t i = 0; i < mSegments.size(); ++i)
    {
        const Segment& s = mSegments[i];
        if (left > s.mLength && i + 1 < mSegments.size())
        {
            left -= s.mLength;
            continue;
        }
        const float f = s.mLength > 0.0f ? std::clamp(left / s.mLength, 0.0f, 1.0f) : 1.0f;
        if (s.mbArc)
        {
            const float a = s.mStart + s.mSweep * f;
            return {s.mCentre.y + s.mRadius * std::cos(a), s.mCentre.z + s.mRadius * std::sin(a)};
        }
        return {s.mA.y + (s.mB.y - s.mA.y) * f, s.mA.z + (s.mB.z - s.mA.z) * f};
    }
    return {};
}
