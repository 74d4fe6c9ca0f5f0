/*
 * Finds a place for a part on other parts or on the skins and puts it there. One ray is tested
 * against both, the nearer hit gives the surface, and PlaceOnSurface moves the part to it, turns
 * it to the normal and updates its parent. SnapToSkin works from a skin pick alone and adds a snap
 * to the centre. SnapToRelatedParts weighs neighbours, grid and parent slots against each other
 * and writes a proposed pose to its outputs. The ray casts rely on draw modes and exclusion flags
 * kept on the parts themselves, which CastSurfaceRay sets before it casts.
 */
#include "editor/model/placement/SurfaceSnapping.h"

#include "editor/model/EditorEffectPlayer.h"
#include "editor/model/EditorModel.h"
#include "editor/model/EditorSingletons.h"
#include "editor/model/placement/ModelPartOperations.h"
#include "editor/model/placement/OrientationFrames.h"
#include "editor/model/placement/Picking.h"
#include "editor/parts/EditorRigblock.h"
#include "editor/parts/IPartSkins.h"
#include "editor/parts/RigblockCollections.h"

#include "effects/IEffectsWorld.h"
#include "graphics/core/maths/Matrix.h"
#include "graphics/core/maths/Vector.h"
#include "graphics/world/IEditorModelWorld.h"

#include <cmath>

namespace {

// Counted in lengths of the direction vector, so a unit direction reaches 1000 units.
constexpr float kRayReach = 1000.0f;
// Base radius of the snaps in SnapToRelatedParts. The grid snap widens it to 1.44, or to 12 for a
// part with flag 8.
constexpr float kSnapRadius = 1.2f;

void Copy(float out[3], const float v[3])
{
    for (int i = 0; i < 3; ++i)
        out[i] = v[i];
}

float Distance(const float a[3], const float b[3])
{
    const float d[3] = {a[0] - b[0], a[1] - b[1], a[2] - b[2]};
    return std::sqrt(Vector3Dot(d, d));
}

void Normalise(float v[3])
{
    const float l = std::sqrt(Vector3Dot(v, v));
    // A zero vector is left as it is, so a missing normal stays zero and doesn't turn into NaN.
    if (l > 0)
        for (int i = 0; i < 3; ++i)
            v[i] /= l;
}

// x and z of the box centre, y of the position.
void ReferencePoint(const cEditorRigblock* part, float out[3])
{
    float centre[3];
    part->GetBoundingBox(0, false, false).GetCentre(centre);
    out[0] = centre[0];
    out[1] = part->mPosition[1];
    out[2] = centre[2];
}

// Row 1 of the orientation flattened onto the ground plane, as a unit vector.
void Facing(const Matrix3& m, float out[3])
{
    out[0] = m.Row(1)[0];
    out[1] = m.Row(1)[1];
    // A row 1 that points straight up or down becomes the zero vector. Its dot product with
    // another facing is then 0, which fails the alignment test in FindAlignedNeighbourSnap.
    out[2] = 0;
    Normalise(out);
}

void PlayAtPart(uint32_t effectId, const cEditorRigblock* part)
{
    if (cEditorEffectPlayer* player = GetEditorEffectPlayer())
        if (IEffectInstance* effect = player->PlayEffectAtRigblock(effectId, false, part, 0))
            effect->Release();
}

void PlayAt(uint32_t effectId, const float position[3], const Matrix3& orientation)
{
    if (cEditorEffectPlayer* player = GetEditorEffectPlayer())
        if (IEffectInstance* effect = player->PlayEffectAt(effectId, false, position, orientation))
            effect->Release();
}

// Holds a counted reference for a scope.
template <class T>
class tHeld
{
public:
    // A null object is accepted and nothing is counted for it.
    explicit tHeld(T* object) : mpObject(object)
    {
        if (mpObject)
            mpObject->AddRef();
    }
    ~tHeld()
    {
        if (mpObject)
            mpObject->Release();
    }
    // Copying is barred because two holders of one counted reference would release it twice.
    tHeld(const tHeld&) = delete;
    tHeld& operator=(const tHeld&) = delete;

private:
    T* mpObject;
};

// Gives back the references taken by CollectRelatedParts and empties the list, so that one vector
// can serve several collections in a row.
void ReleaseAll(tEditorVector<cEditorRigblock*>& list)
{
    for (cEditorRigblock* part : list)
        part->Release();
    list.clear();
}

void SetExcluded(cEditorRigblock* part, uint32_t bit, bool on)
{
    // Null is ignored, so a missing twin can be passed straight in.
    if (part)
        part->SetInstanceFlag(bit, on);
}

} // namespace

