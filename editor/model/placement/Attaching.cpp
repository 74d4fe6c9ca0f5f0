/*
 * Moves parts on and off the ends of other parts and keeps siblings, mirrored twins, handles and
 * limb chains in step with each move. AttachTo hides what was docked at an end, and Detach shows
 * it again or makes a replacement; ReattachToPick chooses between them from a ray. A second group
 * swaps a part in for another by pushing the other aside, with flag 42 marking parts in that
 * condition until RestoreSetAside clears it. RemoveInvalidParts is the clean-up that takes parts
 * not shown out of the model, so hiding a part also makes it a candidate for removal there.
 */
#include "editor/model/placement/Attaching.h"

#include "editor/model/EditorEffectPlayer.h"
#include "editor/model/EditorModel.h"
#include "editor/model/EditorSingletons.h"
#include "editor/model/handles/EditorChain.h"
#include "editor/model/handles/EditorPartHandle.h"
#include "editor/model/placement/ModelPartOperations.h"
#include "editor/model/placement/OrientationFrames.h"
#include "editor/model/placement/PartEvents.h"
#include "editor/model/placement/Picking.h"
#include "editor/model/placement/PlacementGeometry.h"
#include "editor/model/placement/PlacementMessages.h"
#include "editor/model/placement/SurfaceSnapping.h"
#include "editor/model/placement/SymmetricTwins.h"
#include "editor/parts/EditorRigblock.h"
#include "editor/parts/RigblockCollections.h"

#include "app/kernel/AppServiceTables.h"
#include "app/kernel/IPropertyManager.h"
#include "app/kernel/PropertyList.h"
#include "effects/IEffectsWorld.h"
#include "graphics/core/maths/Matrix.h"
#include "graphics/world/IEditorModelWorld.h"

#include <cmath>

namespace {

constexpr int kFlagSetAside = 42;
constexpr uint32_t kPropertyModelLeft = 0x18C1DBE0u;
constexpr uint32_t kPropertyModelRight = 0x0F48EB09u;
constexpr uint32_t kPropertyModelCentre = 0x3A3B9D21u;

void PlayAtPart(uint32_t effectId, const cEditorRigblock* part)
{
    if (cEditorEffectPlayer* player = GetEditorEffectPlayer())
        if (IEffectInstance* effect = player->PlayEffectAtRigblock(effectId, false, part, 0))
            effect->Release();
}

void HideSizeHandle(IRigblockHandle* handle)
{
    if (cEditorPartHandle* size = CastToPartHandle(handle))
        size->SetState(cEditorPartHandle::kStateHidden, false);
}

void EndPoint(const cEditorRigblock* part, float out[3])
{
    // The end of a part is the position of its offset instance, which must exist; AttachTo and
    // EnsureEndPart check for it before calling.
    for (int i = 0; i < 3; ++i)
        out[i] = part->mpOffsetInstance->mTransform.mPosition[i];
}

bool MirrorsEdits(const cEditorModel* model) { return model && model->GetMirrorEdits() != 0; }

// Whether a segment parent's chain is rebuilt after a part docks at it or leaves it.
bool RebuildsChainOnDock(const cEditorRigblock* parent)
{
    return parent->HasFlag(cEditorRigblock::kFlagSegment) &&
           (parent->SelfOrAncestorHasFlags() || cEditorRigblock::HasMirroredFlag15Root(parent)) &&
           !cEditorRigblock::SelfOrAncestorHasFlag8(parent);
}

// Builds a chain over the part, runs the step before solving, solves it, refreshes the handle
// bounds and clears it.
template <class Step>
void RebuildChain(cEditorRigblock* part, Step before)
{
    // Null is accepted so that callers can pass GetTwin() directly.
    if (!part)
        return;
    cEditorChain chain;
    chain.Build(part, false, false);
    // The step sits between building and solving because it adjusts the home positions of the
    // parts the chain has just gathered, and the solve has to start from them.
    before(chain);
    chain.Solve();
    chain.RefreshPartHandleBounds();
    chain.Clear();
}

void SetAsideOne(cEditorRigblock* part, const float offset[3])
{
    part->SetSetAsideOffsetMirrored(offset);
    // Flags from 32 upwards live in the second word, so flag 42 is bit 42 - 32 = 10 there. The
    // twin gets the flag as well, which makes a later SetAside or RestoreSetAside see the pair in
    // one condition.
    part->mFlags[1] |= 1u << (kFlagSetAside - 32);
    part->Hide(false, false);
    if (cEditorRigblock* twin = part->GetTwin())
        twin->mFlags[1] |= 1u << (kFlagSetAside - 32);
}

void RestoreOne(cEditorRigblock* part)
{
    const float zero[3] = {0, 0, 0};
    // Undoes SetAsideOne step by step: zero offset, flag cleared on both sides, part shown.
    part->SetSetAsideOffsetMirrored(zero);
    part->mFlags[1] &= ~(1u << (kFlagSetAside - 32));
    part->Show(false, false);
    if (cEditorRigblock* twin = part->GetTwin())
        twin->mFlags[1] &= ~(1u << (kFlagSetAside - 32));
}

} // namespace

