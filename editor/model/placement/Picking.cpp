/*
 * Answers placement questions for a dragged part: what a ray hits, which part or chain end it may
 * join, and where a nearby snap would put it. The ray searches measure how far the ray passes from
 * each candidate and keep the accepted one nearest the ray's start. The snap functions work from
 * the part's current position, mostly in its parent's frame, and return a score or distance, with
 * -1 for no snap. They write the result to out parameters and leave moving or attaching the part
 * to the caller. Picking alone changes the parts for a while, and it undoes that before returning.
 */
#include "editor/model/placement/Picking.h"

#include "editor/model/EditorModel.h"
#include "editor/model/placement/ModelPartOperations.h"
#include "editor/model/placement/OrientationFrames.h"
#include "editor/model/placement/PlacementGeometry.h"
#include "editor/parts/EditorRigblock.h"
#include "editor/parts/IPartSkins.h"

#include "graphics/core/maths/Vector.h"
#include "graphics/world/GeometryHelpers.h"
#include "graphics/world/IEditorModelWorld.h"
#include "sharing/ICreatureBodyLineTest.h"

#include <cfloat>
#include <cmath>

namespace {

// Multiplies the direction as given, so it is a distance only for a direction of unit length.
constexpr float kRayReach = 1000.0f;

float Length(const float v[3]) { return std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]); }

float Distance(const float a[3], const float b[3])
{
    const float d[3] = {a[0] - b[0], a[1] - b[1], a[2] - b[2]};
    return Length(d);
}

void Copy(float out[3], const float v[3])
{
    for (int i = 0; i < 3; ++i)
        out[i] = v[i];
}

// The ray parameter of the point nearest p along the unit n and that point; false behind the
// start or for a zero direction.
bool NearestOnRay(const float s[3], const float n[3], const float p[3], float& t, float x[3])
{
    // Unit turns a zero direction into a zero vector, which is caught here; otherwise t would be 0
    // and the start itself would pass as the nearest point.
    if (Vector3Dot(n, n) == 0)
        return false;
    const float d[3] = {p[0] - s[0], p[1] - s[1], p[2] - s[2]};
    // This is a distance only because n has unit length. From (0, 0, 10) along (0, 0, -1) with p
    // at (3, 0, 4), d is (3, 0, -6), t is 6 and the nearest point is (0, 0, 4), 3 away from p.
    t = Vector3Dot(d, n);
    if (t < 0)
        return false;
    for (int i = 0; i < 3; ++i)
        x[i] = s[i] + t * n[i];
    return true;
}

void Unit(float out[3], const float d[3])
{
    const float l = Length(d);
    // A zero vector stays zero instead of becoming NaN.
    for (int i = 0; i < 3; ++i)
        out[i] = l > 0 ? d[i] / l : 0;
}

// p relative to the origin along the rows of f.
void Local(float out[3], const float p[3], const float origin[3], const Matrix3& f)
{
    const float d[3] = {p[0] - origin[0], p[1] - origin[1], p[2] - origin[2]};
    for (int r = 0; r < 3; ++r)
        out[r] = Vector3Dot(d, f.Row(r));
}

// origin + l along the rows of f.
void Global(float out[3], const float l[3], const float origin[3], const Matrix3& f)
{
    for (int i = 0; i < 3; ++i)
        out[i] = origin[i] + l[0] * f.Row(0)[i] + l[1] * f.Row(1)[i] + l[2] * f.Row(2)[i];
}

bool HasChildWith(const cEditorRigblock* part, int bit)
{
    for (const cEditorRigblock* child : part->GetChildren())
        if (child && child->HasFlag(bit))
            return true;
    return false;
}

} // namespace

