// The outline operations of the spine chain: circles of the vertebrae, the wraps of the top and
// bottom outlines, the parameters of the limbs along them and their re-placing.

#include "editor/tools/spine/SpinePhysics.h"

#include "editor/model/EditorModel.h"
#include "editor/parts/EditorRigblock.h"
#include "editor/tools/spine/SpineMaths.h"
#include "editor/tools/spine/SpineOutline.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr float kEpsilon = 1.0f / 65536.0f;
constexpr float kPi = 3.14159265358979f;

// A zero vector gives (0, 0) instead of a division by zero, so callers get no direction rather
// than NaN.
OutlinePoint Unit(float y, float z)
{
    const float l = std::hypot(y, z);
    return l > 0.0f ? OutlinePoint{y / l, z / l} : OutlinePoint{0, 0};
}

// The point of the segment a-b nearest p.
OutlinePoint Nearest(const OutlinePoint& a, const OutlinePoint& b, const OutlinePoint& p)
{
    const float dy = b.y - a.y, dz = b.z - a.z;
    const float l2 = dy * dy + dz * dz;
    // Coincident ends have no direction to project on. The negated test also sends a NaN length
    // here.
    if (!(l2 > 0.0f))
        return a;
    const float t = std::clamp(((p.y - a.y) * dy + (p.z - a.z) * dz) / l2, 0.0f, 1.0f);
    return {a.y + t * dy, a.z + t * dz};
}

// The slack moves the rim of the tested circles. A negative one ignores points that merely touch a
// rim; a positive one counts them as inside.
bool InsideOther(const std::vector<cOutlineCircle>& circles, const OutlinePoint& p, const cOutlineCircle* own,
                 float slack)
{
    for (const cOutlineCircle& c : circles)
        if (&c != own && OutlineDistance(p, c.mCentre) < c.mRadius + slack)
            return true;
    return false;
}

// The first circle that the line from s's centre along d meets on its far side, in scan order.
bool FirstTangentHit(std::vector<cOutlineCircle>& circles, const cOutlineCircle& s, const OutlinePoint& d,
                     bool fromLast, OutlinePoint& point, cOutlineCircle*& circle)
{
    const int32_t n = int32_t(circles.size());
    for (int32_t k = 0; k < n; ++k)
    {
        cOutlineCircle& c = circles[size_t(fromLast ? n - 1 - k : k)];
        float t[2];
        if (IntersectLineCircle(s.mCentre, d, c, t) != 2)
            continue;
        OutlinePoint hit = {s.mCentre.y + t[0] * d.y, s.mCentre.z + t[0] * d.z};
        // A hit on the near side has a negative dot product with d, so the other root is taken.
        // For a unit circle at (0, 0) and d = (1, 0), the hit (-1, 0) gives -1 and is replaced by
        // (1, 0).
        if ((hit.y - c.mCentre.y) * d.y + (hit.z - c.mCentre.z) * d.z <= 0.0f)
            hit = {s.mCentre.y + t[1] * d.y, s.mCentre.z + t[1] * d.z};
        // A hit buried in another circle is not on the outer rim of the chain. The negative slack
        // keeps a hit that lies on two rims at once.
        if (InsideOther(circles, hit, &c, -kEpsilon))
            continue;
        point = hit;
        circle = &c;
        return true;
    }
    return false;
}

float AngleOf(const cOutlineCircle& c, const OutlinePoint& p)
{
    return std::atan2(p.z - c.mCentre.z, p.y - c.mCentre.y);
}