const Zo::ResourceKey& DefaultEndPartKey()
{
    // Built on the first call and kept for the rest of the run, so the returned reference stays
    // valid.
    static const Zo::ResourceKey sKey{kDefaultEndPartInstance, 0, kDefaultEndPartGroup};
    return sKey;
}

// Docks part at the parent's end. The siblings are dealt with first, then the link is made, and
// the position, side and chains follow, since each of those relies on the parent being set.
void AttachTo(cEditorRigblock* part, cEditorRigblock* parent)
{
    if (!part || !parent || !parent->mpOffsetInstance)
        return;
    cEditorModel* model = part->GetModel();
    float muscle = 1.0f;
    float hiddenPrice = 0;
    bool notice = false;
    // A copy, so that hiding children and adding the new one cannot disturb the loop.
    const tEditorVector<cEditorRigblock*> docked = parent->GetChildren();
    for (cEditorRigblock* child : docked)
    {
        if (child == part)
            continue;
        // The new part inherits the muscle scale of a sibling with a size handle, snapped or not,
        // and the last one found wins. With no such sibling the target stays 1.0.
        if (child->mpSizeHandle)
        {
            muscle = child->GetBaseMuscleScale();
            child->SetHomePosition(child->mPosition[0], child->mPosition[1], child->mPosition[2]);
        }
        if (!child->HasFlag(cEditorRigblock::kFlagSnapped))
            continue;
        HideSizeHandle(child->mpSizeHandle);
        if (!child->HasFlag(cEditorRigblock::kFlagSegment))
        {
            // Segments stay visible, while other snapped siblings make room. The price of each
            // hidden subtree is summed, but the message goes out only if at least one of them
            // lacks flag 20.
            child->Hide(true, true);
            hiddenPrice += static_cast<float>(GetSubtreePrice(child, 1));
            if (!child->HasFlag(20))
                notice = true;
        }
    }
    if (notice)
        SendPlacementMessage(kMsgEditorPartAttached, new cEditorPartAttachedMessage(part, parent, hiddenPrice));

    EditorInstance* end = parent->mpOffsetInstance;
    // Holds a use of the end instance while the parent is changed and its chain rebuilt. The
    // decrement at the bottom matches it, so a return added in between would leave the count one
    // too high.
    ++end->mUseCount;
    parent->AddChildMirrored(part);
    cEditorRigblock::PropagateFlag58(part);
    part->SetFlag(cEditorRigblock::kFlagSnapped, true);
    // The chain call takes a difference, not a target: a sibling at 1.4 and a part at 1.0 give a
    // change of +0.4.
    if (part->mpSizeHandle)
        ChangeMuscleScaleThroughChain(part->mpSizeHandle, muscle - part->GetBaseMuscleScale());

    bool keepOwn = false;
    Matrix3 orientation = parent->mOrientation;
    // Parts with flag 4 take their orientation from the parent, apart from a segment with a
    // qualifying child, which keeps its own base orientation like the parts without the flag.
    // keepOwn records that choice for the side switch further down.
    if (part->HasFlag(4))
    {
        if (part->HasFlag(cEditorRigblock::kFlagSegment))
        {
            if (part->HasChildWithFlag12NotFlag20())
            {
                orientation = part->mBaseOrientation;
                keepOwn = true;
            }
            else if (parent->HasFlag(8))
            {
                Matrix3 turn;
                // A quarter turn, -90 degrees in radians, about the parent's first axis.
                Matrix3FromAngleAxis(turn, parent->mOrientation.Row(0), -1.5707964f);
                orientation *= turn;
            }
        }
        else if (part->HasFlag(44))
            Placement::FrameFromUpAndSide(orientation, parent->mOrientation, parent->GetSide());
    }
    else
    {
        orientation = part->mBaseOrientation;
        keepOwn = true;
    }
    float endPoint[3];
    EndPoint(parent, endPoint);
    part->MoveTo(endPoint, orientation, false);

    // The side is compared after the move because docking may have carried the part across the
    // middle. A part stored as left that now computes as right is switched so that its twin falls
    // on the other side.
    if (MirrorsEdits(model) && part->ComputeSide() != part->GetSide())
        part->SwitchSide(part->ComputeSide(), keepOwn, true, false, nullptr);
    PlayAtPart(kEffectPartAttach, part);
    HideSizeHandle(part->mpSizeHandle);
    if (MirrorsEdits(model) && part->GetTwin())
        HideSizeHandle(part->GetTwin()->mpSizeHandle);
    UpdateTwinVisibility(part, false);

    if (RebuildsChainOnDock(parent))
    {
        // The docked arrangement becomes the new home for the chain. The twin's chain gets the
        // same treatment unless the part carries flag 57 or 58.
        RebuildChain(part, [](cEditorChain& chain) { chain.SetHomePositions(); });
        if (!part->TestFlags57Or58())
            RebuildChain(part->GetTwin(), [](cEditorChain& chain) { chain.SetHomePositions(); });
    }
    if (part->HasFlag(cEditorRigblock::kFlagOwnSkin))
        part->SetFlag(cEditorRigblock::kFlagChanged, true);
    if (part->GetParent() && part->GetParent()->HasFlag(cEditorRigblock::kFlagOwnSkin))
        part->GetParent()->SetFlag(cEditorRigblock::kFlagOwnSkin, true);
    --end->mUseCount; // the parent still holds its own use
}

