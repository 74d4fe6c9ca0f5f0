// Picking under the mouse: rays from the viewer into the main model world, filtered by the
// collision groups of handles, parts and skin pieces, and against the live skins; the fixed
// rules that decide between a handle and a part.

#include "editor/mode/AppModeEditorBase.h"
#include "editor/mode/IEditorSaveServices.h"

#include "editor/model/EditorModel.h"
#include "editor/model/handles/EditorPartHandle.h"
#include "editor/model/placement/HandleOcclusion.h"
#include "editor/model/placement/ModelPartOperations.h"
#include "editor/parts/EditorRigblock.h"
#include "editor/parts/IPartSkins.h"
#include "editor/tools/spine/SpineEndHandle.h"
#include "editor/tools/spine/SpinePhysicsWorld.h"

#include "app/script/modes/AppModeManager.h"
#include "graphics/world/IEditorModelWorld.h"
#include "graphics/world/IViewer.h"

#include <algorithm>
#include <cmath>

namespace {

using namespace EditorPickGroups;

// The part-drag and aim tools, whose presence lets limb parts be picked.
constexpr uint32_t kPartDragToolId = 0x8665F54Du;
constexpr uint32_t kAimToolId = 0xE931544Du;

// Stays squared because the picks below only compare distances from the same origin, where the
// order is the same without the root. A caller that needs a length takes the root itself.
float SquaredDistance(const float a[3], const float b[3])
{
    float sum = 0;
    for (int i = 0; i < 3; ++i)
        sum += (a[i] - b[i]) * (a[i] - b[i]);
    return sum;
}

void Copy(float out[3], const float in[3])
{
    for (int i = 0; i < 3; ++i)
        out[i] = in[i];
}

// The group masks of the world's tag table; a group without a bit below 64 adds nothing.
class cGroupMasks
{
public:
    // Keeps a reference to the world, so the object must not outlive it. Each call asks the tag
    // table again instead of storing bits.
    explicit cGroupMasks(IEditorModelWorld& world) : mWorld(world) {}
    // Joins the bits of the given groups into one mask: groups on bits 3 and 5 give 0x28.
    uint64_t operator()(std::initializer_list<uint32_t> ids) const
    {
        uint64_t mask = 0;
        for (uint32_t id : ids)
        {
            const int32_t bit = mWorld.GetTagBit(id);
            // The range test comes before the shift, since shifting a 64-bit value by a negative
            // count or by 64 or more is undefined.
            if (bit >= 0 && bit < 64)
                mask |= uint64_t(1) << bit;
        }
        return mask;
    }

private:
    IEditorModelWorld& mWorld;
};

// Whether the ray from origin to end passes the ring a rotation handle's model shows: the world
// answers a hit on a model's bounding sphere, which for a ring holds the whole part it runs
// round, so the ray must come as near the ring's middle line as its tube (or an eighth of its
// radius, for a thin ring) at one of 64 places round it. The ring lies in the model's x-z plane
// round its y axis, its radius half its box across x, its tube half its box along y. A handle
// without a model, or one whose box is empty, keeps the world's answer.
bool RayMeetsRing(IEditorModelWorld& world, const cEditorPartHandle& handle, const float origin[3],
                  const float end[3])
{
    EditorInstance* model = handle.GetModelA();
    if (!model)
        return true;
    float box[6];
    world.GetStoredBounds(model, box);
    // The box holds its low corner in 0 to 2 and its high corner in 3 to 5. Only the x extent
    // decides whether it is empty.
    if (!(box[0] < box[3]))
        return true;
    const Transform& at = model->mTransform;
    const float scale = at.mScale;
    // The stored box is unscaled, so the instance's scale is applied here. A box from -2 to 2 in x
    // and -0.1 to 0.1 in y at scale 1 gives radius 2 and tube 0.1, and the reach becomes 0.25 from
    // the eighth of the radius.
    const float radius = 0.5f * (box[3] - box[0]) * scale;
    const float tube = 0.5f * (box[4] - box[1]) * scale;
    const float reach = std::max(tube, 0.125f * radius);
    float direction[3] = {end[0] - origin[0], end[1] - origin[1], end[2] - origin[2]};
    const float length = std::sqrt(direction[0] * direction[0] + direction[1] * direction[1] +
                                   direction[2] * direction[2]);
    // A ray without length has no direction to divide out, so it meets nothing.
    if (length <= 0.0f)
        return false;
    for (float& d : direction)
        d /= length;
    // The rotation is read only when its flag is set; otherwise the model's axes are the world's x
    // and z.
    const bool turned = (at.mFlags & Transform::kFlagRotation) != 0;
    const float x[3] = {1, 0, 0}, z[3] = {0, 0, 1};
    const float* across = turned ? at.mRotation.Row(0) : x;
    const float* ahead = turned ? at.mRotation.Row(2) : z;
    // Neighbouring places lie about 0.098 of the radius apart, so no point of the middle line is
    // further than about 0.049 of it from a place. The reach is at least 0.125 of the radius, so
    // the ray cannot slip between two places.
    constexpr int kPlaces = 64;
    for (int i = 0; i < kPlaces; ++i)
    {
        const float a = 2.0f * 3.14159265f * float(i) / float(kPlaces);
        float offset[3];
        // The vector from the ray's origin to this place on the ring, with the angle running from
        // the model's x axis towards its z axis.
        for (int k = 0; k < 3; ++k)
            offset[k] = at.mPosition[k] + radius * (std::cos(a) * across[k] + std::sin(a) * ahead[k]) - origin[k];
        // The direction has unit length, so this dot product is the distance along the ray to the
        // point nearest the place. Places behind the origin or past the end are left out.
        const float along = offset[0] * direction[0] + offset[1] * direction[1] + offset[2] * direction[2];
        if (along < 0.0f || along > length)
            continue;
        float off = 0;
        // What remains after taking off the part along the ray is perpendicular to it. Its square
        // is compared with the squared reach, which saves a root for each place.
        for (int k = 0; k < 3; ++k)
            off += (offset[k] - along * direction[k]) * (offset[k] - along * direction[k]);
        if (off <= reach * reach)
            return true;
    }
    return false;
}

// Either of the handle's two models counts as a match. A null instance matches nothing, which
// matters because a handle may have a null model.
bool InstanceIs(const EditorInstance* instance, const IRigblockHandle* handle)
{
    const cEditorPartHandle* partHandle = CastToPartHandle(const_cast<IRigblockHandle*>(handle));
    return partHandle && instance && (partHandle->GetModelA() == instance || partHandle->GetModelB() == instance);
}

// The handle or part that owns the hit object: the object the world names, else the part or
// handle of the model whose instance was hit.
void ResolveOwner(const EditorRayHit& hit, const cEditorModel* model, cEditorRigblock*& part, cEditorPartHandle*& handle)
{
    // Both answers are cleared first, so a caller may pass the same variables to a second query
    // without keeping an owner from the first. At most one of them is set on return.
    part = nullptr;
    handle = nullptr;
    if (auto* object = dynamic_cast<ICastRefCount*>(hit.mpOwnerObject))
    {
        if ((handle = CastToPartHandle(object)) != nullptr)
            return;
        part = CastToRigblock(object);
        // A named object ends the search even when it is neither a handle nor a part; the model's
        // instances are searched only when the hit names no such object.
        return;
    }
    if (!model || !hit.mpInstance)
        return;
    for (cEditorRigblock* candidate : model->GetRigblocks())
    {
        if (!candidate)
            continue;
        // The part's own instance is tested before its handles, and the first match in the model's
        // part order wins.
        if (candidate->mpModelInstance == hit.mpInstance)
        {
            part = candidate;
            return;
        }
        const IRigblockHandle* handles[] = {candidate->mpSizeHandle, candidate->mpDirectionHandle,
                                            candidate->mHandles[0], candidate->mHandles[1], candidate->mHandles[2],
                                            candidate->mHandles[3]};
        for (const IRigblockHandle* each : handles)
            if (InstanceIs(hit.mpInstance, each))
            {
                handle = CastToPartHandle(const_cast<IRigblockHandle*>(each));
                return;
            }
        // The deform handles are kept in a list of their own, apart from the fixed slots above,
        // and need the same test.
        for (const IRigblockHandle* each : candidate->mDeformHandles)
            if (InstanceIs(hit.mpInstance, each))
            {
                handle = CastToPartHandle(const_cast<IRigblockHandle*>(each));
                return;
            }
    }
}

// The spine's end handle whose model is the instance, or null: the end handles belong to the
// spine, not to their parts' handle lists.
cEditorPartHandle* SpineEndHandleOf(const EditorInstance* instance, const cSpinePhysics* spine)
{
    if (!instance || !spine)
        return nullptr;
    for (const cEditorRigblock* end : {spine->GetHead(), spine->GetTail()})
        if (cSpineEndHandle* handle = spine->GetEndHandle(end); handle && InstanceIs(instance, handle))
            return handle;
    return nullptr;
}

// One shared bit is enough. A hit without an instance, or an empty mask, gives false.
bool CarriesGroup(const EditorRayHit& hit, uint64_t mask)
{
    return hit.mpInstance && (hit.mpInstance->mLayerMask & mask) != 0;
}

// Reaches one link only: a part matches itself, its parent and its children, but not a grandparent
// or a sibling. A null on either side gives false.
bool ParentAndChild(const cEditorRigblock* a, const cEditorRigblock* b)
{
    return a && b && (a == b || a->GetParent() == b || b->GetParent() == a);
}

} // namespace