// Returns 3 for a point inside, 2 below the floor, 0 above the ceiling and 1 outside the radius,
// which is half the width. The later tests overwrite the earlier ones: with width 10, floor 0 and
// ceiling 5, the point (6, 0, -1) is first 2 and ends as 1.
int32_t ClassifyInBuildVolume(const float point[3], float width, float floor, float ceiling)
{
    int32_t code = 3;
    if (point[2] < floor)
        code = 2;
    if (std::fmax(point[2], floor) > ceiling)
        code = 0;
    if (std::sqrt(point[0] * point[0] + point[1] * point[1]) > 0.5f * width)
        code = 1;
    return code;
}

// Appends to out without clearing it and takes a reference on each part added, which the caller
// has to release. A part must pass both relation tests for the given kind.
void CollectRelatedParts(const cEditorRigblock* part, const tEditorVector<cEditorRigblock*>* exclude,
                         tEditorVector<cEditorRigblock*>& out, uint32_t kind)
{
    if (!part || !part->GetModel())
        return;
    for (cEditorRigblock* other : part->GetModel()->GetRigblocks())
    {
        if (!other || other == part || (exclude && ContainsPart(*exclude, other)))
            continue;
        if (part->RelatesTo(other, kind) && cEditorRigblock::IsRelationTarget(part, other, static_cast<int32_t>(kind)))
        {
            other->AddRef();
            out.push_back(other);
        }
    }
}

// Looks for a candidate that faces nearly the same way and has the part almost in line with it,
// and proposes the place exactly in line. Returns the lowest score, or -1 when none fits. The
// outputs are set to the part's own pose first, so they are valid in either case.
float FindAlignedNeighbourSnap(const cEditorRigblock* part, const tEditorVector<cEditorRigblock*>& candidates,
                               float outPosition[3], Matrix3& outOrientation, float radius)
{
    Copy(outPosition, part->mPosition);
    outOrientation = part->mBaseOrientation;
    if (candidates.empty())
        return -1;
    float own[3], facing[3];
    ReferencePoint(part, own);
    Facing(part->mBaseOrientation, facing);
    float best = -1;
    float bestPoint[3] = {0, 0, 0};
    Matrix3 bestOrientation;
    for (const cEditorRigblock* other : candidates)
    {
        if (!other)
            continue;
        float reference[3], otherFacing[3];
        ReferencePoint(other, reference);
        const Matrix3& b = other->mBaseOrientation;
        const float d[3] = {own[0] - reference[0], own[1] - reference[1], own[2] - reference[2]};
        // Offset along the neighbour's row 0, which is the error this snap removes.
        const float lateral = Vector3Dot(d, b.Row(0));
        Facing(b, otherFacing);
        const float c = Vector3Dot(otherFacing, facing);
        // 0.95 allows about 18 degrees between the facings, and a radius of 1.2 allows a sideways
        // offset below 0.24. Written as a negated test, so a NaN is rejected as well.
        if (!(c > 0.95f && std::fabs(lateral) < 0.2f * radius))
            continue;
        const float along = Vector3Dot(d, b.Row(1));
        const float across = Vector3Dot(d, b.Row(2));
        float target[3];
        // Rebuilds the offset from rows 1 and 2 alone. Leaving out row 0 drops the sideways part
        // and keeps the other two.
        for (int i = 0; i < 3; ++i)
            target[i] = reference[i] + along * b.Row(1)[i] + across * b.Row(2)[i];
        Matrix3 turned = part->mBaseOrientation;
        const float angle = std::acos(c);
        // Rounding can push c slightly above 1, where acos gives NaN. The turn is then skipped, as
        // it is for an exact match.
        if (c != 1.0f && !std::isnan(angle))
        {
            const float z[3] = {0, 0, 1};
            Matrix3 r;
            Matrix3FromAngleAxis(r, z, angle);
            turned *= r;
        }
        const float score = c * std::fabs(lateral) * Distance(own, reference);
        // Scores can't be negative here, so a best below 0 means that nothing has been found yet.
        // The strict comparison keeps the earlier candidate on a tie.
        if (best < 0 || score < best)
        {
            best = score;
            Copy(bestPoint, target);
            bestOrientation = turned;
        }
    }
    if (best < 0)
        return -1;
    Copy(outPosition, bestPoint);
    Placement::AlignFirstRowToPlane(outOrientation, part->mBaseOrientation, bestOrientation.Row(1), bestOrientation.Row(2));
    return best;
}

