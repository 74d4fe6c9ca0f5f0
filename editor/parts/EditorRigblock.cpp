/*
 * Implements the life cycle, tree links, paint and visibility of an editor part. A parent's list
 * counts its children and each linked child counts its parent, so the two keep each other alive
 * until RemoveChild or Shutdown breaks the loop. Shutdown therefore comes before the last Release,
 * and the destructor frees what is left. Paint records are stored first and then pushed to the
 * render instance, while visibility changes go through the display state and the effect player.
 * Update advances the preview and retries seating a part on its parent.
 */
#include "editor/parts/EditorRigblock.h"
#include "editor/parts/RigblockCollections.h"

#include "editor/model/EditorEffectPlayer.h"
#include "editor/model/EditorModel.h"
#include "editor/model/EditorSingletons.h"
#include "editor/model/ModelDataConversion.h"
#include "editor/model/PaintMaterials.h"
#include "editor/model/handles/EditorPartHandle.h"
#include "editor/parts/IPartSkins.h"
#include "editor/parts/IRigblockHandle.h"

#include "Core/AxlKernel/memory/RefCountTemplate.h"
#include "app/kernel/PropertyList.h"
#include "effects/IEffectsWorld.h"
#include "graphics/world/IEditorModelWorld.h"

#include <algorithm>

namespace {

// The pointer is nulled before the Release, so code that runs during the release already finds it
// empty. A null pointer is left as it is.
template <class T>
void ReleaseAndClear(T*& pointer)
{
    if (T* held = pointer)
    {
        pointer = nullptr;
        held->Release();
    }
}

} // namespace

namespace {

// Effect keys of parts: counted up from 1, skipping 0 when the count wraps.
uint32_t NextEffectKey()
{
    static uint32_t sLast = 0;
    // After 0xFFFFFFFF the first increment gives 0 and the second makes the key 1.
    if (++sLast == 0)
        ++sLast;
    return sLast;
}

} // namespace

// The reference count starts at 0, so whoever creates a part must take the first reference with
// AddRef.
cEditorRigblock::cEditorRigblock() : mLifeTimer(Zo::StdC::Stopwatch::kUnitsTicks, false), mEffectKey(NextEffectKey())
{
    mLifeTimer.Start();
}

int32_t cEditorRigblock::AddRef()
{
    return Zo::IncrementCount(mRefCount);
}

int32_t cEditorRigblock::Release()
{
    const int32_t left = Zo::DecrementCount(mRefCount);
    if (left == 0)
        delete this;
    return left;
}

// Neither branch adds a reference. Each returns a pointer of exactly the type its id stands for,
// because the caller casts the void pointer straight back to that type, as FromRef does.
void* cEditorRigblock::Cast(uint32_t classId)
{
    if (classId == kClassId)
        return this;
    if (classId == kIRefCountCastId)
        return static_cast<ICastRefCount*>(this);
    return nullptr;
}

cEditorRigblock* cEditorRigblock::FromRef(ICastRefCount* ref)
{
    return ref ? static_cast<cEditorRigblock*>(ref->Cast(kClassId)) : nullptr;
}

// Goes through the part's world while it has one, otherwise through the owner recorded in the
// instance. Shutdown relies on the second way for mpOffsetInstance, which it frees after letting
// the world go.
void cEditorRigblock::FreeInstance(EditorInstance*& instance, bool remove)
{
    EditorInstance* held = instance;
    if (!held)
        return;
    instance = nullptr;
    if (mpModelWorld)
    {
        if (remove)
            mpModelWorld->RemoveInstance(held, 0);
        mpModelWorld->FreeInstance(held);
    }
    else if (held->mpOwner)
        held->mpOwner->FreeInstance(held);
}