// Walks the rim of the circle union from startPoint, appending arcs and tangent lines until it
// reaches the kEnd contact. Direction 1 turns by negative angles and direction 0 by positive ones,
// so two calls from the same start cover both sides. On false the path may be partly filled and
// has to be thrown away.
bool Wrap(cOutlinePath& path, std::vector<cOutlineCircle>& circles, cOutlineCircle* start,
          const OutlinePoint& startPoint, int32_t direction)
{
    cOutlineCircle* current = start;
    OutlinePoint point = startPoint;
    // Bounds a walk that circles without meeting the end contact: five circles give up once the
    // path has more than 20 segments.
    const size_t limit = circles.size() * 4;
    const float sign = direction == 1 ? -1.0f : 1.0f;
    while (path.GetSegmentCount() <= limit)
    {
        float angle = 0;
        const OutlineContact* contact = NextContact(*current, point, direction, angle);
        if (!contact)
            return false;
        if (contact->mKind == OutlineContact::kEnd || contact->mKind == OutlineContact::kCircle)
        {
            path.AddArc(current->mCentre, current->mRadius, AngleOf(*current, point), sign * angle);
            if (contact->mKind == OutlineContact::kEnd)
                return true;
            point = contact->mPoint;
            current = contact->mpOther;
            continue;
        }
        // A link toward a neighbour: a tangent to the first circle far enough along it.
        const float r = current->mRadius;
        // The link only tells which way along the chain to go. The scan then takes the first
        // circle in that direction whose centre is not inside the current one.
        const int32_t step = contact->mpOther->mIndex > current->mIndex ? 1 : -1;
        cOutlineCircle* target = nullptr;
        float l = 0;
        for (int32_t i = contact->mpOther->mIndex; i >= 0 && i < int32_t(circles.size()); i += step)
        {
            const float d = OutlineDistance(circles[size_t(i)].mCentre, current->mCentre);
            if (d >= r)
            {
                target = &circles[size_t(i)];
                l = d;
                break;
            }
        }
        if (!target || !(l > 0.0f))
            return false;
        const float rj = target->mRadius;
        // Angle between the line of centres and the radius to the outer tangent, whose cosine is
        // (r - rj) / l. With l = 2, radii 2 and 1 give 60 degrees; radii 1 and 2 give 120 after
        // the correction below. Equal radii give 90.
        float alpha = std::acos(std::clamp(std::fabs(r - rj) / l, 0.0f, 1.0f));
        if (r < rj)
            alpha = kPi - alpha;
        // The mirrored angle selects the tangent on the other side of the chain.
        if (direction == 0)
            alpha = -alpha;
        const OutlinePoint u = Unit(target->mCentre.y - current->mCentre.y, target->mCentre.z - current->mCentre.z);
        // This is u turned by alpha. An outer tangent meets both circles at parallel radii, so the
        // same n serves for its start and its end.
        const OutlinePoint n = {u.y * std::cos(alpha) - u.z * std::sin(alpha), u.y * std::sin(alpha) + u.z * std::cos(alpha)};
        const OutlinePoint tangentStart = {current->mCentre.y + r * n.y, current->mCentre.z + r * n.z};
        OutlinePoint tangentEnd = {target->mCentre.y + rj * n.y, target->mCentre.z + rj * n.z};
        OutlinePoint from = point;
        // An arc is needed only while the tangent point still lies ahead in the direction of
        // travel. If the walk is already past it, the line starts at the current point.
        if (IsRightOfLine(current->mCentre, point, tangentStart) == (direction == 1))
        {
            const OutlinePoint a = Unit(point.y - current->mCentre.y, point.z - current->mCentre.z);
            // Rounding can push the dot product of two unit vectors just past 1, where acos would
            // return NaN.
            const float turn = std::acos(std::clamp(a.y * n.y + a.z * n.z, -1.0f, 1.0f));
            path.AddArc(current->mCentre, r, AngleOf(*current, point), sign * turn);
            from = tangentStart;
        }
        // The nearest crossing with another circle ends the segment there.
        const OutlinePoint d = {tangentEnd.y - from.y, tangentEnd.z - from.z};
        cOutlineCircle* next = target;
        float bestT = 1.0f;
        for (cOutlineCircle& c : circles)
        {
            // The line already ends on the target's rim and leaves from the current circle, so
            // neither may cut it short.
            if (&c == current || &c == target)
                continue;
            float t[2];
            const int32_t hits = IntersectLineCircle(from, d, c, t);
            // t runs from 0 at the start to 1 at the tangent end, so with bestT starting at 1 only
            // crossings in between count. The length test drops a crossing at the start itself,
            // which would yield a segment of no length.
            for (int32_t h = 0; h < hits; ++h)
                if (t[h] > 0.0f && t[h] < bestT && t[h] * std::hypot(d.y, d.z) > kEpsilon)
                {
                    bestT = t[h];
                    next = &c;
                }
        }
        if (next != target)
            tangentEnd = {from.y + bestT * d.y, from.z + bestT * d.z};
        path.AddLine(from, tangentEnd);
        point = tangentEnd;
        current = next;
    }
    return false;
}

} // namespace