// Runs four snaps from the same starting position and then merges them: the stack snap supplies
// the height, and the grid, a neighbour or a parent slot supplies x and y. Returns the merged
// score, or -1 when nothing snapped.
float SnapToRelatedParts(cEditorRigblock* part, const tEditorVector<cEditorRigblock*>* exclude,
                         const Matrix3& orientation, float outPosition[3], Matrix3& outOrientation, bool socketOption)
{
    if (!part)
        return -1;
    tEditorVector<cEditorRigblock*> list;

    float stackPoint[3];
    Copy(stackPoint, part->mPosition);
    CollectRelatedParts(part, exclude, list, 27);
    const float a = SnapToStackHeight(part, list, stackPoint, kSnapRadius);
    ReleaseAll(list);

    // Needs no starting value, because FindAlignedNeighbourSnap fills its outputs before it can
    // return.
    float alignPoint[3];
    Matrix3 alignOrientation = orientation;
    CollectRelatedParts(part, exclude, list, 26);
    const float b = FindAlignedNeighbourSnap(part, list, alignPoint, alignOrientation, kSnapRadius);
    ReleaseAll(list);

    float gridPoint[3];
    Copy(gridPoint, part->mPosition);
    CollectRelatedParts(part, exclude, list, 53);
    const float g = SnapToLocalGrid(part, list, gridPoint, part->HasFlag(8) ? kSnapRadius * 10 : kSnapRadius * 1.2f);
    ReleaseAll(list);

    // Clears the slot from an earlier snap before a new one is looked for.
    part->SetParentSurfaceIndex(-2);
    float slotPoint[3];
    Copy(slotPoint, part->mPosition);
    Matrix3 slotOrientation = orientation;
    int32_t slot = -2;
    const float e = FindParentAttachment(part, slotPoint, slotOrientation, slot, kSnapRadius, socketOption);

    float result[3];
    Copy(result, part->mPosition);
    Matrix3 m = orientation;
    if (a >= 0)
        result[2] = stackPoint[2];
    // Applied first, so that a neighbour or slot chosen below replaces the grid's x and y. The
    // grid score then drops out as well.
    if (g >= 0)
    {
        result[0] = gridPoint[0];
        result[1] = gridPoint[1];
    }
    float o = -1;
    // Copies x and y but not z, so the height found by the stack snap survives whichever point is
    // taken.
    const auto take = [&](const float point[3], const Matrix3& with) {
        result[0] = point[0];
        result[1] = point[1];
        m = with;
    };
    if (b >= 0 && e >= 0)
    {
        // With both found, the lower score wins, and a tie goes to the slot.
        if (e <= b)
        {
            take(slotPoint, slotOrientation);
            o = e;
        }
        else
        {
            take(alignPoint, alignOrientation);
            o = b;
        }
    }
    else if (e >= 0)
    {
        take(slotPoint, slotOrientation);
        part->SetParentSurfaceIndex(slot);
        o = e;
    }
    else if (b >= 0)
    {
        take(alignPoint, alignOrientation);
        o = b;
    }
    else
        o = g;

    Copy(outPosition, result);
    outOrientation = m;
    // Height and ground snaps are independent, so their scores add up: 0.3 for a slot and 0.2 for
    // the stack give 0.5. A single success is returned alone.
    if (o >= 0 && a >= 0)
        return o + a;
    if (o >= 0)
        return o;
    return a >= 0 ? a : -1;
}