void cEditorRigblock::Shutdown()
{
    if (mpModelWorld && mWorldRegistration)
        mpModelWorld->Unregister(&mWorldRegistration);
    mWorldRegistration = 0;
    mpObserver = nullptr;
    mObserverWord = 0;
    // Must run before the hover instance is freed below, because stopping the record can make the
    // hover copy again.
    if (mPreviewAnim.mbActive)
        StopPreviewRecord();
    mPreviewAnim.mbActive = 0;
    mPreviewAnim.mpOwner = nullptr;
    if (IEffectInstance* effect = mPreviewAnim.mpRunningEffect)
    {
        mPreviewAnim.mpRunningEffect = nullptr;
        effect->StopEffect(1);
        effect->Release();
    }
    // Set while the model is still linked, so a mirrored edit also hides the twin. Once mpModel is
    // null, flag changes on this part stay on this part.
    SetFlag(kFlagHidden, true);
    mpModel = nullptr;
    // The handles let their models go while the world they came from is still held.
    DetachHandles();
    ReleaseAndClear(mpPropList);
    FreeInstance(mpModelInstance, true);
    FreeInstance(mpHoverInstance, false);
    ReleaseAndClear(mpModelWorld);
    // Each pass takes the front child out of the list, which is what ends the loop. The child must
    // not be used after RemoveChild, which may drop its last reference.
    while (!mChildren.empty())
    {
        cEditorRigblock* child = mChildren.front();
        child->SetFlag(kFlagSnapped, false);
        RemoveChild(child);
    }
    if (mpParent)
        mpParent->RemoveChild(this);
    ReleaseAndClear(mpSizeHandle);
    FreeInstance(mpOffsetInstance, false);
    // Swapped into a local list first, so the member is already empty while the handles are
    // released.
    tEditorVector<IRigblockHandle*> deform;
    deform.swap(mDeformHandles);
    for (IRigblockHandle* handle : deform)
        if (handle)
            handle->Release();
    ReleaseAndClear(mpDirectionHandle);
    for (IRigblockHandle*& handle : mHandles)
        ReleaseAndClear(handle);
    if (mpAttachment)
        mpAttachment->Reset();
    for (RigblockSlot& slot : mSlots)
        if (slot.mpAttachment)
            slot.mpAttachment->Reset();
    // The primary role passes to the partner while the link still exists; after SetPaired(nullptr)
    // the partner could no longer be reached.
    if (mbPairedPrimary && mpPaired)
    {
        mpPaired->mbPairedPrimary = 1;
        mbPairedPrimary = 0;
    }
    SetPaired(nullptr);
    SetTwin(nullptr);
}

// Handles of another type fail the cast and are skipped. The handles stay referenced here; the
// callers release them later.
void cEditorRigblock::DetachHandles()
{
    auto detach = [](IRigblockHandle* held) {
        if (auto* handle = held ? static_cast<cEditorPartHandle*>(held->Cast(cEditorPartHandle::kTypeId)) : nullptr)
            handle->Detach();
    };
    detach(mpSizeHandle);
    detach(mpDirectionHandle);
    for (IRigblockHandle* held : mHandles)
        detach(held);
    for (IRigblockHandle* held : mDeformHandles)
        detach(held);
}

cEditorRigblock::~cEditorRigblock()
{
    delete mpAttachment;
    for (RigblockSlot& slot : mSlots)
        delete slot.mpAttachment;
    // Only takes the instance out of the drawing. Its use is given back further down, so the world
    // has to stay held until after that.
    if (mpModelInstance && mpModelWorld)
        mpModelWorld->RemoveInstance(mpModelInstance, 0);
    mObserverWord = 0;
    ReleaseAndClear(mPreviewAnim.mpRunningEffect);
    FreeInstance(mpOffsetInstance, false);
    ReleaseAndClear(mpSizeHandle);
    ReleaseAndClear(mpDirectionHandle);
    for (IRigblockHandle* handle : mDeformHandles)
        if (handle)
            handle->Release();
    mDeformHandles.clear();
    ReleaseAndClear(mpPaired);
    ReleaseAndClear(mpTwin);
    tEditorVector<cEditorRigblock*> children;
    children.swap(mChildren);
    for (cEditorRigblock* child : children)
    {
        if (child->mpParent == this)
            child->mpParent = nullptr; // the child's reference on this part is being torn down
        child->Release();
    }
    // A parent still linked here holds this part in its list, so this part cannot be dying
    // while it has one; the reference to it is dropped all the same.
    ReleaseAndClear(mpParent);
    for (IRigblockHandle*& handle : mHandles)
        ReleaseAndClear(handle);
    FreeInstance(mpHoverInstance, false);
    FreeInstance(mpModelInstance, false);
    ReleaseAndClear(mpModelWorld);
    ReleaseAndClear(mpPropList);
}