// Limits the world's ray query to the given parts by marking their instances with a collision
// group bit for the length of the query. The first entry supplies the world, so a null there ends
// the search even when later entries are valid. On a miss hitPoint and hitNormal keep their old
// values and hitIndex becomes -1; on an early return hitIndex is not written either.
cEditorRigblock* PickPartAlongRay(const tEditorVector<cEditorRigblock*>& parts, const float start[3],
                                  const float direction[3], float hitPoint[3], float hitNormal[3], int32_t* hitIndex,
                                  bool* mode2, const uint8_t* drawMode)
{
    if (parts.empty() || !parts[0])
        return nullptr;
    if (mode2)
        *mode2 = false;
    IEditorModelWorld* world = parts[0]->mpModelWorld;
    if (!world)
        return nullptr;
    const int32_t bit = world->GetTagBit(kPickCollisionGroup);
    // The range test keeps the shift below defined, as shifting a 64-bit value by a negative count
    // or by 64 and more is not.
    const bool haveBit = bit >= 0 && bit < 64;
    const uint64_t mask = haveBit ? uint64_t(1) << bit : 0;
    for (cEditorRigblock* part : parts)
    {
        if (!part)
            continue;
        if (haveBit && part->mpModelInstance)
            part->mpModelInstance->mLayerMask |= mask;
        // Parts are queried under the caller's draw mode, or under 4 when none is given. Each call
        // here is paired with RestoreDrawMode after the query, so no return may be added between
        // the two loops.
        part->SetDrawModeUnlessFlag47(drawMode ? *drawMode : 4, drawMode != nullptr);
    }
    EditorRayQuery query;
    query.mHitGroups = mask;
    query.mOptions = 0x1;
    const float end[3] = {start[0] + kRayReach * direction[0], start[1] + kRayReach * direction[1],
                          start[2] + kRayReach * direction[2]};
    EditorRayHit hit;
    cEditorRigblock* found = nullptr;
    if (world->RayQuery(start, end, query, hit))
    {
        if (hitPoint)
            Copy(hitPoint, hit.mPoint);
        if (hitNormal)
            Copy(hitNormal, hit.mNormal);
        if (hitIndex)
            *hitIndex = hit.mSecondIndex;
        // The owner may be some other kind of object or none at all; found is then null although
        // the hit point, normal and index have been written.
        found = CastToRigblock(dynamic_cast<ICastRefCount*>(hit.mpOwnerObject));
        // Has to be read before the loop below restores the draw modes, since it reports the mode
        // the part was hit in.
        if (found && mode2 && hit.mpInstance && hit.mpInstance->mDrawMode == 2)
            *mode2 = true;
    }
    else if (hitIndex)
        *hitIndex = -1;
    for (cEditorRigblock* part : parts)
    {
        if (!part)
            continue;
        if (haveBit && part->mpModelInstance)
            part->mpModelInstance->mLayerMask &= ~mask;
        part->RestoreDrawMode();
    }
    return found;
}

// A part that already has a parent is tested for staying where it is, and the result is the part
// itself, not its parent. A part without one looks for the related part whose centre the ray
// passes closely enough. In the first case out is written even when null is returned.
cEditorRigblock* FindSnapPartOnRay(cEditorRigblock* part, const cEditorRigblock* other, const float start[3],
                                   const float direction[3], float out[3])
{
    if (!part)
        return nullptr;
    float n[3];
    Unit(n, direction);
    float t = 0;
    float x[3];
    if (part->GetParent())
    {
        Copy(out, part->mPosition);
        // With another part given and both saved ids zero, the part is kept without testing the
        // ray.
        if (other && part->mSavedIds[0] == 0 && part->mSavedIds[1] == 0)
            return part;
        if (!NearestOnRay(start, n, part->mPosition, t, x))
            return nullptr;
        // The factor 1.1 widens the reach a little.
        return part->IsNearCentre2(Distance(x, part->mPosition), 1.1f) ? part : nullptr;
    }
    const cEditorModel* model = part->GetModel();
    if (!model)
        return nullptr;
    const bool mirrors = model->GetMirrorEdits() != 0;
    cEditorRigblock* best = nullptr;
    float bestScore = FLT_MAX;
    for (cEditorRigblock* r : model->GetRigblocks())
    {
        // The twin is left out while edits are mirrored, since it moves along with the part and
        // would be chasing it.
        if (!r || r == part || !r->IsShown() || !part->RelatesTo(r, 43) || (mirrors && r == part->GetTwin()))
            continue;
        if (!NearestOnRay(start, n, r->mPosition, t, x))
            continue;
        if (!part->IsNearCentre2(Distance(x, r->mPosition), r->mScale))
            continue;
        // x lies on the ray, so this is the depth along it: of several parts close to the ray, the
        // one nearest the start wins, not the one the ray passes closest to.
        const float score = Distance(x, start);
        if (score < bestScore)
        {
            bestScore = score;
            best = r;
        }
    }
    if (best)
        Copy(out, best->mPosition);
    return best;
}