// Casts one ray against the parts on which this part can rest and returns the part hit, or null.
// On a miss outPoint is not written, so callers have to check the result before using it.
cEditorRigblock* CastSurfaceRay(cEditorRigblock* part, const tEditorVector<cEditorRigblock*>* moving,
                                const float origin[3], const float direction[3], float outPoint[3], float outNormal[3],
                                uint8_t* pickFlag, int32_t* contact)
{
    if (!part || !part->GetModel())
        return nullptr;
    cEditorModel* model = part->GetModel();
    tHeld<cEditorModel> heldModel(model);
    const uint8_t mode = part->mSurfaceGroup == 0x9183DC9Bu ? 2 : 4;
    // Changes the draw mode of the model's parts for the length of the cast. The loop at the end
    // undoes it, so there must be no return in between.
    for (cEditorRigblock* other : model->GetRigblocks())
        if (other)
            other->SetDrawModeUnlessFlag47(mode, false);

    IEditorModelWorld* world = part->mpModelWorld;
    const int32_t excludeBit = world ? world->GetTagBit(kExcludedCollisionGroup) : -1;
    const int32_t surfaceBit = world ? world->GetTagBit(kSurfaceCollisionGroup) : -1;
    const bool mirrors = model->GetMirrorEdits() != 0;
    if (excludeBit >= 0)
    {
        const auto bit = static_cast<uint32_t>(excludeBit);
        // Sets or clears the flag on each part, which wipes out what an earlier cast left behind.
        // It has to run before the steps below, because it would overwrite the exclusions they
        // add.
        for (cEditorRigblock* other : model->GetRigblocks())
            if (other)
                SetExcluded(other, bit,
                            other->HasFlag(cEditorRigblock::kFlagBody) || other->HasFlag(cEditorRigblock::kFlagOwnSkin) ||
                                !part->CanRestOn(other));
        // The parts being moved along must not catch the ray, nor their twins while mirror edits
        // are on.
        if (moving)
            for (cEditorRigblock* other : *moving)
            {
                SetExcluded(other, bit, true);
                if (mirrors && other)
                    SetExcluded(other->GetTwin(), bit, true);
            }
        SetExcluded(part, bit, true);
        if (mirrors && part->GetTwin())
        {
            SetExcluded(part->GetTwin(), bit, true);
            cRigblockList twinAsymmetric;
            CollectAsymmetricChildren(part->GetTwin(), twinAsymmetric, true);
            for (cEditorRigblock* other : twinAsymmetric.Parts())
                SetExcluded(other, bit, true);
        }
        // The part's own asymmetric children are excluded whether or not mirror edits are on.
        cRigblockList asymmetric;
        CollectAsymmetricChildren(part, asymmetric, true);
        for (cEditorRigblock* other : asymmetric.Parts())
            SetExcluded(other, bit, true);
    }

    EditorRayQuery query;
    // The groups are bits of a 64-bit mask. The range check keeps a missing tag (-1) or a bit past
    // 63 out of the shift, where the result would be undefined.
    if (surfaceBit >= 0 && surfaceBit < 64)
        query.mHitGroups = uint64_t(1) << surfaceBit;
    if (excludeBit >= 0 && excludeBit < 64)
        query.mIgnoreGroups = uint64_t(1) << excludeBit;

    cEditorRigblock* found = nullptr;
    if (world)
    {
        const float end[3] = {origin[0] + kRayReach * direction[0], origin[1] + kRayReach * direction[1],
                              origin[2] + kRayReach * direction[2]};
        EditorRayHit hit;
        const bool hitSomething = world->RayQuery(origin, end, query, hit);
        if (hitSomething)
        {
            Copy(outPoint, hit.mPoint);
            Copy(outNormal, hit.mNormal);
            if (contact)
                *contact = hit.mSecondIndex;
            if (hit.mpOwnerObject)
                found = CastToRigblock(dynamic_cast<ICastRefCount*>(hit.mpOwnerObject));
        }
        if (part->mbSpecialSurface)
        {
            const float z[3] = {0, 0, 1};
            float h[3], g[3];
            // h is perpendicular to the ray and to the vertical, and g is perpendicular to h and
            // the ray, so the extra rays run parallel to the main one on four sides of it.
            Vector3Cross(h, direction, z);
            Vector3Cross(g, h, direction);
            // The extra rays are offset by up to 2% of the bounds width for a unit direction: a
            // width of 50 gives at most 1 unit.
            const float s = 0.02f * model->GetBoundsWidth();
            float sum[3];
            Copy(sum, outNormal);
            // Starts at 1 because sum already holds the main ray's normal. Extra rays that miss
            // are left out of the average, which covers up to five normals.
            int32_t count = 1;
            const float* offsets[2] = {g, h};
            for (const float* axis : offsets)
                for (float sign : {1.0f, -1.0f})
                {
                    float start[3], stop[3];
                    for (int i = 0; i < 3; ++i)
                    {
                        start[i] = origin[i] + sign * s * axis[i];
                        stop[i] = start[i] + kRayReach * direction[i];
                    }
                    EditorRayHit extra;
                    if (world->RayQuery(start, stop, query, extra))
                    {
                        for (int i = 0; i < 3; ++i)
                            sum[i] += extra.mNormal[i];
                        ++count;
                    }
                }
            for (int i = 0; i < 3; ++i)
                outNormal[i] = sum[i] / static_cast<float>(count);
        }
        if (pickFlag)
            *pickFlag = (found && hit.mpInstance && hit.mpInstance->mDrawMode == 2) ? 1 : 0;
    }

    for (cEditorRigblock* other : model->GetRigblocks())
        if (other)
            other->RestoreDrawMode();
    return found;
}