// Undocks part and returns what now stands at the parent's end: the last snapped sibling shown
// again, or else a newly made replacement. The result is null when part has no parent, or when
// nothing was there and nothing could be made. The returned pointer carries no reference of its
// own.
cEditorRigblock* Detach(cEditorRigblock* part, const Zo::ResourceKey* key)
{
    cEditorRigblock* parent = part ? part->GetParent() : nullptr;
    if (!parent)
        return nullptr;
    cEditorModel* model = part->GetModel();
    // Keeps the parent alive while its child is removed and its chain rebuilt; the Release near
    // the end balances it.
    parent->AddRef();
    part->SetFlag(cEditorRigblock::kFlagSnapped, false);
    HideSizeHandle(part->mpSizeHandle);
    if (MirrorsEdits(model) && part->GetTwin())
        HideSizeHandle(part->GetTwin()->mpSizeHandle);
    parent->RemoveChildMirrored(part);
    PlayAtPart(kEffectPartDetach, part);
    cEditorRigblock::PropagateFlag58(part);

    cEditorRigblock* result = nullptr;
    IRigblockHandle* lastHandle = nullptr;
    const tEditorVector<cEditorRigblock*> children = parent->GetChildren();
    for (cEditorRigblock* child : children)
    {
        if (!child->HasFlag(cEditorRigblock::kFlagSnapped))
            continue;
        // Reverses the hiding done by AttachTo. When several snapped siblings remain, each is
        // shown and the last becomes the result.
        child->Show(true, true);
        UpdateTwinVisibility(child, false);
        result = child;
        if (child->mpSizeHandle)
            lastHandle = child->mpSizeHandle;
    }
    HideSizeHandle(lastHandle);

    // A replacement is made just for an end left without a snapped child, and only if the parent
    // has flag 5.
    if (!result && parent->HasFlag(5))
    {
        cEditorRigblock* made = nullptr;
        if (key)
        {
            // The given key is the fallback. If its property list names a model for the side the
            // part is on, that one is used: a negative side looks up the left id, a positive one
            // the right id and zero the centre id.
            Zo::ResourceKey use = *key;
            cPropertyList* properties = nullptr;
            if (IPropertyManager* manager = GetPropertyManager())
                manager->GetPropertyList(key->mInstance, key->mGroup, properties);
            const int32_t side = cEditorRigblock::SideOf(part->mPosition[0]);
            const uint32_t id = side < 0 ? kPropertyModelLeft : side > 0 ? kPropertyModelRight : kPropertyModelCentre;
            if (properties)
            {
                if (properties->HasProperty(id))
                    cPropertyList::GetKey(properties, id, use);
                properties->Release();
            }
            made = new cEditorRigblock;
            // This reference belongs to the function and is dropped once the model and the parent
            // have taken theirs.
            made->AddRef();
            made->SetSide(side);
            made->Setup(use.mInstance, use.mGroup, part->mpModelWorld, part->mpObserver, part->GetModelValue(), true,
                        true, true);
        }
        else
        {
            // Without a key, the detached part itself names its replacement through its linked
            // block key.
            const Zo::ResourceKey linked{part->mLinkedBlockKey[0], part->mLinkedBlockKey[1], part->mLinkedBlockKey[2]};
            made = CreateRigblockFromKey(linked, part->mPosition, part->mpModelWorld, part->mpObserver,
                                         part->GetModelValue());
        }
        if (made)
        {
            if (model)
                model->AddRigblock(made);
            made->SetFlag(cEditorRigblock::kFlagSnapped, true);
            // The twin is made on the opposite side before the mirrored setters below run, so that
            // it exists when they do.
            if (part->GetTwin())
                CreateTwin(made, -made->GetSide());
            if (parent->TestFlags57Or58())
                cEditorRigblock::MakeAsymmetric(made);
            parent->AddChildMirrored(made);
            // The pose is taken from the detached part, so the replacement appears where that part
            // was, at the same scale and handle weights.
            made->SetOrientationMirrored(part->mUserOrientation);
            made->SetTransformMirrored(part->mBaseOrientation);
            made->SetPosition(part->mPosition);
            made->SetScaleMirrored(part->mScale, false, false);
            made->CopyHandleWeights(part);
            made->SetFlag(cEditorRigblock::kFlagOnPlane, part->HasFlag(cEditorRigblock::kFlagOnPlane));
            UpdateTwinVisibility(made, false);
            // The side was first taken from the detached part's position and may not suit the
            // placed replacement. The two asymmetry flags are cleared for the switch and then set
            // from the parent, so their final values do not depend on whether a switch happened.
            if (key && made->ComputeSide() != made->GetSide())
            {
                made->SetFlag(cEditorRigblock::kFlagAsymmetric, false);
                made->SetFlag(cEditorRigblock::kFlagAsymmetricInherited, false);
                made->SwitchSide(made->ComputeSide(), false, true, false, nullptr);
            }
            made->SetFlag(cEditorRigblock::kFlagAsymmetric, parent->HasFlag(cEditorRigblock::kFlagAsymmetric));
            made->SetFlag(cEditorRigblock::kFlagAsymmetricInherited,
                          parent->HasFlag(cEditorRigblock::kFlagAsymmetricInherited));
            result = made;
            made->Release(); // the model and the parent hold it
        }
    }
    if (RebuildsChainOnDock(parent))
    {
        // The counterpart of the home positions set in AttachTo, applied here to the parent
        // because the part is no longer in its chain.
        RebuildChain(parent, [](cEditorChain& chain) { chain.ResetHomePositions(); });
        RebuildChain(parent->GetTwin(), [](cEditorChain& chain) { chain.ResetHomePositions(); });
    }
    // Sent whether or not a replacement was made.
    SendPlacementMessage(kMsgEditorPartDetached, new cEditorPartDetachedMessage);
    parent->Release();
    return result;
}