// Applies its tests from relation to distance to orientation. The relation is asked of part
// towards other, while the distance may lie within the reach of either, so a large part can draw
// in a small one.
bool CanSnapTogether(const cEditorRigblock* part, const cEditorRigblock* other, float distance)
{
    if (!part || !other || !part->RelatesTo(other, 43))
        return false;
    // A hidden part counts as a partner only with flag 42.
    if (!other->IsShown() && !other->HasFlag(42))
        return false;
    if (!part->IsNearCentre2(distance, 1) && !other->IsNearCentre2(distance, 1))
        return false;
    // Within half the reach orientations do not matter (the half of the reach, so that the
    // orientation rule below still decides between half and the whole reach).
    if (part->IsNearCentre2(distance, 0.5f) || other->IsNearCentre2(distance, 0.5f))
        return true;
    int a[3];
    int b[3];
    Placement::GetAxisOrder(part, a);
    Placement::GetAxisOrder(other, b);
    // Compares the middle axis of each part's own axis order, so parts with different orders are
    // still compared by matching axes. For unit rows 0.5 means less than 60 degrees apart: 45
    // degrees gives 0.71 and passes, 70 degrees gives 0.34 and fails.
    return Vector3Dot(part->mOrientation.Row(a[1]), other->mOrientation.Row(b[1])) > 0.5f;
}

// Unlike the ray search, this leaves out the twin whether or not edits are mirrored.
cEditorRigblock* FindNearestSnapPart(const cEditorRigblock* part, const float point[3])
{
    const cEditorModel* model = part ? part->GetModel() : nullptr;
    if (!model)
        return nullptr;
    cEditorRigblock* best = nullptr;
    float bestDistance = FLT_MAX;
    for (cEditorRigblock* r : model->GetRigblocks())
    {
        if (!r || r == part || r == part->GetTwin())
            continue;
        const float d = Distance(r->mPosition, point);
        // The cheap distance comparison comes first, so the full test runs just for parts that
        // would beat the best so far. A nearer part that fails it does not block a farther one
        // that passes.
        if (d < bestDistance && CanSnapTogether(part, r, d))
        {
            bestDistance = d;
            best = r;
        }
    }
    return best;
}

