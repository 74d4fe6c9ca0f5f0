/*
 * Answers geometric questions about circles in the side plane and holds a path that can be sampled
 * by length. The crossing and side tests hand their points to the OV::Editor functions, with y and
 * z passed as x and y, and map the answers back. NextContact picks the next point to turn at on a
 * circle. cOutlinePath adds up segment lengths as they are appended, and PointAt walks the
 * segments in that same order.
 */
#include "editor/tools/spine/SpineOutline.h"

#include "ui/windows/editor/OutlineIntersections.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace {

constexpr float kTwoPi = 6.28318530718f;
constexpr float kEpsilon = 1.0f / 65536.0f;

} // namespace

float OutlineDistance(const OutlinePoint& a, const OutlinePoint& b)
{
    return std::hypot(a.y - b.y, a.z - b.z);
}

namespace {

OV::Editor::sOutlinePoint Plane(const OutlinePoint& p)
{
    return {p.y, p.z};
}

} // namespace

int32_t IntersectCircles(const cOutlineCircle& a, const cOutlineCircle& b, OutlinePoint out[2])
{
    OV::Editor::sOutlinePoint points[2];
    const int32_t count = OV::Editor::IntersectCircles(Plane(a.mCentre), a.mRadius, Plane(b.mCentre), b.mRadius, points);
    if (count == 0)
        return 0;
    // The crossing to the left of the way from a to b first; a single one fills both.
    const OV::Editor::sOutlinePoint& left = count == 2 ? points[1] : points[0];
    out[0] = {left.x, left.y};
    out[1] = {points[0].x, points[0].y};
    return count;
}

int32_t IntersectLineCircle(const OutlinePoint& p, const OutlinePoint& d, const cOutlineCircle& c, float t[2])
{
    const float a = d.y * d.y + d.z * d.z;
    OV::Editor::sOutlinePoint points[2];
    const int32_t count =
        OV::Editor::IntersectLineCircle(Plane(p), {p.y + d.y, p.z + d.z}, Plane(c.mCentre), c.mRadius, points);
    if (count == 0)
        return 0;
    for (int32_t i = 0; i < 2; ++i)
    {
        // A single crossing fills both entries, so t[0] and t[1] are set whenever the count is not
        // 0.
        const OV::Editor::sOutlinePoint& at = points[i < count ? i : 0];
        // Projects the crossing onto d and divides by the squared length of d, so t is 1 at p + d
        // however long d is.
        t[i] = ((at.x - p.y) * d.y + (at.y - p.z) * d.z) / a;
    }
    if (t[1] < t[0])
        std::swap(t[0], t[1]);
    return count;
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
    return OV::Editor::IsRightOfLine(Plane(p), Plane(a), Plane(b));
}

const OutlineContact* NextContact(const cOutlineCircle& circle, const OutlinePoint& from, int32_t direction,
                                  float& angle)
{
    const float start = std::atan2(from.z - circle.mCentre.z, from.y - circle.mCentre.y);
    const OutlineContact* best = nullptr;
    // 4 pi lies above any reduced turn, so the first usable contact is taken; the strict
    // comparison below then keeps the earlier of two equal ones.
    float bestAngle = kTwoPi * 2.0f;
    for (const OutlineContact& contact : circle.mContacts)
    {
        if (OutlineDistance(contact.mPoint, from) < kEpsilon)
            continue;
        const float at = std::atan2(contact.mPoint.z - circle.mCentre.z, contact.mPoint.y - circle.mCentre.y);
        float turn = direction == 1 ? start - at : at - start;
        // fmod keeps the sign, so a negative turn gets a full circle added: from 3.0 to -3.0 with
        // direction 0 is -6.0, hence about 0.283.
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
    // The sweep is signed and PointAt needs its sign for the direction of travel; the length must
    // not be negative.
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
    // A NaN or infinite t counts as 0, so infinity gives the start and not the end.
    float left = std::clamp(std::isfinite(t) ? t : 0.0f, 0.0f, 1.0f) * mLength;
    for (size_t i = 0; i < mSegments.size(); ++i)
    {
        const Segment& s = mSegments[i];
        // The last segment takes whatever is left, so rounding in the summed length cannot run off
        // the path. With segments 2 and 3 long and t = 0.6, left is 3, then 1 in the second, and f
        // is 1/3.
        if (left > s.mLength && i + 1 < mSegments.size())
        {
            left -= s.mLength;
            continue;
        }
        // A segment without length yields its end point instead of a division by zero.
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