// Follows the pointer ray: docks part at the target it hits, or undocks it when it hits none.
// Returns the target, or null after a miss, in which case outOffset is left as the caller had it.
cEditorRigblock* ReattachToPick(cEditorRigblock* part, tEditorVector<cEditorRigblock*>& made,
                                const tEditorVector<cEditorRigblock*>& excluded, const float start[3],
                                const float direction[3], bool parentOnly, bool requireEndFlags,
                                const Zo::ResourceKey* key, float outOffset[3])
{
    if (!part)
        return nullptr;
    float grab[3] = {0, 0, 0};
    cEditorRigblock* target = FindAttachTargetAlongRay(part, parentOnly, excluded, start, direction, grab, requireEndFlags);
    if (target)
    {
        // Still over the same parent, so nothing is detached or attached and no effect plays
        // again.
        if (target == part->GetParent())
            outOffset[0] = outOffset[1] = outOffset[2] = 0;
        else
        {
            AttachTo(part, target);
            // Measured after docking, when the part sits at the parent's end. A part at x = 2.0
            // grabbed at x = 1.5 gives an offset of 0.5.
            for (int i = 0; i < 3; ++i)
                outOffset[i] = part->mPosition[i] - grab[i];
        }
        return target;
    }
    // An unsnapped part missing a target needs no work. Otherwise the part standing in its place
    // is added to made, so that the caller knows about it.
    if (part->HasFlag(cEditorRigblock::kFlagSnapped))
        if (cEditorRigblock* replacement = Detach(part, key))
            made.push_back(replacement);
    return nullptr;
}