// Finds the part whose end the chain member should hang on. A snapped part either keeps its parent
// or lets go; any other part searches the ends of the model's shown parts. Distances scale with
// the width of the model's bounds. When parentOnly returns the parent early, out is not written.
cEditorRigblock* FindAttachTargetAlongRay(cEditorRigblock* part, bool parentOnly,
                                          const tEditorVector<cEditorRigblock*>& excluded, const float start[3],
                                          const float direction[3], float out[3], bool requireEndFlags)
{
    if (!part || !part->HasFlag(cEditorRigblock::kFlagChainMember))
        return nullptr;
    if (parentOnly && part->mSavedIds[0] == 0 && part->mSavedIds[1] == 0)
        return part->GetParent();
    const cEditorModel* model = part->GetModel();
    const float width = model ? model->GetBoundsWidth() : 0;
    float n[3];
    Unit(n, direction);
    float t = 0;
    float x[3];
    if (part->HasFlag(cEditorRigblock::kFlagSnapped))
    {
        Copy(out, part->mPosition);
        if (!NearestOnRay(start, n, part->mPosition, t, x))
            return part->GetParent();
        // Letting go takes a larger distance than catching on, 0.067 against 0.043 of the width,
        // so a part near the limit does not flicker between the two. For a width of 10 it lets go
        // beyond 0.67 and catches below 0.43.
        return Distance(x, part->mPosition) > 0.067f * width ? nullptr : part->GetParent();
    }
    if (!model)
        return nullptr;
    const bool mirrors = model->GetMirrorEdits() != 0;
    auto isExcluded = [&](const cEditorRigblock* r) {
        for (const cEditorRigblock* e : excluded)
            if (e == r)
                return true;
        return false;
    };
    cEditorRigblock* best = nullptr;
    float bestScore = FLT_MAX;
    for (cEditorRigblock* r : model->GetRigblocks())
    {
        if (!r || r == part || !r->mpOffsetInstance || !r->IsShown())
            continue;
        EditorInstance* end = r->mpOffsetInstance;
        // The count is held while the end instance is examined and given back at the foot of the
        // loop. That is why the tests below clear ok instead of using continue, which would skip
        // the decrement.
        ++end->mUseCount;
        bool ok = true;
        // An end that already carries a segment takes no part with flag 44 or 45.
        if (HasChildWith(r, cEditorRigblock::kFlagSegment) && (part->HasFlag(44) || part->HasFlag(45)))
            ok = false;
        // A part with its own skin needs a target that also has one, or that has flag 8.
        if (ok && part->HasFlag(cEditorRigblock::kFlagOwnSkin) && !r->HasFlag(cEditorRigblock::kFlagOwnSkin) &&
            !r->HasFlag(8))
            ok = false;
        if (ok && requireEndFlags)
        {
            // The target must already have a child with flag 44 or 45, and the part must carry
            // each of these flags found among the children. With one child of each kind, the part
            // needs both.
            ok = HasChildWith(r, 44) || HasChildWith(r, 45);
            if (HasChildWith(r, 44) && !part->HasFlag(44))
                ok = false;
            if (HasChildWith(r, 45) && !part->HasFlag(45))
                ok = false;
        }
        if (ok && isExcluded(r))
            ok = false;
        // While mirroring, excluding a part excludes its twin too, and the part may not attach to
        // its own twin.
        if (ok && mirrors && r->GetTwin() && (isExcluded(r->GetTwin()) || r->GetTwin() == part))
            ok = false;
        if (ok && NearestOnRay(start, n, end->mTransform.mPosition, t, x) &&
            Distance(x, end->mTransform.mPosition) < 0.043f * width)
        {
            const float score = Distance(x, start);
            if (score < bestScore)
            {
                bestScore = score;
                best = r;
                // Written together with best, so out belongs to the part returned; when nothing is
                // found it keeps the caller's value.
                Copy(out, end->mTransform.mPosition);
            }
        }
        --end->mUseCount;
    }
    return best;
}

// First fills in a default span from the start to just above the ground, then replaces it when the
// body is hit on both sides of the part. The direction should have unit length, as projections
// onto it are used as distances.
void GetBodySpanAlongRay(const cEditorRigblock* part, const float start[3], const float direction[3], float nearOut[3],
                         float farOut[3])
{
    // Just short of the ground plane; a level ray (which never meets it) reaches as far as the
    // other ray queries.
    const float k = direction[2] != 0 ? std::fabs(0.99f * start[2] / direction[2]) : kRayReach;
    // Dividing by a tiny z can overflow to infinity, which would spoil the end point.
    const float reach = std::isfinite(k) ? k : kRayReach;
    for (int i = 0; i < 3; ++i)
    {
        farOut[i] = start[i] + reach * direction[i];
        nearOut[i] = start[i];
    }
    ICreatureBodyLineTest* body = CreatureBodyLineTestSlot();
    if (!part || !body)
        return;
    const float d[3] = {part->mPosition[0] - start[0], part->mPosition[1] - start[1], part->mPosition[2] - start[2]};
    const float l = Vector3Dot(d, direction);
    // The point of the ray nearest the part's centre, from which the body is tested both ways.
    const float k0[3] = {start[0] + l * direction[0], start[1] + l * direction[1], start[2] + l * direction[2]};
    const float back[3] = {-direction[0], -direction[1], -direction[2]};
    BodyLineQuery ahead = InitLineQuery(k0, direction);
    BodyLineQuery behind = InitLineQuery(k0, back);
    body->TestLineAgainstBody(ahead, part, part, k0, direction);
    body->TestLineAgainstBody(behind, part, part, k0, back);
    // One hit alone does not make a span, so the default stays.
    if (!ahead.mbHit || !behind.mbHit)
        return;
    const float u = part->GetHalfSize();
    for (int i = 0; i < 3; ++i)
    {
        // The ahead hit is shifted back against the ray and the behind hit forward along it, each
        // by half the part's size, to leave room for the part.
        nearOut[i] = ahead.mHitPoint[i] - u * direction[i];
        farOut[i] = behind.mHitPoint[i] + u * direction[i];
    }
}