// Picks the skins of one kind; for kind 1 it also tries kind 2 and keeps the nearer hit. index
// tells which kind was hit, for FindPartInSkins later. With kind 1 at distance 4 and kind 2 at
// 3.5, the outputs come from kind 2 and index is 2.
bool PickSkinsOfKind(IPartSkins* skins, int32_t kind, const float origin[3], const float direction[3], float point[3],
                     float normal[3], float& distance, int32_t& index)
{
    index = kind;
    bool hit = skins->PickSkins(kind, origin, direction, point, normal, distance);
    if (kind == 1)
    {
        float limbPoint[3], limbNormal[3], limbDistance = 0;
        if (skins->PickSkins(2, origin, direction, limbPoint, limbNormal, limbDistance) &&
            (!hit || distance > limbDistance))
        {
            hit = true;
            Copy(point, limbPoint);
            Copy(normal, limbNormal);
            distance = limbDistance;
            index = 2;
        }
    }
    return hit;
}

// The skin has to be strictly nearer, so equal distances go to the part. partPoint isn't read when
// partHit is null, so it may be unset then.
bool SkinHitComesFirst(bool skinHit, float skinDistance, const cEditorRigblock* partHit, const float origin[3],
                       const float partPoint[3])
{
    return skinHit && (!partHit || Distance(origin, partPoint) > skinDistance);
}

namespace {

// Combines the part ray and the skin pick. Segments skip the part ray, and surface kind 3 or null
// skins skip the pick. The outputs hold the part hit until a nearer skin hit replaces them.
cEditorRigblock* FindSurfaceImpl(cEditorRigblock* part, const float origin[3], const float direction[3],
                                 IPartSkins* skins, float outPoint[3], float outNormal[3],
                                 const tEditorVector<cEditorRigblock*>* moving, int32_t* contact, uint8_t* pickFlag,
                                 bool centreFallback)
{
    if (!part)
        return nullptr;
    tHeld<cEditorModel> heldModel(part->GetModel());
    const int32_t kind = part->GetSurfaceKind();
    cEditorRigblock* found = nullptr;
    if (!part->HasFlag(cEditorRigblock::kFlagSegment))
        found = CastSurfaceRay(part, moving, origin, direction, outPoint, outNormal, pickFlag, contact);
    if (!skins || kind == 3)
        return found;
    float point[3], normal[3], distance = 0;
    int32_t index = kind;
    bool hit = PickSkinsOfKind(skins, kind, origin, direction, point, normal, distance, index);
    float centre[3];
    if (!hit && centreFallback)
    {
        // Finds where the ray crosses the plane x = 0: an origin x of 4 and a direction x of -0.5
        // give t = 8. If the ray runs parallel to the plane or away from it, centre stays at the
        // origin of the coordinates.
        centre[0] = centre[1] = centre[2] = 0;
        if (direction[0] != 0)
        {
            const float t = -origin[0] / direction[0];
            if (t >= 0)
                for (int i = 0; i < 3; ++i)
                    centre[i] = origin[i] + t * direction[i];
        }
        float towards[3];
        SnapToSegmentChain(towards, centre, skins);
        float d[3] = {towards[0] - centre[0], towards[1] - centre[1], towards[2] - centre[2]};
        Normalise(d);
        // The second pick runs from centre towards the segment chain and counts when the skin is
        // less than 0.25 away and the part passes the flag test.
        hit = PickSkinsOfKind(skins, kind, centre, d, point, normal, distance, index) && distance < 0.25f &&
              part->SelfOrAncestorHasFlags();
    }
    if (SkinHitComesFirst(hit, distance, found, origin, outPoint))
    {
        Copy(outPoint, point);
        Copy(outNormal, normal);
        found = skins->FindPartInSkins(index, point);
    }
    return found;
}

} // namespace