// The offset is measured along the part's own axes, which are the rows of its orientation; the sum
// turns it into world space and adds the position.
void cSpinePhysics::GetVertebraCentre(const cEditorRigblock* part, float out[3]) const
{
    float offset[3];
    GetCentreOffset(part->mScale, offset);
    const Matrix3& m = part->mOrientation;
    for (int i = 0; i < 3; ++i)
        out[i] = part->mPosition[i] + offset[0] * m.Row(0)[i] + offset[1] * m.Row(1)[i] + offset[2] * m.Row(2)[i];
}

// Walks the chain from the head and gathers the direct children of each vertebra that are not body
// parts. Deeper limb parts are not listed. The guard ends the walk after 1000 vertebrae, even if
// the links form a loop.
std::vector<cEditorRigblock*> cSpinePhysics::GetLimbParts() const
{
    std::vector<cEditorRigblock*> out;
    int32_t guard = 0;
    for (cEditorRigblock* p = mpHead; p && guard < 1000; p = cEditorRigblock::FindFlaggedChild(p), ++guard)
        for (cEditorRigblock* child : p->GetChildren())
            if (!child->HasFlag(cEditorRigblock::kFlagBody))
                out.push_back(child);
    return out;
}

// Projects the vertebrae to circles in the y-z plane, records where they cross or link, and wraps
// both sides from the head end to the tail end. On success the vertebrae get their parameters too;
// limbs get theirs from ComputeLimbParameters.
bool cSpinePhysics::BuildOutline()
{
    std::vector<cEditorRigblock*> chain;
    for (cEditorRigblock* p = mpHead; p && chain.size() < 1000; p = cEditorRigblock::FindFlaggedChild(p))
        chain.push_back(p);
    if (chain.empty())
        return false;
    // The contacts keep pointers into this vector, so it takes its full size here and must not
    // grow or be reordered while they are in use.
    std::vector<cOutlineCircle> circles(chain.size());
    for (size_t i = 0; i < chain.size(); ++i)
    {
        float centre[3];
        GetVertebraCentre(chain[i], centre);
        circles[i].mIndex = int32_t(i);
        circles[i].mCentre = {centre[1], centre[2]};
        circles[i].mRadius = GetPartRadius(chain[i]->mScale);
    }
    for (size_t i = 0; i < circles.size(); ++i)
    {
        for (size_t j = i + 1; j < circles.size(); ++j)
        {
            // Each pair is visited once, so the crossing is stored in both circles, each time with
            // the owner first. Wrap can then change over from either side.
            OutlinePoint p[2];
            const int32_t n = IntersectCircles(circles[i], circles[j], p);
            for (int32_t k = 0; k < n; ++k)
            {
                circles[i].mContacts.push_back({&circles[i], &circles[j], p[k], OutlineContact::kCircle});
                circles[j].mContacts.push_back({&circles[j], &circles[i], p[k], OutlineContact::kCircle});
            }
        }
        // Where the links to the neighbours leave the circle.
        for (const int32_t other : {int32_t(i) - 1, int32_t(i) + 1})
        {
            if (other < 0 || other >= int32_t(circles.size()))
                continue;
            const cOutlineCircle& o = circles[size_t(other)];
            const float l = OutlineDistance(o.mCentre, circles[i].mCentre);
            // A neighbour whose centre lies within this circle gets no link, since the line to it
            // would not leave the rim before reaching that centre.
            if (!(l > circles[i].mRadius))
                continue;
            const OutlinePoint u = Unit(o.mCentre.y - circles[i].mCentre.y, o.mCentre.z - circles[i].mCentre.z);
            // For a unit circle at (0, 0) and a neighbour at (3, 4), u is (0.6, 0.8) and so is the
            // contact.
            const OutlinePoint at = {circles[i].mCentre.y + circles[i].mRadius * u.y,
                                     circles[i].mCentre.z + circles[i].mRadius * u.z};
            circles[i].mContacts.push_back({&circles[i], &circles[size_t(other)], at, OutlineContact::kLink});
        }
    }
    const Matrix3& tailM = chain.back()->mOrientation;
    const Matrix3& headM = chain.front()->mOrientation;
    // The second axis of an end vertebra points along the chain toward the tail, so the tail looks
    // along it and the head against it.
    const OutlinePoint tailDirection = Unit(tailM.Row(1)[1], tailM.Row(1)[2]);
    const OutlinePoint headDirection = Unit(-headM.Row(1)[1], -headM.Row(1)[2]);
    OutlinePoint endPoint, startPoint;
    cOutlineCircle* endCircle = nullptr;
    cOutlineCircle* startCircle = nullptr;
    // Dropped before the steps that can fail. Both outlines are set together or both stay null,
    // which is what the other methods test for.
    mpTopOutline.reset();
    mpBottomOutline.reset();
    if (!FirstTangentHit(circles, circles.back(), tailDirection, true, endPoint, endCircle) ||
        !FirstTangentHit(circles, circles.front(), headDirection, false, startPoint, startCircle))
        return false;
    // Stricter than the test in FirstTangentHit: here a start or end that even touches another
    // circle's rim is refused.
    if (InsideOther(circles, startPoint, startCircle, kEpsilon) || InsideOther(circles, endPoint, endCircle, kEpsilon))
        return false;
    // Must be in place before wrapping, since reaching this contact is the only way Wrap succeeds.
    endCircle->mContacts.push_back({endCircle, nullptr, endPoint, OutlineContact::kEnd});
    auto top = std::make_unique<cOutlinePath>();
    auto bottom = std::make_unique<cOutlinePath>();
    if (!Wrap(*top, circles, startCircle, startPoint, 1) || !Wrap(*bottom, circles, startCircle, startPoint, 0))
        return false;
    mpTopOutline = std::move(top);
    mpBottomOutline = std::move(bottom);
    // Comes after the two moves because ParameterOfPart reads the member outlines.
    for (cEditorRigblock* p : chain)
        ParameterOfPart(p, p->mSpineParameter, p->mCrossRatio);
    return true;
}