// Starts at the given part and follows flagged children downwards, so links above it are not
// considered. On equal distances the earlier link is kept.
cEditorRigblock* FindNearestSegmentCentre(const float point[3], cEditorRigblock* part)
{
    cEditorRigblock* best = nullptr;
    float bestDistance = FLT_MAX;
    int guard = 0;
    // The guard ends the walk if the links ever form a ring.
    for (cEditorRigblock* link = part; link && guard < 10000; link = cEditorRigblock::FindFlaggedChild(link), ++guard)
    {
        float centre[3];
        Placement::GetSegmentCentre(centre, link);
        const float d = Distance(centre, point);
        if (d < bestDistance)
        {
            bestDistance = d;
            best = link;
        }
    }
    return best;
}

// Pulls a point inside a body part's skin onto the line through the segment centres around it. A
// point in no skin, or in that of a part without the body flag, comes back unchanged.
void SnapToSegmentChain(float out[3], const float p[3], IPartSkins* skins)
{
    Copy(out, p);
    cEditorRigblock* x = skins ? skins->FindPartInSkins(0, p) : nullptr;
    if (!x || !x->HasFlag(cEditorRigblock::kFlagBody))
        return;
    tEditorVector<cEditorRigblock*> chain{x};
    cEditorRigblock* next = x;
    // Up to two links each way are taken, at most five parts and four segments, which keeps the
    // snap local to where the point lies.
    for (int i = 0; i < 2 && (next = cEditorRigblock::FindFlaggedChild(next)); ++i)
        chain.push_back(next);
    cEditorRigblock* up = x;
    for (int i = 0; i < 2 && (up = up->GetParent()); ++i)
        chain.insert(chain.begin(), up);
    // Stands as the result when the part has no neighbours and the loop below has no segment to
    // measure.
    Placement::GetSegmentCentre(out, x);
    float best = FLT_MAX;
    for (size_t i = 0; i + 1 < chain.size(); ++i)
    {
        float a[3];
        float b[3];
        Placement::GetSegmentCentre(a, chain[i]);
        Placement::GetSegmentCentre(b, chain[i + 1]);
        const float d = DistanceToSegment(p, a, b);
        if (d < best)
        {
            best = d;
            ClosestPointOnSegment(p, a, b, out);
        }
    }
}