// ---- links

bool cEditorRigblock::IsSelfOrAncestor(const cEditorRigblock* part) const
{
    // Bounded: a tree already broken by a loop must not hang the test itself.
    const cEditorRigblock* walk = this;
    // Gives up after 100000 parts and then answers false.
    for (int steps = 0; walk && steps < 100000; ++steps, walk = walk->mpParent)
        if (walk == part)
            return true;
    return false;
}

void cEditorRigblock::AddChild(cEditorRigblock* child)
{
    if (!child || std::find(mChildren.begin(), mChildren.end(), child) != mChildren.end())
        return;
    // The part itself or an ancestor as a child would close a loop in the tree.
    if (IsSelfOrAncestor(child))
        return;
    // While edits are mirrored this also takes the child's twin from its parent. The old parent's
    // reference goes here, before the new one is taken, so the caller must hold its own reference
    // on a child that changes parents.
    if (child->mpParent)
        child->mpParent->RemoveChildMirrored(child);
    child->AddRef();
    mChildren.push_back(child);
    child->SetParent(this);
    if (child->HasFlag(kFlagSegment))
        SetFlag(kFlagChanged, true);
}

// With a twin of its own, the part hands the child's twin to that twin. Without one, a part in the
// body takes both children itself, though a segment part does so only at side 0. Body children are
// not mirrored.
void cEditorRigblock::AddChildMirrored(cEditorRigblock* child)
{
    AddChild(child);
    if (!child || !mpModel || !mpModel->GetMirrorEdits() || child->HasFlag(kFlagBody))
        return;
    if (mpTwin)
    {
        if (child->mpTwin)
            mpTwin->AddChild(child->mpTwin);
    }
    else if (child->mpTwin && IsInBody(this) && (!HasFlag(kFlagSegment) || mSide == 0))
        AddChild(child->mpTwin);
}

void cEditorRigblock::RemoveChild(cEditorRigblock* child)
{
    const auto found = std::find(mChildren.begin(), mChildren.end(), child);
    if (!child || found == mChildren.end())
        return;
    mChildren.erase(found);
    if (child->HasFlag(kFlagSegment))
    {
        SetFlag(kFlagChanged, true);
        child->SetFlag(kFlagChanged, true);
    }
    if (child->mpParent == this)
        child->SetParent(nullptr);
    if (cEditorSurfaceAttachment* attachment = child->mpAttachment)
    {
        // The attachment described a place on this part's surface, so it is reset and its triangle
        // unbound.
        attachment->Reset();
        attachment->mTriangle = -1;
    }
    // The list's reference is dropped last because the child is used up to here; this may delete
    // it.
    child->Release();
}

void cEditorRigblock::RemoveChildMirrored(cEditorRigblock* child)
{
    if (!child)
        return;
    child->AddRef(); // the removal may drop the last other reference
    RemoveChild(child);
    // The twin is removed from whatever parent it has, which need not be this part's twin.
    if (mpModel && mpModel->GetMirrorEdits() && !child->HasFlag(kFlagBody) && child->mpTwin &&
        child->mpTwin->mpParent)
        child->mpTwin->mpParent->RemoveChild(child->mpTwin);
    child->Release();
}

void cEditorRigblock::AdoptChildren(cEditorRigblock* other, bool show)
{
    if (!other)
        return;
    // Adding a child here erases it from other's list, so the loops walk a copy. The extra
    // reference on each child keeps it alive between leaving the old parent and joining this one.
    const tEditorVector<cEditorRigblock*> moving = other->mChildren;
    for (cEditorRigblock* child : moving)
        child->AddRef();
    for (cEditorRigblock* child : moving)
    {
        AddChildMirrored(child);
        if (show)
        {
            // Showing the moved children with their twins and subtrees belongs to the display
            // state; it is marked here for the editor's refresh.
            child->mbRefreshPending = 1;
        }
    }
    for (cEditorRigblock* child : moving)
        child->Release();
}