// Finds the parameter whose cross segment between the two outlines passes through the part, by a
// coarse scan followed by bisection, and how far along that segment the part lies. Without
// outlines both outputs keep their old values.
void cSpinePhysics::ParameterOfPart(const cEditorRigblock* part, float& t, float& ratio) const
{
    if (!mpTopOutline || !mpBottomOutline || !part)
        return;
    float position[3];
    // A vertebra is measured at its circle's centre, which can differ from its position; a limb is
    // measured at its position.
    if (part->HasFlag(cEditorRigblock::kFlagBody))
        GetVertebraCentre(part, position);
    else
        for (int i = 0; i < 3; ++i)
            position[i] = part->mPosition[i];
    const OutlinePoint p = {position[1], position[2]};
    float best = 0.05f, bestDistance = 1000000.0f;
    for (int k = 1; k <= 19; ++k)
    {
        const float at = 0.05f * float(k);
        const OutlinePoint a = mpTopOutline->PointAt(at), b = mpBottomOutline->PointAt(at);
        const float d = OutlineDistance(Nearest(a, b, p), p);
        if (d < bestDistance)
        {
            bestDistance = d;
            best = at;
        }
    }
    // The window reaches three samples to each side of the best one: 0.5 gives 0.35 to 0.65, while
    // 0.05 is cut to 0 to 0.2. The width of 0.3 falls below the 0.00001 limit after 15 halvings.
    float low = std::max(best - 0.15f, 0.0f), high = std::min(best + 0.15f, 1.0f);
    OutlinePoint top = {}, bottom = {}, nearest = {};
    for (int round = 0; round < 64; ++round)
    {
        const float mid = (low + high) * 0.5f;
        top = mpTopOutline->PointAt(mid);
        bottom = mpBottomOutline->PointAt(mid);
        nearest = Nearest(bottom, top, p);
        // Leaves low and high untouched, so the final midpoint is exactly the parameter tested
        // here.
        if (OutlineDistance(nearest, p) <= 0.001f)
            break;
        // The side of the bottom-to-top line on which the point lies tells which half to keep; the
        // right side means a larger parameter.
        if (IsRightOfLine(bottom, top, p))
            low = mid;
        else
            high = mid;
        if (high - low < 0.00001f)
            break;
    }
    t = (low + high) * 0.5f;
    // A cross segment whose two ends meet has no length to measure along: ratio 0.
    ratio = CrossRatio(top, bottom, nearest);
}

void cSpinePhysics::ComputeLimbParameters()
{
    if (!mpTopOutline || !mpBottomOutline)
        return;
    for (cEditorRigblock* part : GetLimbParts())
        ParameterOfPart(part, part->mSpineParameter, part->mCrossRatio);
}