void EnsureEndPart(cEditorRigblock* part)
{
    if (!part || !part->GetModel() || !part->mpOffsetInstance)
        return;
    // Children are handled first, from a copy, because each call can add an end part and remove
    // others. The descent stops at a part without an offset instance.
    const tEditorVector<cEditorRigblock*> children = part->GetChildren();
    for (cEditorRigblock* child : children)
        EnsureEndPart(child);
    float end[3];
    EndPoint(part, end);
    cEditorModel* model = part->GetModel();
    const float reach = 0.067f * model->GetBoundsWidth();
    bool found = false;
    for (cEditorRigblock* child : part->GetChildren())
    {
        // Such a child does not count as filling the end. It is hidden here, and the
        // RemoveInvalidParts call below then collects it with the other parts that are not shown.
        if (child->HasFlag(20) && child->HasFlag(45))
        {
            child->Hide(false, false);
            continue;
        }
        if (child->HasFlag(cEditorRigblock::kFlagSnapped))
        {
            found = true;
            break;
        }
        const float d[3] = {child->mPosition[0] - end[0], child->mPosition[1] - end[1], child->mPosition[2] - end[2]};
        if (std::sqrt(d[0] * d[0] + d[1] * d[1] + d[2] * d[2]) > reach)
        {
            found = true;
            break;
        }
    }
    // The clean-up may take this very part out of the model, so both are held through it. That is
    // also why GetModel is tested again before anything is made.
    part->AddRef();
    model->AddRef();
    RemoveInvalidParts(model);
    if (!found && part->GetModel())
    {
        cEditorRigblock* made =
            CreateRigblockFromKey(DefaultEndPartKey(), end, part->mpModelWorld, part->mpObserver, part->GetModelValue());
        if (made)
        {
            model->AddRigblock(made);
            made->SetFlag(cEditorRigblock::kFlagSnapped, true);
            if (part->GetTwin())
                if (cEditorRigblock* twin = made->Duplicate(3, made->mpModelWorld, made->mpObserver))
                    twin->Release(); // the model holds the twin
            if (part->TestFlags57Or58())
                cEditorRigblock::MakeAsymmetric(made);
            part->AddChild(made);
            made->SetOrientationMirrored(part->mUserOrientation);
            made->SetTransformMirrored(part->mBaseOrientation);
            made->SetPosition(end);
            made->SetBaseMuscleScaleMirrored(made->GetBaseMuscleScale());
            // The new end part follows the visibility of its parent; showing it under a hidden
            // part would leave it standing alone.
            if (part->IsShown())
                made->Show(false, false);
            UpdateTwinVisibility(made, false);
            made->Release(); // the model and the part hold it
        }
    }
    model->Release();
    part->Release();
}