// Climbs from the part towards its root. Flag 8 answers yes at once, a part without flag 31 ends
// the climb with no, and flag 11 therefore counts only together with flag 31. A part with flag 31
// alone whose parent has flag 8 is found on the second step. A null part gives false, and the
// depth limit ends the climb even if parent links ran in a circle.
bool IsInLimb(const cEditorRigblock* part)
{
    for (int depth = 0; part && depth < 1000; ++depth, part = part->GetParent())
    {
        if (part->HasFlag(8))
            return true;
        if (!part->HasFlag(31))
            return false;
        if (part->HasFlag(11))
            return true;
    }
    return false;
}

// Null when there are no save services, so callers test the result before picking against skins.
IPartSkins* cAppModeEditorBase::GetLiveSkins() const
{
    return mpSaveServices ? mpSaveServices->GetPartSkins(EditorBakeSet::kLive) : nullptr;
}

bool cAppModeEditorBase::IsToolEnabled(uint32_t toolId) const
{
    return std::find(mSettings.mEnabledTools.begin(), mSettings.mEnabledTools.end(), toolId) !=
           mSettings.mEnabledTools.end();
}

// Fails without a mode manager, without a viewer, or when the viewer has no segment for the point.
// The callers read origin and end only after a true result.
bool cAppModeEditorBase::GetPickRay(float x, float y, float origin[3], float end[3])
{
    IViewer* viewer = mpModeManager ? mpModeManager->GetViewer() : nullptr;
    return viewer && viewer->GetSegmentUnderPoint(x, y, origin, end);
}