// Reverses ParameterOfPart: t and ratio give y and z on the cross segment, and a circular cross
// section gives the distance from the middle plane. The part's stored parameters are not changed.
void cSpinePhysics::PlaceLimbAtParameter(cEditorRigblock* part, float t, float ratio, ISpineSkinSet*)
{
    if (!mpTopOutline || !mpBottomOutline || !part || !mpHead || !mpTail)
        return;
    const OutlinePoint a = mpTopOutline->PointAt(t), b = mpBottomOutline->PointAt(t);
    const OutlinePoint target = {a.y + (b.y - a.y) * ratio, a.z + (b.z - a.z) * ratio};
    // Distance from the middle of the cross segment. With a length of 4 and a ratio of 0.75, e is
    // 1, h is 2 and x becomes sqrt(4 - 1), about 1.73.
    const float e = std::fabs(ratio - 0.5f) * OutlineDistance(a, b);
    float reference[3];
    float h = 0;
    // Before the head's parameter or past the tail's, the radius of that end vertebra is used,
    // since the cross segment shrinks toward the tip of the outline.
    const cEditorRigblock* end = t < mpHead->mSpineParameter ? mpHead : t > mpTail->mSpineParameter ? mpTail : nullptr;
    if (end)
    {
        GetVertebraCentre(end, reference);
        h = GetPartRadius(end->mScale);
    }
    else
    {
        reference[0] = 0;
        reference[1] = (a.y + b.y) * 0.5f;
        reference[2] = (a.z + b.z) * 0.5f;
        h = OutlineDistance(a, b) * 0.5f;
    }
    // At or beyond the rim the part goes onto the middle plane, which keeps the root from going
    // negative.
    const float x = e < h - kEpsilon ? std::sqrt(h * h - e * e) : 0.0f;
    // Taken from the present x, so a part stays on its own side of the body.
    const float side = float(cEditorRigblock::SideOf(part->mPosition[0]));
    const float offset[3] = {side * x - reference[0], target.y - reference[1], target.z - reference[2]};
    const float position[3] = {reference[0] + offset[0], reference[1] + offset[1], reference[2] + offset[2]};
    part->SetPosition(position);
}

// Picks the smallest stored parameter among limbs with the flag somewhere in their subtree. The
// strict comparison keeps the first one found on a tie.
cEditorRigblock* cSpinePhysics::FirstLimbPart() const
{
    if (!mpTopOutline || !mpBottomOutline)
        return nullptr;
    cEditorRigblock* best = nullptr;
    for (cEditorRigblock* part : GetLimbParts())
        if (cEditorRigblock::FindFlag45InSubtree(part) && (!best || part->mSpineParameter < best->mSpineParameter))
            best = part;
    return best;
}

cEditorRigblock* cSpinePhysics::LastLimbPart() const
{
    if (!mpTopOutline || !mpBottomOutline)
        return nullptr;
    cEditorRigblock* best = nullptr;
    for (cEditorRigblock* part : GetLimbParts())
        if (cEditorRigblock::FindFlag45InSubtree(part) && (!best || part->mSpineParameter > best->mSpineParameter))
            best = part;
    return best;
}

void cSpinePhysics::RemapLimbParameters(const std::vector<float>& oldBreaks, const std::vector<float>& newBreaks)
{
    if (!mpTopOutline || !mpBottomOutline || oldBreaks.size() < 2 || oldBreaks.size() != newBreaks.size())
        return;
    for (cEditorRigblock* part : GetLimbParts())
    {
        const float t = part->mSpineParameter;
        if (!(t >= oldBreaks.front() && t < oldBreaks.back()))
            continue;
        for (size_t j = 0; j + 1 < oldBreaks.size(); ++j)
        {
            // A parameter that sits on a shared break belongs to the earlier interval.
            if (!(t <= oldBreaks[j + 1]))
                continue;
            const float span = oldBreaks[j + 1] - oldBreaks[j];
            // A zero-length interval has nothing to stretch: the parameter takes its new end.
            part->mSpineParameter = span > 0.0f
                                        ? newBreaks[j] + (t - oldBreaks[j]) / span * (newBreaks[j + 1] - newBreaks[j])
                                        : newBreaks[j + 1];
            // Later intervals also pass the upper-end test and would overwrite the result.
            break;
        }
    }
}

// Moves the limbs whose stored parameter lies in the range, both ends included. Those parameters
// have to match the present outlines.
void cSpinePhysics::PlaceLimbs(float low, float high, ISpineSkinSet* skins)
{
    if (!mpTopOutline || !mpBottomOutline)
        return;
    for (cEditorRigblock* part : GetLimbParts())
        if (part->mSpineParameter >= low && part->mSpineParameter <= high)
            PlaceLimbAtParameter(part, part->mSpineParameter, part->mCrossRatio, skins);
}