// Puts part where source is and pushes source aside. The position and base orientation are handed
// back for the caller to apply, and they are left unwritten when the result is false.
bool TakePlaceOf(cEditorRigblock* part, cEditorRigblock* source, float outPosition[3], Matrix3& outBase)
{
    if (!part)
        return false;
    if (!source)
    {
        // No source means the part has moved off whatever it was replacing, so the parts set aside
        // in its model come back.
        if (RestoreSetAsideParts(part->GetModel()))
            PlayAtPart(kEffectPartDetach, part);
        SendPlacementMessage(kMsgEditorPartDetached, new cEditorPartDetachedMessage);
        return false;
    }
    for (int i = 0; i < 3; ++i)
        outPosition[i] = source->mPosition[i];
    outBase = source->mBaseOrientation;
    // The part joins the source's parent and shares its attachment tracker, so both are tied to
    // the same surface. A source without a parent leaves the part without one too.
    if (source->GetParent() != part->GetParent())
    {
        if (cEditorRigblock* old = part->GetParent())
            old->RemoveChild(part);
        if (cEditorRigblock* parent = source->GetParent())
            parent->AddChild(part);
        part->SetAttachmentTracker(source->GetAttachmentTracker());
    }
    part->SetFlag(cEditorRigblock::kFlagOnPlane, source->HasFlag(cEditorRigblock::kFlagOnPlane));
    // A source already aside keeps its present offset, and the attach effect is not repeated on
    // later calls.
    if (source->HasFlag(kFlagSetAside))
        return true;
    PlayAtPart(kEffectPartAttach, part);
    float offset[3];
    GetClearanceOffset(offset, part, source);
    // SetAside reads the offset back from the source and its twin, so it has to be stored before
    // that call.
    source->SetSetAsideOffsetMirrored(offset);
    SetAside(source);
    return true;
}

float* GetClearanceOffset(float out[3], const cEditorRigblock* part, const cEditorRigblock* source)
{
    out[0] = out[1] = out[2] = 0;
    if (!part || !source)
        return out;
    // The box covers part and its descendants, so the source clears the whole group and not just
    // the part itself.
    PartBox merged = part->GetBoundingBox(1, false, false);
    cRigblockList below;
    CollectDescendants(part, below);
    for (const cEditorRigblock* other : below.Parts())
        merged.Unite(other->GetBoundingBox(1, false, false));
    const PartBox own = source->GetBoundingBox(1, false, false);
    int order[3];
    Placement::GetAxisOrder(source, order);
    const int i = order[0];
    float local[3] = {0, 0, 0};
    // Shifts the source along the first axis of its order, with 30 percent added. If the group's
    // minimum is -0.5 and the source's maximum is 1.0, the shift is -1.5 * 1.3 = -1.95, which puts
    // the source's maximum at -0.95, clear of the group by 0.45.
    local[i] = (merged.mMin[i] - own.mMax[i]) * 1.3f;
    // The shift was worked out along a local axis, so it is turned by the source's orientation
    // before it is returned.
    Placement::RowTimesMatrix(out, local, source->mOrientation);
    return out;
}

// Hides source, its descendants and the twin's side under flag 42. A part already flagged is left
// alone, so repeated calls do nothing.
void SetAside(cEditorRigblock* source)
{
    if (!source || source->HasFlag(kFlagSetAside))
        return;
    if (GetEditorUIAnimator())
    {
        // Copied because SetAsideOne passes the offset to a setter on the same part. The
        // descendants share this one value, so the group moves as a unit.
        const float offset[3] = {source->mAsideOffset[0], source->mAsideOffset[1], source->mAsideOffset[2]};
        cRigblockList below;
        CollectDescendants(source, below);
        SetAsideOne(source, offset);
        for (cEditorRigblock* part : below.Parts())
            SetAsideOne(part, offset);
        if (cEditorRigblock* twin = source->GetTwin())
        {
            // The twin's side uses the offset stored on the twin, not the source's, because the
            // two sides move in mirrored directions.
            const float mirrored[3] = {twin->mAsideOffset[0], twin->mAsideOffset[1], twin->mAsideOffset[2]};
            cRigblockList twinBelow;
            CollectDescendants(twin, twinBelow);
            SetAsideOne(twin, mirrored);
            for (cEditorRigblock* part : twinBelow.Parts())
                SetAsideOne(part, mirrored);
        }
    }
    UpdateTwinVisibility(source, false);
    RefreshPlacementValidity(source, nullptr, nullptr, false, true, true);
}