void cEditorRigblock::SetParent(cEditorRigblock* parent)
{
    if (parent == mpParent)
        return;
    if (parent)
        parent->AddRef();
    // The new parent is counted and stored before the old one is released, since that release may
    // delete the old parent.
    cEditorRigblock* old = mpParent;
    mpParent = parent;
    if (old)
        old->Release();
}

// ---- paint

bool cEditorRigblock::GetPaint(RigblockPaint& out, int32_t region) const
{
    // The list is sorted by region, so the search stops at the first entry not below the key. With
    // regions 2 and 5, asking for 3 stops at 5, which does not match, and the answer is false.
    const auto found = std::lower_bound(mPaints.begin(), mPaints.end(), region,
                                        [](const auto& entry, int32_t key) { return entry.first < key; });
    if (found == mPaints.end() || found->first != region)
        return false;
    out = found->second;
    return true;
}

RigblockPaint cEditorRigblock::GetPaintOrDefault(int32_t region) const
{
    RigblockPaint paint;
    GetPaint(paint, region);
    return paint;
}

namespace {

// The regions of a part are those its render object has in its world.
class cRenderRegions final : public IPaintRegionProvider
{
public:
    void AppendRegions(const cEditorRigblock* owner, tEditorVector<int32_t>& regions) override
    {
        // The regions are collected in a std::vector, as GetRenderRegions requires, and then
        // appended to the differently typed list.
        std::vector<int32_t> found;
        owner->GetRenderRegions(found);
        regions.insert(regions.end(), found.begin(), found.end());
    }
};

} // namespace

void cEditorRigblock::SetPaint(const RigblockPaint& paint, int32_t region)
{
    tEditorVector<int32_t> regions;
    cRenderRegions renderRegions;
    CollectPaintRegions(this, &renderRegions, &regions, region);
    for (const int32_t each : regions)
    {
        // The record must be stored first, because ApplyPaint reads it back from mPaints.
        FindOrAddPaint(mPaints, each) = paint;
        ApplyPaint(each);
    }
}

void cEditorRigblock::GetRenderRegions(std::vector<int32_t>& out) const
{
    if (mpModelInstance && mpModelWorld)
        mpModelWorld->GetPaintRegions(mpModelInstance, out);
}

// Without an instance or a world nothing is built, but the record stays and ApplyAllPaints can
// apply it later.
void cEditorRigblock::ApplyPaint(int32_t region)
{
    const RigblockPaint paint = GetPaintOrDefault(region);
    if (mpModelInstance && mpModelWorld)
        BuildPaintMaterial(paint.mPaintId, paint.mColor1, paint.mColor2, mpModelWorld, mpModelInstance, region);
}

void cEditorRigblock::ApplyAllPaints()
{
    const auto records = mPaints;
    for (const auto& entry : records)
        ApplyPaint(entry.first);
}

// Merges rather than replaces: regions that other has no record for keep their paint here. A
// record under -1 spreads over every region, and records for regions 0 and up come later in the
// order and overwrite it.
void cEditorRigblock::CopyPaintsFrom(const cEditorRigblock* other)
{
    if (!other)
        return;
    const auto records = other->mPaints; // a part may copy its own paint onto itself
    for (const auto& [region, paint] : records)
        SetPaint(paint, region);
}

// ---- visibility

bool cEditorRigblock::SetDisplayModeTree(uint32_t mode, bool force, bool withAttached)
{
    bool result = ApplyDisplayState(mode, force);
    if (!withAttached || HasFlag(kFlagBody) || mode == 3)
        return result;
    // Mode 0 becomes 2 for the attached parts when this part is hovered or selected; other modes
    // pass unchanged. A selected part in mode 0 thus gives them 2, and mode 4 stays 4.
    const uint32_t below = mode == 0 ? ((mbHovered || mbSelected) ? 2u : 0u) : mode;
    cRigblockList attached;
    CollectDescendants(this, attached);
    for (cEditorRigblock* part : attached.Parts())
        if (part != this)
            result = part->ApplyDisplayState(below, force) && result;
    return result;
}