// Lines the part up with candidates in x and y of the parent's frame, or of model space without a
// parent; the local z is kept. Flag 53 allows this when there are candidates, and flag 30 on a
// part without a parent adds a snap to the vertical axis. On -1 out holds the part's own position.
float SnapToLocalGrid(const cEditorRigblock* part, const tEditorVector<cEditorRigblock*>& candidates, float out[3],
                      float tolerance)
{
    if (!part)
        return -1;
    const cEditorRigblock* parent = part->GetParent();
    const Matrix3 f = parent ? parent->mOrientation : Matrix3{};
    const float origin[3] = {parent ? parent->mPosition[0] : 0, parent ? parent->mPosition[1] : 0,
                             parent ? parent->mPosition[2] : 0};
    float l[3];
    Local(l, part->mPosition, origin, f);
    Copy(out, part->mPosition);
    const bool axis = part->HasFlag(30) && !parent;
    if ((!part->HasFlag(53) || candidates.empty()) && !axis)
        return -1;
    float best = -1;
    const float t = 0.2f * tolerance;
    for (const cEditorRigblock* r : candidates)
    {
        if (!r)
            continue;
        float g[3];
        Local(g, r->mPosition, origin, f);
        float snapped[3] = {l[0], l[1], l[2]};
        bool any = false;
        // Each axis snaps on its own, so one candidate may fix x, y or both. With tolerance 1 the
        // limit is 0.2: from (1, 2, 0), a candidate at (1.1, 5, 0) moves x to 1.1 and leaves y at
        // 2.
        if (std::fabs(g[0] - l[0]) < t)
            snapped[0] = g[0], any = true;
        if (std::fabs(g[1] - l[1]) < t)
            snapped[1] = g[1], any = true;
        if (!any)
            continue;
        // The size of the shift times the distance to the candidate, so small shifts towards close
        // parts win. In the example above it is 0.1 times about 3, or 0.3.
        const float score = Distance(snapped, l) * Distance(g, l);
        // The test for a negative best marks the first match, because 0 is a valid score for a
        // part already in line.
        if (best < 0 || score < best)
        {
            best = score;
            Global(out, snapped, origin, f);
        }
    }
    const cEditorModel* model = part->GetModel();
    const float width = model ? model->GetBoundsWidth() : 0;
    // Takes precedence over a candidate found above. The limit grows with the model: width 10 and
    // tolerance 1 give 0.4. The value returned here is the height above or below the origin, not a
    // score like the one above.
    if (axis && std::hypot(part->mPosition[0], part->mPosition[1]) < width * tolerance * 0.04f)
    {
        out[0] = 0;
        out[1] = 0;
        out[2] = part->mPosition[2];
        return std::fabs(part->mPosition[2]);
    }
    return best;
}

// Levels the part with the candidate whose box centre is closest in height, weighted by the
// distance between the centres. It needs flag 27; on -1 out holds the part's own position.
float SnapToStackHeight(const cEditorRigblock* part, const tEditorVector<cEditorRigblock*>& candidates, float out[3],
                        float tolerance)
{
    if (!part)
        return -1;
    Copy(out, part->mPosition);
    if (candidates.empty() || !part->HasFlag(27))
        return -1;
    float c[3];
    part->GetBoundingBox(0, false, false).GetCentre(c);
    const float t = 0.2f * tolerance;
    float best = 1000000.0f;
    bool found = false;
    for (const cEditorRigblock* r : candidates)
    {
        if (!r)
            continue;
        float g[3];
        r->GetBoundingBox(0, false, false).GetCentre(g);
        const float dz = g[2] - c[2];
        // Written as a negated comparison so that a NaN height is rejected too.
        if (!(std::fabs(dz) < t))
            continue;
        const float score = std::fabs(dz) * Distance(g, c);
        if (score < best)
        {
            best = score;
            found = true;
            out[0] = part->mPosition[0];
            out[1] = part->mPosition[1];
            // The difference between the centres is added to the part's origin, which need not lie
            // at its box centre. Centres at 1.0 and 1.15 raise the part by 0.15.
            out[2] = part->mPosition[2] + dz;
        }
    }
    return found ? best : -1;
}