bool RestoreSetAside(cEditorRigblock* source)
{
    if (!source || !source->HasFlag(kFlagSetAside))
        return false;
    if (GetEditorUIAnimator())
    {
        cRigblockList below;
        CollectDescendants(source, below);
        RestoreOne(source);
        for (cEditorRigblock* part : below.Parts())
            RestoreOne(part);
        // A part with flag 57 or 58 does not bring the twin's descendants back with it.
        if (cEditorRigblock* twin = source->GetTwin(); twin && !source->TestFlags57Or58())
        {
            cRigblockList twinBelow;
            CollectDescendants(twin, twinBelow);
            RestoreOne(twin);
            for (cEditorRigblock* part : twinBelow.Parts())
                RestoreOne(part);
        }
    }
    // A second attempt with different arguments, for a source that is still not shown after the
    // steps above.
    if (!source->IsShown())
        source->Show(true, true);
    UpdateTwinVisibility(source, false);
    RefreshPlacementValidity(source, nullptr, nullptr, false, true, true);
    PlayAtPart(kEffectPartDetach, source);
    return true;
}

bool RestoreSetAsideParts(cEditorModel* model)
{
    if (!model)
        return false;
    bool any = false;
    // Restoring a source clears the flag on its descendants too, so when the walk reaches them
    // they return false at once and the effect is not played for each.
    const tEditorVector<cEditorRigblock*> parts = model->GetRigblocks();
    // The call stands before the or, so it runs for each part; with the operands swapped, the loop
    // would stop restoring after the first success.
    for (cEditorRigblock* part : parts)
        any = RestoreSetAside(part) || any;
    return any;
}