cEditorRigblock* FindSurface(cEditorRigblock* part, const float origin[3], const float direction[3], IPartSkins* skins,
                             float outPoint[3], float outNormal[3], const tEditorVector<cEditorRigblock*>* moving,
                             int32_t* contact, uint8_t* pickFlag)
{
    return FindSurfaceImpl(part, origin, direction, skins, outPoint, outNormal, moving, contact, pickFlag, false);
}

cEditorRigblock* FindSurfaceOrCentre(cEditorRigblock* part, const float origin[3], const float direction[3],
                                     IPartSkins* skins, float outPoint[3], float outNormal[3],
                                     const tEditorVector<cEditorRigblock*>* moving)
{
    return FindSurfaceImpl(part, origin, direction, skins, outPoint, outNormal, moving, nullptr, nullptr, true);
}

// Returns false once the part has been placed. True means that no surface was found, in which case
// a parent is dropped, or that the hit was turned down and the part stayed as it was; a null part
// also gives true.
bool PlaceOnSurface(cEditorRigblock* part, const tEditorVector<cEditorRigblock*>* moving, const float origin[3],
                    const float direction[3], IPartSkins* skins, float fallback[3], float* outNormal)
{
    if (!part)
        return true;
    cEditorModel* model = part->GetModel();
    tHeld<cEditorModel> heldModel(model);
    float oldPosition[3];
    // Kept for the detach effect, which plays at the pose the part had on entry.
    Copy(oldPosition, part->mPosition);
    const Matrix3 oldBase = part->mBaseOrientation;
    cEditorRigblock* oldParent = part->GetParent();

    float q[3] = {0, 0, 0}, n[3] = {0, 0, 0};
    int32_t contact = -1;
    uint8_t pickFlag = 0;
    cEditorRigblock* surface = FindSurface(part, origin, direction, skins, q, n, moving, &contact, &pickFlag);
    bool left = surface == nullptr;
    Normalise(n);
    if (outNormal)
        Copy(outNormal, n);

    if (surface)
    {
        // Flag 51 exempts a part from the volume test, and so does having no model, since the
        // bounds come from the model.
        bool accept = part->HasFlag(51);
        if (!accept && model)
        {
            const float w = model->GetBoundsWidth(), f = model->GetBoundsFloor(), c = model->GetBoundsCeiling();
            const int32_t code = ClassifyInBuildVolume(q, w, f, c);
            if (code == 3)
                accept = true;
            else if (fallback && ClassifyInBuildVolume(fallback, w, f, c) == 3)
            {
                if (code == 0)
                    fallback[2] = q[2];
                else
                {
                    fallback[0] = q[0];
                    fallback[1] = q[1];
                }
            }
        }
        else if (!accept)
            accept = true;
        if (!accept)
        {
            // Outside the volume the part stays where it is, and with its parent.
            return true;
        }
        // mStoredPoint receives the surface normal here, not a position.
        Copy(part->mStoredPoint, n);
        Matrix3 orientation;
        Placement::SurfaceOrientation(orientation, part, n);
        part->MoveTo(q, orientation, false);
        part->mToolFlag = 0;
        if (part->GetTwin())
            part->GetTwin()->mToolFlag = 0;
    }

    if (surface != oldParent)
    {
        if (surface)
        {
            // The attach effect plays for a part that had no parent before. A change from one
            // parent to another is silent.
            if (!oldParent)
                PlayAtPart(kEffectPartAttach, part);
            surface->AddChildMirrored(part);
        }
        else if (oldParent)
        {
            oldParent->RemoveChildMirrored(part);
            PlayAt(kEffectPartDetach, oldPosition, oldBase);
        }
    }
    // The parent is checked again because the triangle index makes sense just for the part that
    // really became the parent.
    if (surface && part->GetParent() == surface)
        part->AttachToParentTriangle(contact, q, direction, pickFlag);
    return left;
}

