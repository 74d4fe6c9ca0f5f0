/*
 * Maps model points to window coordinates and works out which size handles are blocked from the
 * eye by the creature's skins. The occlusion test casts a ray from the viewer's eye through two
 * skins, takes the nearer hit and asks which part owns that spot. The refresh walk applies this
 * test down a subtree and only ever shows handles, while the reset walk hides them, so a handle
 * that has become blocked disappears only if a reset runs before the refresh. The variants from
 * the top start the same walks at the head of the part's chain. Picking goes the other way, from a
 * hit handle model back to its part.
 */
#include "editor/model/placement/HandleOcclusion.h"

#include "editor/model/handles/EditorPartHandle.h"
#include "editor/model/placement/ModelPartOperations.h"
#include "editor/model/placement/PlacementGeometry.h"
#include "editor/parts/EditorRigblock.h"
#include "editor/parts/IPartSkins.h"

#include "app/kernel/AppServiceTables.h"
#include "app/script/modes/AppModeManager.h"
#include "client/game/ClientNeighbours.h"
#include "graphics/world/IEditorModelWorld.h"
#include "graphics/world/IViewer.h"
#include "ui/windows/IUIWindowManager.h"

#include <cmath>

namespace {

IViewer* CurrentViewer()
{
    auto* modes = static_cast<AppModeManager*>(GetModeManager());
    return modes ? modes->GetViewer() : nullptr;
}

float Distance(const float a[3], const float b[3])
{
    return std::sqrt((a[0] - b[0]) * (a[0] - b[0]) + (a[1] - b[1]) * (a[1] - b[1]) + (a[2] - b[2]) * (a[2] - b[2]));
}

cEditorPartHandle* SizeHandleOf(const cEditorRigblock* part)
{
    return part ? CastToPartHandle(part->mpSizeHandle) : nullptr;
}

} // namespace

// Projected coordinates run from -1 to 1 with y upwards, while window y runs downwards, hence 1 -
// p[1]. In an 800 by 600 area, (0, 0.5) gives x = 400 and y = 150. The result is relative to the
// area's corner, as area[0] and area[1] are not added.
bool ProjectToScreen(const float point[3], float& x, float& y)
{
    IViewer* viewer = CurrentViewer();
    IUIWindowManager* windows = gClientNeighbours.mUIWindows;
    if (!viewer || !windows)
        return false;
    float p[3];
    viewer->ProjectPoint(point, p);
    float area[4] = {0, 0, 0, 0};
    windows->GetMainWindowArea(area);
    x = (p[0] + 1) * area[2] * 0.5f;
    y = (1 - p[1]) * area[3] * 0.5f;
    return true;
}

bool IsSizeHandleOccluded(cEditorPartHandle* handle, IPartSkins* skins)
{
    IViewer* viewer = CurrentViewer();
    if (!handle || !skins || !viewer)
        return false;
    float eye[3];
    float forward[3];
    float up[3];
    float right[3];
    viewer->GetAxes(eye, forward, up, right);
    float target[3];
    handle->GetAnchorPoint(target);
    float d[3] = {target[0] - eye[0], target[1] - eye[1], target[2] - eye[2]};
    const float l = std::sqrt(d[0] * d[0] + d[1] * d[1] + d[2] * d[2]);
    // An eye exactly on the anchor gives no direction to cast along, and dividing by the length
    // would fail; the handle then counts as visible.
    if (!(l > 0))
        return false;
    for (float& c : d)
        c /= l;
    float hit1[3];
    float hit2[3];
    float normal[3];
    float distance1 = 0;
    float distance2 = 0;
    const bool got1 = skins->PickSkins(1, eye, d, hit1, normal, distance1);
    const bool got2 = skins->PickSkins(2, eye, d, hit2, normal, distance2);
    if (!got1 && !got2)
        return false;
    // The nearer hit wins and a tie goes to skin 1. A distance is compared only when both picks
    // succeeded, since otherwise one of them means nothing.
    const bool useSecond = !got1 || (got2 && distance1 > distance2);
    const float* hit = useSecond ? hit2 : hit1;
    cEditorRigblock* x = skins->FindPartInSkins(useSecond ? 2 : 1, hit);
    cEditorRigblock* owner = handle->GetPart();
    // A hit must lie in front of the handle's ball to block it. With the model 10 away and a
    // radius of 1, a hit at 9.5 is dropped while one at 8 still counts.
    if (x && handle->GetTypeId() == cEditorPartHandle::kSizeHandleTypeId && handle->GetModelA() && owner)
    {
        const float w = Distance(eye, handle->GetModelA()->mTransform.mPosition);
        const float r = owner->GetSizeHandleRadius();
        if (Distance(hit, eye) > w - r)
            x = nullptr;
    }
    if (!x || x == owner)
        return false;
    // Under a body parent neither exemption applies, so both the parent and the siblings can block
    // the handle there.
    const cEditorRigblock* parent = owner ? owner->GetParent() : nullptr;
    if (parent && !parent->HasFlag(cEditorRigblock::kFlagBody))
    {
        if (x == parent)
            return false;
        for (const cEditorRigblock* sibling : parent->GetChildren())
            if (sibling == x)
                return false;
    }
    return true;
}