// Looks for a handle, then for a part if the handle leaves room for one, lets distance and the
// fixed rules choose, and last drops limb results when neither limb tool is enabled. The record
// stays as constructed when there is no world or no ray. With handlesOff the first stage is
// skipped, so only a part or a skin can be answered.
cEditorPickRecord cAppModeEditorBase::PickPart(float x, float y, bool handlesOff)
{
    cEditorPickRecord answer;
    IEditorModelWorld* world = GetMainModelWorld();
    float origin[3], end[3];
    if (!world || !GetPickRay(x, y, origin, end))
        return answer;
    const cGroupMasks groups(*world);
    const bool optionA = mbPreviewOptionA != 0;
    const bool optionB = mbPreviewOptionB != 0;
    // Joined to the ignore masks of the handle, shape and part queries below, so one option hides
    // these groups from all of them.
    const uint64_t previewExcluded = optionB ? groups({kHandleShapesC, kPreviewOnly}) : 0;

    // A rotation ring is picked only on its ring.
    const auto meetsItsRing = [&](const cEditorPartHandle* found) {
        // Null passes the test too, so a caller must still check that it has a handle.
        return !found || found->GetTypeId() != cEditorPartHandle::kAxisHandleTypeId ||
               RayMeetsRing(*world, *found, origin, end);
    };

    // Handles first.
    cEditorPartHandle* handle = nullptr;
    float handlePoint[3] = {0, 0, 0};
    if (!handlesOff)
    {
        EditorRayQuery models;
        models.mHitGroups = groups({kHandles});
        models.mIgnoreGroups = (optionA ? groups({kHiddenHandles, kSkinPieces, kHandleShapesF, kHandleShapesG}) : 0) |
                               previewExcluded;
        EditorRayHit hit;
        cEditorRigblock* ownerPart = nullptr;
        cEditorPartHandle* found = nullptr;
        if (world->RayQuery(origin, end, models, hit))
        {
            ResolveOwner(hit, mpModel, ownerPart, found);
            // Tried only when the ordinary search found no owner, because that search goes through
            // the parts' own handle lists and cannot find the spine's end handles.
            if (!found && !ownerPart)
                found = SpineEndHandleOf(hit.mpInstance, mpSpinePhysics);
            // A ray through the middle of a ring drops the handle here, which sends the pick on to
            // the handle shapes and then to the parts behind.
            if (!meetsItsRing(found))
                found = nullptr;
        }
        if (found)
        {
            Copy(handlePoint, hit.mPoint);
            handle = found;
            if (found->GetTypeId() == cEditorPartHandle::kSizeHandleTypeId)
            {
                // A twin's size handle shared at the same place: the side of the pointer decides.
                cEditorRigblock* under = ResolveHandleHit(hit, handlePoint);
                // The handle changes only if another part is named and it has a size handle of its
                // own; otherwise the one that was hit stays.
                if (under && under != found->GetPart() && under->mpSizeHandle)
                    if (cEditorPartHandle* other = CastToPartHandle(under->mpSizeHandle))
                        handle = other;
            }
        }
        else
        {
            const uint64_t excluded = (optionA ? groups({kSkinPieces}) : 0) | previewExcluded;
            EditorRayQuery shapes;
            shapes.mHitGroups =
                groups({kHandleShapesB, kHandleShapesC, kHandleShapesD, kHandleShapesE, kHandleShapesF});
            shapes.mIgnoreGroups = excluded;
            EditorRayHit shapeHit;
            if (world->RayQuery(origin, end, shapes, shapeHit))
            {
                ResolveOwner(shapeHit, mpModel, ownerPart, found);
                if (!meetsItsRing(found))
                    found = nullptr;
                if (found)
                {
                    EditorRayQuery parts;
                    parts.mHitGroups = groups({kParts});
                    parts.mIgnoreGroups = excluded;
                    EditorRayHit partHit;
                    bool keep = true;
                    // Compares the world's own hit distances along the same ray. With no part hit,
                    // or one that is not nearer, the handle shape is kept.
                    if (world->RayQuery(origin, end, parts, partHit) && partHit.mDistance < shapeHit.mDistance)
                    {
                        // A part stands in front of the handle shape.
                        cEditorRigblock* frontPart = nullptr;
                        cEditorPartHandle* frontHandle = nullptr;
                        ResolveOwner(partHit, mpModel, frontPart, frontHandle);
                        // An instance in the parts group can belong to a handle, in which case the
                        // handle's part stands in for it in the tests below.
                        if (frontHandle && !frontPart)
                            frontPart = frontHandle->GetPart();
                        const cEditorRigblock* shapePart = found->GetPart();
                        // A nearer part does not block the shape when all three hold: the shape is
                        // in kHandleShapesC, the flags of either part allow it, and the two are
                        // the same part or directly parent and child.
                        const bool related =
                            CarriesGroup(shapeHit, groups({kHandleShapesC})) &&
                            ((shapePart && shapePart->HasFlag(52)) ||
                             (frontPart && (frontPart->HasFlag(8) || frontPart->HasFlag(11)))) &&
                            ParentAndChild(shapePart, frontPart);
                        keep = related || frontHandle == found;
                    }
                    // A blocked shape leaves the handle null, so the part stage runs as if no
                    // handle had been hit.
                    if (keep)
                    {
                        handle = found;
                        Copy(handlePoint, shapeHit.mPoint);
                    }
                }
            }
        }
    }
    // The zero for a missing handle is only a filler: the distance is read further down only where
    // a handle exists.
    const float handleDistance = handle ? SquaredDistance(origin, handlePoint) : 0.0f;

    // Then parts, unless a handle other than a size handle was found.
    cEditorRigblock* part = nullptr;
    float partPoint[3] = {0, 0, 0};
    bool forced = false;
    bool onSkin = false;
    if (!handle || handle->GetTypeId() == cEditorPartHandle::kSizeHandleTypeId)
    {
        // With a size handle in hand the skins are not tried below, so only parts hit in the world
        // compete with it.
        const bool aimHit = handle != nullptr;
        IPartSkins* skins = GetLiveSkins();
        bool shortcut = false;
        // A skin piece that resolves to a part settles the part at once, without comparing it with
        // the other parts or the skins. One that resolves to none falls through to the general
        // query.
        if (HasLiveMainSkin() && mbHighlightFlagA && !optionA)
        {
            EditorRayQuery pieces;
            pieces.mHitGroups = groups({kSkinPieces});
            EditorRayHit hit;
            cEditorRigblock* found = nullptr;
            cEditorPartHandle* unused = nullptr;
            if (world->RayQuery(origin, end, pieces, hit))
                ResolveOwner(hit, mpModel, found, unused);
            if (found)
            {
                part = found;
                Copy(partPoint, hit.mPoint);
                // Carries the part past the flag 7 filter at the end of this stage; the palette
                // filter still applies to it.
                forced = true;
                shortcut = true;
            }
        }
        if (!shortcut)
        {
            EditorRayQuery parts;
            parts.mHitGroups = groups({kParts}) | (mbHighlightFlagA && !optionA ? groups({kSkinPieces}) : 0);
            parts.mIgnoreGroups = (optionA ? groups({kSkinPieces}) : 0) | previewExcluded;
            EditorRayHit hit;
            cEditorRigblock* worldPart = nullptr;
            cEditorPartHandle* worldHandle = nullptr;
            if (world->RayQuery(origin, end, parts, hit))
                ResolveOwner(hit, mpModel, worldPart, worldHandle);
            const float worldDistance = worldPart ? SquaredDistance(origin, hit.mPoint) : 0.0f;

            bool skinHit = false;
            float skinPoint[3] = {0, 0, 0};
            cEditorRigblock* skinPart = nullptr;
            if (!optionB && !aimHit && skins)
            {
                float direction[3] = {end[0] - origin[0], end[1] - origin[1], end[2] - origin[2]};
                const float length = std::sqrt(SquaredDistance(origin, end));
                if (length > 0)
                    for (float& each : direction)
                        each /= length;
                float normal[3], distance = 0;
                // Kind 1 is tried before kind 2 and the first hit ends the loop, so a hit in kind
                // 1 wins without any comparison with kind 2.
                for (int32_t kind : {1, 2})
                    if (skins->PickSkins(kind, origin, direction, skinPoint, normal, distance))
                    {
                        skinHit = true;
                        // The skin can be hit without a part being found for the point. The hit
                        // then still counts, with a null part.
                        skinPart = skins->FindPartInSkins(kind, skinPoint);
                        break;
                    }
            }
            const float skinDistance = skinHit ? SquaredDistance(origin, skinPoint) : -1.0f;
            if (worldPart && skinHit)
            {
                // When both parts carry flag 7, the part hit in the world wins whatever the
                // distances, and is marked so that the filter below keeps it.
                if (worldPart->HasFlag(7) && skinPart && skinPart->HasFlag(7))
                {
                    part = worldPart;
                    Copy(partPoint, hit.mPoint);
                    forced = true;
                }
                else if (worldDistance > skinDistance)
                {
                    part = skinPart;
                    Copy(partPoint, skinPoint);
                    onSkin = true;
                }
                else
                {
                    part = worldPart;
                    Copy(partPoint, hit.mPoint);
                }
            }
            else if (worldPart)
            {
                part = worldPart;
                Copy(partPoint, hit.mPoint);
            }
            else if (skinHit)
            {
                part = skinPart;
                Copy(partPoint, skinPoint);
                onSkin = true;
            }
        }
        // Both filters clear the part alone. The skin mark and the point stay, so a pick on the
        // skin can still be answered without a part.
        if (part && mbAvailablePartsOnly && !IsPartInPalette(part))
            part = nullptr;
        // Parts with flag 7 are answered only through the forced cases above.
        if (part && part->HasFlag(7) && !forced)
            part = nullptr;
    }

    // Decide between the two.
    auto partRecord = [&] {
        answer.mpPart = part;
        Copy(answer.mPoint, partPoint);
        answer.mbSkin = onSkin ? 1 : 0;
    };
    auto handleRecord = [&] {
        answer.mpHandle = handle;
        Copy(answer.mPoint, handlePoint);
    };
    if (!handle)
    {
        // A skin hit without a part is still recorded, which lets the caller tell it from a miss
        // by the skin mark.
        if (part || onSkin)
            partRecord();
    }
    else if (part)
    {
        // A part gets this far only beside a size handle, since other handles skip the part stage.
        // With the handle 3 units away and the part 4, 16 > 9 and the handle wins, unless the part
        // has flag 7 and mbHighlightFlagA is set.
        const float partDistance = SquaredDistance(origin, partPoint);
        if (partDistance > handleDistance)
        {
            if (part->HasFlag(7) && mbHighlightFlagA)
                partRecord();
            else
                handleRecord();
        }
        else
        {
            const cEditorRigblock* handlePart = handle->GetPart();
            // The part is as near or nearer, yet the handle wins if the part has a size handle and
            // either that is the handle hit or the handle's own part has a parent. A part without
            // a size handle wins here.
            const bool handleWins =
                part->mpSizeHandle && (CastToPartHandle(part->mpSizeHandle) == handle ||
                                       (handlePart && handlePart->GetParent()));
            if (handleWins)
                handleRecord();
            else
                partRecord();
        }
    }
    else
        handleRecord();

    // One of the two tools is enough to keep limb results. Otherwise a limb part, or a handle
    // whose part is in a limb, is taken out of the record while its point and skin mark stay, so
    // the pointers tell whether something was picked.
    if (!IsToolEnabled(kPartDragToolId) && !IsToolEnabled(kAimToolId))
    {
        const cEditorRigblock* handlePart = answer.mpHandle ? answer.mpHandle->GetPart() : nullptr;
        if (IsInLimb(answer.mpPart) || IsInLimb(handlePart))
        {
            answer.mpPart = nullptr;
            answer.mpHandle = nullptr;
        }
    }
    return answer;
}

// A plain yes or no that skips the preview options, palette filter and limb rule of PickPart.
// Skins of kind 1 are asked first, and a hit there answers even without a main world.
bool cAppModeEditorBase::RayHitsModel(float x, float y)
{
    float origin[3], end[3];
    if (!GetPickRay(x, y, origin, end))
        return false;
    if (IPartSkins* skins = GetLiveSkins())
    {
        float direction[3] = {end[0] - origin[0], end[1] - origin[1], end[2] - origin[2]};
        float hit[3], normal[3], distance = 0;
        if (skins->PickSkins(1, origin, direction, hit, normal, distance))
            return true;
    }
    IEditorModelWorld* world = GetMainModelWorld();
    if (!world)
        return false;
    EditorRayQuery parts;
    // No owner is resolved, so a hit on any instance in the parts group counts, whether or not a
    // part can be named for it.
    parts.mHitGroups = cGroupMasks(*world)({kParts});
    EditorRayHit hit;
    return world->RayQuery(origin, end, parts, hit);
}