// Picks skin kind 0 along the given direction and moves the part to the hit if it lies within
// maxDistance of the part's present position. False means that nothing was changed.
bool SnapToSkin(cEditorRigblock* part, const float origin[3], float dx, float dy, float dz, IPartSkins* skins,
                bool align, float maxDistance)
{
    if (!part || !skins)
        return false;
    float d[3] = {dx, dy, dz};
    Normalise(d);
    // Keeps the ray from running inside a plane of constant x. The push goes to the part's own
    // side, or for a part with no side to the side the ray already leans to, with an exact 0 going
    // to +0.001.
    if (std::fabs(d[0]) < 0.001f)
    {
        const int32_t side = part->mSide;
        if (side != 0)
            d[0] = 0.001f * static_cast<float>(side);
        else
            d[0] = d[0] < 0 ? -0.001f : 0.001f;
        Normalise(d);
    }
    float q[3], normal[3], distance = 0;
    if (!skins->PickSkins(0, origin, d, q, normal, distance))
        return false;
    if (!(Distance(part->mPosition, q) < maxDistance))
        return false;

    cEditorModel* model = part->GetModel();
    // Read before the first switch-off, so that the setting can be restored after the move. For a
    // part with a side, mirroring is already off while it is aligned; for the others it goes off
    // just before MoveTo.
    const uint8_t mirror = model ? model->GetMirrorEdits() : 0;
    if (model && part->mSide != 0)
        model->SetMirrorEdits(0);
    Copy(part->mStoredPoint, normal);
    Matrix3 orientation = part->mBaseOrientation;
    if (align)
        part->AlignToSurfaceNormal(orientation, normal);
    if (model)
        model->SetMirrorEdits(0);
    part->MoveTo(q, orientation, false);
    if (model)
        model->SetMirrorEdits(mirror);

    // Depends on the mirror setting having been restored above. The parent tested is the one held
    // before the attach at the end.
    if (part->HasFlag(cEditorRigblock::kFlagOnPlane) && part->GetParent() && model && model->GetMirrorEdits())
    {
        const float tolerance = part->HasFlag(34) ? 1.5f : 1.0f;
        Matrix3 base = part->mBaseOrientation;
        Matrix3 user = part->mUserOrientation;
        // The symmetry test gets user by pointer and may change it, so the copy restores it when
        // the turn isn't applied.
        const Matrix3 userCopy = user;
        float p[3], snapped[3];
        Copy(p, part->mPosition);
        uint8_t allowed = 0;
        if (part->TestCentreSnap(p, snapped, allowed, tolerance, false))
        {
            Matrix3 symmetric;
            Placement::SymmetricBaseOrientation(symmetric, part, base);
            base = symmetric;
            bool apply = part->IsOrientationNearSymmetric(&user, tolerance, false);
            // The turn is applied when the orientation is near symmetric and TestCentreSnap also
            // allowed it.
            if (!apply || !allowed)
            {
                apply = false;
                user = userCopy;
            }
            part->ApplyCentreSnap(snapped, base, user, apply);
            if (align)
                part->SetOrientationMirrored(user);
            else
                base = part->mBaseOrientation;
            part->MoveTo(snapped, base, false);
        }
        else
        {
            // Too far from the centre: flag 15 is cleared for the part and those below it.
            SetFlag15InSubtree(part, false);
            part->PlayCentreSnapEffect(true);
        }
    }
    // The owner is looked up at the point the ray hit, not at the centre-snapped position. With no
    // owner the part keeps its parent, and the snap still counts as done.
    if (cEditorRigblock* owner = skins->FindPartInSkins(0, q))
        owner->AddChildMirrored(part);
    return true;
}