// Works out both possible snaps to the parent, its vertical centre line and its nearest slot, then
// picks one by the flags. The result is the distance to the snap, or -1 with the outputs
// untouched.
float FindParentAttachment(const cEditorRigblock* part, float outPoint[3], Matrix3& outOrientation, int32_t& outSlot,
                           float tolerance, bool allowCentreLine)
{
    const cEditorRigblock* parent = part ? part->GetParent() : nullptr;
    if (!parent)
        return -1;
    const Matrix3& q = parent->mOrientation;
    float d[3];
    Local(d, part->mPosition, parent->mPosition, q);
    float c[3];
    parent->GetCentre(false, c);
    const PartBox box = parent->GetBoundingBox(0, false, false);
    // Scales with the diagonal of the parent's footprint: a box of 3 by 4 with tolerance 1 gives
    // 0.4 for the centre line, and a quarter of it, 0.1, goes to the slot search.
    const float limit = 0.08f * tolerance * std::hypot(box.mMax[0] - box.mMin[0], box.mMax[1] - box.mMin[1]);
    const float h = std::hypot(d[0] - c[0], d[1] - c[1]);
    bool haveLine = false;
    float line[3];
    if (allowCentreLine && h < limit)
    {
        // The part keeps its own height along the line and is moved sideways alone.
        const float l[3] = {c[0], c[1], d[2]};
        Global(line, l, parent->mPosition, q);
        haveLine = true;
    }
    bool haveSlot = false;
    int32_t slot = -1;
    float slotPoint[3];
    Matrix3 slotOrientation;
    float slotDistance = -1;
    if (parent->GetSlotCount() > 0)
    {
        slot = parent->FindSlotIndex(part->mPosition[0], part->mPosition[1], part->mPosition[2], 0.25f * limit);
        if (slot != -1)
        {
            GetSlotAttachment(parent, part->mPosition, part->mOrientation, slotPoint, slotOrientation, slot);
            slotDistance = Distance(part->mPosition, slotPoint);
            haveSlot = true;
        }
    }
    // The centre line is tried before the slot, so it wins when both are in range and allowed. It
    // leaves outOrientation as the caller set it.
    if (part->HasFlag(28) && haveLine && part->RelatesTo(parent, 28))
    {
        Copy(outPoint, line);
        outSlot = -1;
        return h;
    }
    if (part->RelatesTo(parent, 29) && part->HasFlag(29) && haveSlot)
    {
        Copy(outPoint, slotPoint);
        outOrientation = slotOrientation;
        outSlot = slot;
        return slotDistance;
    }
    return -1;
}

// Moves a position onto the parent's centre line for slot -1, or into the upright plane of a slot,
// turning the orientation to suit. With no parent or an unknown slot number, the inputs are passed
// through.
void GetSlotAttachment(const cEditorRigblock* parent, const float position[3], const Matrix3& m, float outPosition[3],
                       Matrix3& outOrientation, int32_t slot)
{
    Copy(outPosition, position);
    outOrientation = m;
    if (!parent)
        return;
    const Matrix3& q = parent->mOrientation;
    float l[3];
    Local(l, position, parent->mPosition, q);
    if (slot == -1)
    {
        float c[3];
        parent->GetCentre(false, c);
        const float line[3] = {c[0], c[1], l[2]};
        Global(outPosition, line, parent->mPosition, q);
        return;
    }
    if (slot < 0 || slot >= parent->GetSlotCount())
        return;
    const RigblockSlot& s = parent->GetSlot(slot);
    const float* n = s.mEdgeDirection;
    const float* a = s.mPoint;
    float mm[3];
    // The horizontal direction across the slot's plane. It has unit length when n is a level unit
    // vector, which the projection below relies on.
    Vector3Cross(mm, n, Placement::kAxisZ);
    const float la[3] = {l[0] - a[0], l[1] - a[1], l[2] - a[2]};
    const float k = Vector3Dot(la, mm);
    // Removes the sideways offset and keeps the position along n and the height. With n = (1, 0,
    // 0), a = (2, 0, 0) and l = (2.1, 0.3, 1), mm is (0, -1, 0), k is -0.3 and the result is (2.1,
    // 0, 1).
    const float moved[3] = {l[0] - k * mm[0], l[1] - k * mm[1], l[2] - k * mm[2]};
    Global(outPosition, moved, parent->mPosition, q);
    float nWorld[3];
    // The slot direction is stored in the parent's frame while m is in model space, so it is
    // turned first; row 2 of q is the parent's upright axis there.
    Placement::RowTimesMatrix(nWorld, n, q);
    Placement::AlignFirstRowToPlane(outOrientation, m, nWorld, q.Row(2));
}