void RefreshSizeHandleOcclusion(cEditorRigblock* part, IPartSkins* skins)
{
    if (!part || (!part->mpSizeHandle && !part->HasFlag(8)))
        return;
    // A blocked handle is left in whatever state it had; nothing here hides it.
    if (cEditorPartHandle* handle = SizeHandleOf(part))
        if (!IsSizeHandleOccluded(handle, skins))
            handle->SetState(cEditorPartHandle::kStateFlashed, true);
    const tEditorVector<cEditorRigblock*> children = part->GetChildren();
    for (cEditorRigblock* child : children)
        RefreshSizeHandleOcclusion(child, skins);
}

void ResetSizeHandles(cEditorRigblock* part, const cEditorRigblock* spared)
{
    if (!part || (!part->mpSizeHandle && !part->HasFlag(8)))
        return;
    // Sparing covers this one handle only; the walk still goes on into the spared part's children.
    if (part != spared)
        if (cEditorPartHandle* handle = SizeHandleOf(part))
            handle->SetState(cEditorPartHandle::kStateHidden, true);
    const tEditorVector<cEditorRigblock*> children = part->GetChildren();
    for (cEditorRigblock* child : children)
        ResetSizeHandles(child, spared);
}

// A null chain top is harmless, as the walk returns at once on a null part.
void RefreshSizeHandleOcclusionFromTop(cEditorRigblock* part, IPartSkins* skins)
{
    RefreshSizeHandleOcclusion(cEditorRigblock::GetFlag8Or11ChainTop(part), skins);
}

void ResetSizeHandlesFromTop(cEditorRigblock* part, bool spareThisPart)
{
    ResetSizeHandles(cEditorRigblock::GetFlag8Or11ChainTop(part), spareThisPart ? part : nullptr);
}

cEditorRigblock* ResolveHandleHit(const EditorRayHit& hit, const float pickPoint[3])
{
    cEditorPartHandle* handle = CastToPartHandle(dynamic_cast<ICastRefCount*>(hit.mpOwnerObject));
    if (!handle)
        return nullptr;
    cEditorRigblock* owner = handle->GetPart();
    // Only size handles can coincide with the twin's, so other handles, and hits without a model
    // instance, resolve straight to the owner.
    if (!owner || !hit.mpInstance || handle->GetTypeId() != cEditorPartHandle::kSizeHandleTypeId)
        return owner;
    cEditorRigblock* twin = owner->GetTwin();
    cEditorPartHandle* shared = SizeHandleOf(twin);
    // When the twin's handle model lies within 0.01 of the one hit, the two cannot be told apart
    // by the pick, so the sign of the pick point's x chooses. An owner on side 1 picked at x =
    // -0.3 yields the twin.
    if (shared && shared->GetModelA() &&
        Distance(shared->GetModelA()->mTransform.mPosition, hit.mpInstance->mTransform.mPosition) < 0.01f)
        return Placement::SignOf(pickPoint[0]) != owner->GetSide() ? twin : owner;
    return owner;
}