void RemoveInvalidParts(cEditorModel* model)
{
    if (!model)
        return;
    // Mirrored editing is switched off so that each part is treated singly, with the twins handled
    // explicitly below. The old setting is put back on the last line, so an early return must not
    // be added in between.
    const uint8_t mirror = model->GetMirrorEdits();
    model->SetMirrorEdits(0);
    for (cEditorRigblock* part : model->GetRigblocks())
    {
        if (!part->IsShown())
            part->SetFlag(cEditorRigblock::kFlagHidden, true);
        // A visible centre segment with an offset instance needs no twin, so the twin is marked
        // for removal. Of two such parts the first one met survives, because the one it marks no
        // longer passes this test.
        if (part->HasFlag(cEditorRigblock::kFlagSegment) && !part->HasFlag(cEditorRigblock::kFlagHidden) &&
            part->mpOffsetInstance && part->GetSide() == 0 && part->GetTwin())
            part->GetTwin()->SetFlag(cEditorRigblock::kFlagHidden, true);
    }
    // The list is gathered before anything is removed, since RemoveRigblock changes the model's
    // own list.
    cRigblockList invalid;
    for (cEditorRigblock* part : model->GetRigblocks())
        if (part->HasFlag(cEditorRigblock::kFlagHidden))
            invalid.Append(part);
    for (cEditorRigblock* part : invalid.Parts())
    {
        cEditorRigblock* twin = part->GetTwin();
        // When a centre part goes but its twin stays, the children move to the twin instead of
        // being left under a removed part. Unless the twin has its own skin, each is snapped again
        // to the surface it now sits on.
        if (part->GetSide() != 0 || !twin || twin->HasFlag(cEditorRigblock::kFlagHidden))
            continue;
        // A copy, because handing a child to the twin takes it away from this list.
        const tEditorVector<cEditorRigblock*> children = part->GetChildren();
        for (cEditorRigblock* child : children)
        {
            twin->AddChild(child);
            if (!twin->HasFlag(cEditorRigblock::kFlagOwnSkin))
            {
                float direction[3], point[3];
                child->GetAttachDirection(true, direction);
                child->GetAttachPoint(true, point);
                child->SnapToParentSurface(direction, point);
            }
        }
    }
    float total = 0;
    float centre[3] = {0, 0, 0};
    float weight = 0;
    bool anyCounted = false;
    cRigblockList paid;
    for (cEditorRigblock* part : invalid.Parts())
    {
        bool counted = false;
        cEditorRigblock* twin = part->GetTwin();
        // A twin pair is priced once, and only when both halves are going. For a pair priced at
        // 50, the first half adds 50 and enters the twin in paid, and the second adds nothing.
        // Parts with flag 20 are not priced at all.
        if (!part->HasFlag(20) && !paid.Contains(part) && (!twin || twin->HasFlag(cEditorRigblock::kFlagHidden)))
        {
            float price = static_cast<float>(part->GetPrice());
            // The same rule for parts linked by GetPaired: if the partner is also leaving, it is
            // entered as paid, and if it stays the price becomes 0, though the part still counts
            // as removed.
            if (part->TestFlags57Or58() && part->GetPaired())
            {
                if (invalid.Contains(part->GetPaired()))
                    paid.Append(part->GetPaired());
                else
                    price = 0;
            }
            total += price;
            counted = true;
            anyCounted = true;
            if (twin)
                paid.Append(twin);
            const PartBox box = part->GetBoundingBox(0, false, false);
            float boxCentre[3];
            box.GetCentre(boxCentre);
            const float d[3] = {box.mMax[0] - box.mMin[0], box.mMax[1] - box.mMin[1], box.mMax[2] - box.mMin[2]};
            // The box diagonal is the weight, so larger parts pull the centre towards them.
            // Diagonals of 1 at x = 0 and 3 at x = 4 give (0 * 1 + 4 * 3) / 4 = 3.
            const float t = std::sqrt(d[0] * d[0] + d[1] * d[1] + d[2] * d[2]);
            for (int i = 0; i < 3; ++i)
                centre[i] += boxCentre[i] * t;
            weight += t;
        }
        // The message and the effect stop both need the part's ids and key, so they come before
        // the removal.
        SendPlacementMessage(kMsgEditorPartRemoved, new cEditorPartRemovedMessage(part, part->mBlockGroupId,
                                                                                  part->mBlockInstanceId, counted));
        if (cEditorEffectPlayer* player = GetEditorEffectPlayer())
            player->StopEffect(part->GetEffectKey(), 0);
        model->RemoveRigblock(part, false);
    }
    if (anyCounted)
    {
        // Flat boxes weigh nothing: without any weight the centre is the origin.
        float weighted[3] = {0, 0, 0};
        if (weight > 0)
            for (int i = 0; i < 3; ++i)
                weighted[i] = centre[i] / weight;
        SendPlacementMessage(kMsgEditorPartsRemoved, new cEditorPartsRemovedMessage(total, weighted));
    }
    model->SetMirrorEdits(mirror);
}

void RemoveInvalidPartsOfModel(cEditorRigblock* part)
{
    cEditorModel* model = part ? part->GetModel() : nullptr;
    if (!model)
        return;
    // The removals can include the part through which the model was reached, so the model is held
    // until the clean-up has finished.
    model->AddRef();
    RemoveInvalidParts(model);
    model->Release();
}

// Solves the chain of each limb collected from part, with onePerPair passed on to the collector.
// Home positions are left as they are and handle bounds are not refreshed, unlike in RebuildChain.
void RebuildChainLimbLinks(cEditorRigblock* part, bool onePerPair)
{
    if (!part)
        return;
    tRigblockPointers limbs;
    CollectChainLimbs(part, limbs, onePerPair);
    for (cEditorRigblock* limb : limbs)
    {
        if (!limb || !limb->HasFlag(cEditorRigblock::kFlagSegment))
            continue;
        // Each limb gets its own chain object, so nothing gathered for one limb carries over to
        // the next.
        cEditorChain chain;
        chain.Build(limb, false, false);
        chain.Solve();
        chain.Clear();
    }
}