bool cEditorRigblock::SetSelectedTree(bool value)
{
    if (!SetSelected(value))
        return false;
    SetDisplayModeTree(mDisplayMode, false, true);
    return true;
}

bool cEditorRigblock::SetHoveredTree(bool value, bool hideAll)
{
    if (!SetHovered(value, hideAll))
        return false;
    SetDisplayModeTree(mDisplayMode, false, true);
    return true;
}

void cEditorRigblock::SetVisible(bool visible, IPartSkins* skins)
{
    // Read before the flag changes, since both branches below depend on the earlier state.
    const bool wasHidden = HasFlag(kFlagHidden);
    SetFlag(kFlagHidden, !visible);
    cEditorEffectPlayer* player = GetEditorEffectPlayer();
    const PartBox box = GetBoundingBox(0, false, false);
    float centre[3];
    box.GetCentre(centre);
    Transform placed;
    placed.SetScale(box.DiagonalLength());
    if (!visible)
    {
        SetDisplayModeTree(1, false, true);
        if (skins && HasFlag(kFlagOwnSkin))
            skins->SetMaterialForPart(this, kMaterialPartHidden);
        if (mbShown && player)
        {
            // Hiding a part again while its effect is still found does not restart the effect;
            // only its transform is updated below.
            if (!(wasHidden && player->FindEffect(mEffectKey)))
            {
                player->StopEffect(mEffectKey, 1);
                // The returned reference is dropped at once; the effect is reached later through
                // mEffectKey.
                if (IEffectInstance* effect = player->PlayEffectAtRigblock(kEffectHide, true, this, mEffectKey))
                    effect->Release();
            }
            if (HasFlag(42))
                for (int i = 0; i < 3; ++i)
                    centre[i] += mAsideOffset[i];
            placed.SetPosition(centre);
            player->SetEffectTransform(mEffectKey, placed);
        }
        return;
    }
    ApplyDisplayState(0, false);
    if (skins && HasFlag(kFlagOwnSkin))
        skins->SetMaterialForPart(this, kMaterialPartShown);
    SetFlag(kFlagShown, true);
    // A part that was already visible plays no show effect.
    if (!wasHidden || !player)
        return;
    // Ends whatever still runs under the key, such as the hide effect, even if the part is not
    // drawn.
    player->StopEffect(mEffectKey, 1);
    if (mbShown)
    {
        placed.SetPosition(centre);
        placed.SetRotation(mOrientation);
        if (IEffectInstance* effect = player->PlayEffectWithTransform(kEffectShow, true, placed, mEffectKey))
            effect->Release();
    }
}

// ---- per frame

void cEditorRigblock::Update(uint32_t elapsedMs)
{
    // The preview counts in seconds, so 16 ms become 0.016.
    if (mPreviewAnim.mbActive)
        AdvancePreview(static_cast<float>(elapsedMs) * 0.001f);
    if (mbShown || mbNeedsUpdate)
    {
        mbNeedsUpdate = 0;
        if (mbSettling)
        {
            // Settling ends on success, under a parent with its own skin, or after six failed
            // tries. A part without a parent keeps waiting.
            if (mSettleFrames > 5 || (mpParent && mpParent->HasFlag(kFlagOwnSkin)))
                mbSettling = 0;
            else if (mpParent)
            {
                float direction[3];
                GetAttachDirection(true, direction);
                // The pick origin is relative to the part's position, so the position is added to
                // get the point for the ray.
                const float point[3] = {mPosition[0] + mTrianglePickOrigin[0], mPosition[1] + mTrianglePickOrigin[1],
                                        mPosition[2] + mTrianglePickOrigin[2]};
                if (SnapToParentSurface(direction, point))
                    mbSettling = 0;
                else if (++mSettleFrames == 5)
                    GetParentDirection(mTriangleDirection);
            }
        }
    }
    // Runs on every update, shown or not, so the instance's anchor follows changes in
    // mBoneTransformA.
    if (HasFlag(kFlagAnchored) && mpModelInstance && mpModelWorld)
        mpModelWorld->SetInstanceAnchor(mpModelInstance, &mBoneTransformA, 0);
}
