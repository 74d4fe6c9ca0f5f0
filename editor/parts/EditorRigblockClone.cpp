// Cloning a part (alone or with its subtree, plain or mirrored), reloading it from its block,
// giving it another block and switching it to the other side of the mirror plane.

#include "editor/parts/EditorRigblock.h"
#include "editor/parts/RigblockCollections.h"

#include "editor/model/EditorModel.h"
#include "editor/model/MirrorOrientation.h"
#include "editor/model/handles/EditorDeformHandle.h"
#include "editor/model/placement/PlacementGeometry.h"

#include "app/kernel/PropertyList.h"

#include <algorithm>

namespace {

// The handles' weights and channels, in handle order, into the part's saved lists.
void SaveHandleWeights(cEditorRigblock* part)
{
    // Without live handles the saved lists are the only record of the weights, so they are kept
    // instead of cleared.
    if (part->mDeformHandles.empty())
        return;
    part->mSavedHandleWeights.clear();
    part->mSavedHandleChannels.clear();
    for (int32_t i = 0; i < static_cast<int32_t>(part->mDeformHandles.size()); ++i)
        if (const cEditorDeformHandle* handle = part->GetDeformHandle(i))
        {
            // Both lists grow together, so one index means the same handle in both. Null handles
            // are skipped, which can make the lists shorter than mDeformHandles.
            part->mSavedHandleWeights.push_back(handle->mWeight);
            part->mSavedHandleChannels.push_back(handle->mSpec.mChannelId);
        }
}

void SetFlagLike(cEditorRigblock* target, const cEditorRigblock* source, int bit)
{
    // Copies a cleared bit as well as a set one, so it can also switch a flag off in the target.
    target->SetFlag(bit, source->HasFlag(bit));
}

} // namespace

// Kinds 0 and 1 copy this part alone, kinds 2 and 3 its subtree; 1 and 3 mirror the copy. The
// subtree kinds call the single kinds for the root and themselves for the children. The caller
// receives one reference and must release it.
cEditorRigblock* cEditorRigblock::Clone(int32_t kind, IEditorModelWorld* world, cEditorModelObserver* observer)
{
    if (kind == 2 || kind == 3)
    {
        // 1.
        if (!mpModel)
            return nullptr;
        // 2. The root copy.
        cEditorRigblock* root = Clone(kind == 2 ? 0 : 1, world, observer);
        if (!root)
            return nullptr;
        // Children are cloned with the same kind, so each copied child enters the model through
        // this same line.
        mpModel->AddRigblock(root);
        if (kind == 3)
        {
            // A mirrored subtree copy becomes the twin and partner of the part it came from; a
            // plain one gets no such link here.
            root->SetTwin(this);
            root->SetPaired(this);
        }
        // 3. The children to copy: own ones, then the twin's asymmetric ones.
        tEditorVector<cEditorRigblock*> sources = mChildren;
        if (mpTwin)
            for (cEditorRigblock* child : mpTwin->mChildren)
                if (child->TestFlags57Or58())
                    sources.push_back(child);
        // The references keep the sources alive while the loop below changes links and
        // attachments; the matching releases come just before the return.
        for (cEditorRigblock* child : sources)
            child->AddRef();
        // 4. Each child's copy under the root copy.
        for (cEditorRigblock* child : sources)
        {
            cEditorRigblock* copy = child->Clone(kind, world, observer);
            if (!copy)
                continue;
            // The parent link must exist before SetSide(-2), which lets the parent's side overrule
            // the computed one, and before the snap to the parent's surface.
            root->AddChild(copy);
            SetFlagLike(copy, child, kFlagSnapped);
            // These three calls act on the source child, not on the copy: it is given its stored
            // position and orientations again before its attach direction is read.
            child->ApplyPosition(child->mPosition[0], child->mPosition[1], child->mPosition[2]);
            child->SetOrientationMirrored(child->mUserOrientation);
            child->SetTransform(child->mBaseOrientation);
            copy->SetSide(-2);
            if (copy->mpTwin)
                copy->mpTwin->mSide = -copy->mSide;
            // A single plain copy keeps its source's triangle, so it can be bound to the same
            // triangle of the root copy. A mirrored copy is given -1 and is snapped instead.
            if (copy->mpAttachment && copy->mpAttachment->mTriangle != -1)
                copy->mpAttachment->Bind(root, copy->mpAttachment->mTriangle, copy->mpAttachment->mTriangleFlag);
            else if (kind == 2)
            {
                float direction[3];
                copy->GetAttachDirection(true, direction);
                // The pick origin is stored relative to the part's position, so the two are added
                // to get the point to snap at.
                const float point[3] = {copy->mTrianglePickOrigin[0] + copy->mPosition[0],
                                        copy->mTrianglePickOrigin[1] + copy->mPosition[1],
                                        copy->mTrianglePickOrigin[2] + copy->mPosition[2]};
                copy->SnapToParentSurface(direction, point);
            }
            else
            {
                float direction[3];
                child->GetAttachDirection(true, direction);
                // The mirrored case reads the source child and reflects both values in x: pick
                // origin 0.1 and position 0.4 give a point at -0.5.
                direction[0] = -direction[0];
                const float point[3] = {-(child->mTrianglePickOrigin[0] + child->mPosition[0]),
                                        child->mTrianglePickOrigin[1] + child->mPosition[1],
                                        child->mTrianglePickOrigin[2] + child->mPosition[2]};
                copy->SnapToParentSurface(direction, point);
            }
            copy->Release(); // the model and the root copy hold it
        }
        // 5. Twin and partner links inside the copied subtree.
        cRigblockList from, to;
        // Originals and copies are paired by index, up to the shorter list. That relies on both
        // trees being walked in the same order, so a change to the order in which children are
        // copied affects these links.
        CollectDescendants(this, from);
        CollectDescendants(root, to);
        const int32_t count = std::min(from.Size(), to.Size());
        auto indexOf = [&](const cEditorRigblock* part) {
            for (int32_t i = 0; i < count; ++i)
                if (from[i] == part)
                    return i;
            return -1;
        };
        for (int32_t i = 0; i < count; ++i)
        {
            // Only a twin inside the copied subtree can be carried over: if entry 1 is the twin of
            // entry 2, their copies are linked too. An outside twin gives -1, and a link that
            // already exists is left alone.
            if (!to[i]->mpTwin && from[i]->mpTwin)
                if (const int32_t t = indexOf(from[i]->mpTwin); t >= 0)
                    to[i]->SetTwin(to[t]);
            if (!to[i]->mpPaired && from[i]->mpPaired)
                if (const int32_t p = indexOf(from[i]->mpPaired); p >= 0)
                    to[i]->SetPaired(to[p]);
        }
        // 6.
        root->ScaleHandles();
        for (cEditorRigblock* child : sources)
            child->Release();
        return root;
    }

    // Single part. 1.
    auto* copy = new cEditorRigblock;
    // This is the reference handed to the caller; the child loop above gives it back once the copy
    // is held elsewhere.
    copy->AddRef();
    // 2. Flags that shape the set-up.
    SetFlagLike(copy, this, kFlagSegment);
    SetFlagLike(copy, this, kFlagOwnSkin);
    // Changes the source too: an asymmetric part without a partner takes this copy as its partner,
    // so later copies leave that link alone.
    if (HasFlag(kFlagAsymmetric) && !mpPaired)
        SetPaired(copy);
    SetFlagLike(copy, this, kFlagAsymmetric);
    SetFlagLike(copy, this, kFlagAsymmetricInherited);
    // 3. Orientations and place.
    Matrix3 user = mUserOrientation;
    Matrix3 base = mBaseOrientation;
    float position[3] = {mPosition[0], mPosition[1], mPosition[2]};
    if (kind == 1)
    {
        // The mirrored values go into locals, so the source keeps its own orientations and
        // position.
        MirrorOrientation(user, mUserOrientation);
        MirrorOrientation(base, mBaseOrientation);
        Placement::MirrorPoint(position, mPosition);
    }
    copy->SetOrientationMirrored(user);
    copy->SetTransformMirrored(base);
    copy->SetPosition(position);
    // ComputeSide reads the position and orientation, so both have to be set first.
    copy->mSide = copy->ComputeSide();
    // 4. Set-up from this part's block, or its other side's.
    cEditorModelObserver* useObserver = observer ? observer : mpObserver;
    // An argument that is given wins; null falls back to the source's own world or observer.
    IEditorModelWorld* useWorld = world ? world : mpModelWorld;
    Zo::ResourceKey key{mBlockInstanceId, 0, mBlockGroupId};
    if (kind == 1 && HasFlag(13))
    {
        // The side is simply turned, 1 to -1, and the block is then looked up for it, so the copy
        // may be set up from a different block than its source.
        copy->mSide = -mSide;
        key = GetSideModelKey(copy->mSide, 1);
    }
    copy->Setup(key.mInstance, key.mGroup, useWorld, useObserver, mModelValue, true, true, true);
    // 5. Copied state.
    SetFlagLike(copy, this, 51);
    SetFlagLike(copy, this, kFlagRoot);
    copy->mbShown = mbShown;
    copy->SetPosition(mPosition);
    copy->mSavedIds[0] = mSavedIds[0];
    copy->mSavedIds[1] = mSavedIds[1];
    std::copy(mTriangleDirection, mTriangleDirection + 3, copy->mTriangleDirection);
    std::copy(mTrianglePickOrigin, mTrianglePickOrigin + 3, copy->mTrianglePickOrigin);
    if (kind == 1)
    {
        // The pick data was copied unmirrored just above, so its x parts are turned here.
        copy->mTriangleDirection[0] = -copy->mTriangleDirection[0];
        copy->mTrianglePickOrigin[0] = -copy->mTrianglePickOrigin[0];
    }
    copy->mSideSign = mSideSign;
    copy->mSideSign2 = mSideSign2;
    // 6. The surface attachment.
    if (copy->mpAttachment)
    {
        const cEditorSurfaceAttachment& own = Attachment();
        std::copy(own.mWeights, own.mWeights + 3, copy->mpAttachment->mWeights);
        copy->mpAttachment->mRelOrientation = own.mRelOrientation;
        // A triangle index names a place on the source's side, so a mirrored copy starts with
        // none. The -1 is what sends the subtree code to the surface snap.
        copy->mpAttachment->mTriangle = kind == 0 ? own.mTriangle : -1;
        copy->mpAttachment->mTriangleFlag = kind == 0 ? own.mTriangleFlag : 0;
        // The copy starts without a tracker instead of sharing the source's.
        copy->mpAttachment->SetTracker(nullptr);
    }
    // 7. Scales.
    if (!(HasFlag(3) && !SelfOrAncestorHasFlag11(this)))
    {
        // Scales are left out in one case only: flag 3 is set and neither the part nor an ancestor
        // has flag 11. With flag 3 clear, or with flag 11 found, they are copied.
        copy->SetRequestedScaleMirrored(mRequestedScale, false);
        copy->SetScaleMirrored(mScale, false, false);
        copy->SetBaseMuscleScaleMirrored(mBaseMuscleScale);
    }
    // 8.
    copy->ApplyHandleSpecs(true);
    copy->SetMuscleScale(mMuscleScale);
    for (const int bit : {0, 5, 15, 20, 21, 12})
        SetFlagLike(copy, this, bit);
    copy->SetLimbType(mLimbType);
    SetFlagLike(copy, this, kFlagHidden);
    if (HasFlag(13))
    {
        copy->SetFlag(13, true);
        // Flag 14 is inverted, so source and copy always hold opposite values: a source with it
        // set gives a copy with it clear.
        copy->SetFlag(14, !HasFlag(14));
    }
    // 9. Weights.
    if (copy->mDeformHandles.size() == mDeformHandles.size())
        for (int32_t i = 0; i < static_cast<int32_t>(mDeformHandles.size()); ++i)
            if (const cEditorDeformHandle* handle = GetDeformHandle(i))
                copy->SetDeformWeight(i, handle->mWeight, nullptr, false, false);
    // Runs once the weights are in place. Those are matched by index and therefore copied only
    // when both parts have the same number of handles, which a block for the other side need not
    // have.
    for (int32_t i = 0; i < static_cast<int32_t>(copy->mDeformHandles.size()); ++i)
        if (cEditorDeformHandle* handle = copy->GetDeformHandle(i))
            handle->FollowSurface();
    // 10.
    copy->RefreshHandleBounds();
    copy->mbRefreshPending = 1;
    copy->SetFlag(kFlagChanged, true);
    // 11. Paint.
    copy->CopyPaintsFrom(this);
    return copy;
}

// Adds to Clone what a finished copy needs: the link to its source and, for subtree kinds, a place
// under a parent. Kinds 0 and 1 come back without a parent being assigned here. The caller takes
// over the reference from Clone.
cEditorRigblock* cEditorRigblock::Duplicate(int32_t kind, IEditorModelWorld* world, cEditorModelObserver* observer)
{
    cEditorRigblock* result = Clone(kind, world, observer);
    if (!result)
        return nullptr;
    result->mpCloneSource = this;
    if (kind == 2 || kind == 3)
    {
        SetPosition(mPosition);
        SetTransformMirrored(mBaseOrientation);
        result->SetSide(-2);
        if (mpModel && mpParent)
        {
            // While edits are mirrored, the copy goes under the parent's twin if there is one;
            // otherwise it becomes a sibling of the source.
            cEditorRigblock* parent = mpParent->mpTwin && mpModel->GetMirrorEdits() ? mpParent->mpTwin : mpParent;
            parent->AddChild(result);
            result->SetFlag(kFlagSnapped, HasFlag(kFlagSnapped));
            float direction[3];
            float point[3];
            if (kind == 3)
            {
                // A mirrored copy is snapped at the reflection of the source's point: x = 0.3
                // becomes -0.3, with y and z unchanged. A plain copy uses its own pick data
                // instead.
                GetAttachDirection(true, direction);
                direction[0] = -direction[0];
                point[0] = -(mTrianglePickOrigin[0] + mPosition[0]);
                point[1] = mTrianglePickOrigin[1] + mPosition[1];
                point[2] = mTrianglePickOrigin[2] + mPosition[2];
            }
            else
            {
                result->GetAttachDirection(true, direction);
                for (int i = 0; i < 3; ++i)
                    point[i] = result->mTrianglePickOrigin[i] + result->mPosition[i];
            }
            result->SnapToParentSurface(direction, point);
        }
    }
    return result;
}

// Sets the part up again from the block it already has, keeping its scale, position and base
// orientation. The result is whatever Setup reports, but the later steps run even when that is
// false.
bool cEditorRigblock::Reload(IEditorModelWorld* world, cEditorModelObserver* observer, float modelValue, bool full,
                             bool withInstance)
{
    // 1. A clean slate but for bits 12 and 57.
    const bool snapped = HasFlag(kFlagSnapped);
    const bool asymmetric = HasFlag(kFlagAsymmetric);
    // Both flag words are emptied, so the two bits to keep must be read before this and written
    // back before Setup runs.
    mFlags[0] = mFlags[1] = 0;
    SetFlagSetBit(mFlags, kFlagSnapped, snapped ? 1u : 0u);
    SetFlagSetBit(mFlags, kFlagAsymmetric, asymmetric ? 1u : 0u);
    // 2.
    const bool result =
        Setup(mBlockInstanceId, mBlockGroupId, world, observer, modelValue, full, withInstance, true);
    // 3.
    SetScale(mScale, false, true);
    // Read back after SetScale, so the requested scale matches the one the part really ended up
    // with.
    mRequestedScale = mScale;
    // 4.
    if (full)
        ScaleHandles();
    // 5.
    SetPosition(mPosition);
    SetTransformMirrored(mBaseOrientation);
    return result;
}

// Saves the weights first, because Setup replaces the block they belong to. Scale, orientation,
// position and paint are then applied again on top of the new block.
void cEditorRigblock::ReplaceBlock(uint32_t blockInstanceId, uint32_t blockGroupId)
{
    // 1.
    SaveHandleWeights(this);
    // 2.
    Setup(blockInstanceId, blockGroupId, nullptr, nullptr, mModelValue, true, true, true);
    // 3.
    mSavedIds[0] = mSavedIds[1] = 0;
    // The scale is set aside and mScale overwritten with -1, so SetScaleMirrored sees a change,
    // for instance from -1 to 1.5, instead of the value already stored.
    const float previous = mScale;
    mScale = -1;
    SetScaleMirrored(previous, false, false);
    // 4.
    SetOrientationMirrored(mUserOrientation);
    SetTransform(mBaseOrientation);
    // Here and below mpTwin is used without a null test, so MirrorsEdits() must stay false for a
    // part that has no twin.
    if (MirrorsEdits())
    {
        Matrix3 mirrored;
        MirrorOrientation(mirrored, mBaseOrientation);
        mpTwin->SetTransform(mirrored);
    }
    ApplyPosition(mPosition[0], mPosition[1], mPosition[2]);
    if (MirrorsEdits())
        mpTwin->ApplyPosition(-mPosition[0], mPosition[1], mPosition[2]);
    // 5.
    ScaleHandles();
    ApplyHandleSpecs(true);
    // A local copy of the paints is walked, so SetPaint may change the part's own collection
    // during the loop.
    const auto paints = GetPaints();
    for (const auto& [region, paint] : paints)
        SetPaint(paint, region);
    if (mpModel)
        mpModel->SetRigblocksChanged(1);
}

// Moves a part to the given side: picks that side's block, mirrors orientations when the move
// crosses sides, brings the twin to the opposite side and then carries the attached parts along.
// The steps build on each other, since later ones read the old side, the flip and the block change
// found earlier.
bool cEditorRigblock::SwitchSide(int32_t side, bool mirrorOrientation, bool moveAttached, bool skipSizeParts,
                                 SideSwitchLists* lists)
{
    // 1. Asymmetric parts stay where they are.
    if (HasFlag(kFlagAsymmetric) || HasFlag(kFlagAsymmetricInherited))
        return true;
    // 2.
    SideSwitchLists own;
    // Only the outermost call makes the lists. Nested calls receive them, so offsets are recorded
    // and reattached once per switch.
    const bool madeLists = lists == nullptr;
    if (madeLists)
    {
        lists = &own;
        // Recorded before any side, block or orientation changes, because the offsets describe the
        // old arrangement.
        RecordAsymmetricChildOffsets(lists->mOwn, true);
        if (mpTwin)
            mpTwin->RecordAsymmetricChildOffsets(lists->mTwin, true);
    }
    // 3.
    const int32_t requested = side * mSideSign;
    bool blockChanges = false;
    Zo::ResourceKey key{mBlockInstanceId, 0, mBlockGroupId};
    if (mpPropList)
    {
        // The block is looked up for the side times mSideSign, while mSide takes the plain side:
        // side 1 with sign -1 uses the block for -1. An instance of 0 means no other block, and
        // the present one stays.
        key = GetSideModelKey(requested, 1);
        blockChanges = key.mInstance != mBlockInstanceId && key.mInstance != 0;
    }
    const int32_t oldSide = mSide;
    // Must be worked out before mSide is overwritten on the next line.
    const bool flips = IsSideTransition(oldSide, side, false);
    mSide = side;
    // 4. The other side's block.
    auto takeBlock = [](cEditorRigblock* part, const Zo::ResourceKey& block, const cEditorRigblock* paintSource) {
        SaveHandleWeights(part);
        // Display mode, visibility, the root flag and flag 51 are read before Setup and put back
        // after it, so a change of block does not change how the part is shown.
        const uint32_t mode = part->mDisplayMode;
        const uint8_t shown = part->mbShown;
        const bool root = part->HasFlag(kFlagRoot);
        const bool bit51 = part->HasFlag(51);
        part->Setup(block.mInstance, block.mGroup, nullptr, nullptr, part->mModelValue, true, true, true);
        part->SetFlag(kFlagRoot, root);
        part->SetFlag(51, bit51);
        part->SetDisplayModeTree(mode, true, true);
        const float previous = part->mScale;
        // Set to 1 first, so the old scale is applied again to the new block through the setter.
        part->mScale = 1;
        part->SetScaleMirrored(previous, false, false);
        part->SetDisplayModeTree(mode, false, true);
        // For the twin the paint source is the part being switched, so both sides end up with the
        // same paints.
        part->CopyPaintsFrom(paintSource);
        part->ScaleHandles();
        if (shown)
            part->Show(false, false);
        else
            part->Hide(false, false);
    };
    if (blockChanges)
        takeBlock(this, key, this);
    // 5.
    if (flips && mirrorOrientation)
    {
        // Each mirrored matrix is built in a temporary and then assigned, so the input is not
        // overwritten while it is being read.
        Matrix3 m;
        MirrorOrientation(m, mBaseOrientation);
        mBaseOrientation = m;
        MirrorOrientation(m, mUserOrientation);
        mUserOrientation = m;
    }
    // The pick direction is turned on each flip, even when the caller asked for orientations to
    // stay unmirrored.
    if (flips)
        mTriangleDirection[0] = -mTriangleDirection[0];
    // 6. The twin.
    if (cEditorRigblock* twin = mpTwin)
    {
        // Kept for the comparison below, which refreshes the twin's handles if its side really
        // changed.
        const int32_t twinOld = twin->mSide;
        twin->mSide = -mSide;
        bool twinBlockChanges = false;
        if (twin->mpPropList)
        {
            // The twin asks for the opposite block: 1 becomes -1. A centre request stays 0 if this
            // part has a centre variant; without one the twin asks for side 1.
            const int32_t twinRequested = requested == 0 && !HasSideVariant(0) ? 1 : -requested;
            const Zo::ResourceKey twinKey = twin->GetSideModelKey(twinRequested, 1);
            twinBlockChanges = twinKey.mInstance != twin->mBlockInstanceId && twinKey.mInstance != 0;
            if (twinBlockChanges && MirrorsEdits())
                takeBlock(twin, twinKey, this);
        }
        if (twinBlockChanges || twinOld != twin->mSide)
        {
            twin->ApplyHandleSpecs(true);
            twin->mbRefreshPending = 1;
        }
    }
    // 7.
    SetOrientationMirrored(mUserOrientation);
    // Step 5 wrote the orientation fields directly; passing them through the setters applies them,
    // now that both blocks are in place.
    SetTransformMirrored(mBaseOrientation);
    // 8. Attached parts.
    if (moveAttached)
    {
        // The descendants are collected before the loop, so reattaching parts does not disturb the
        // walk.
        cRigblockList attached;
        CollectDescendants(this, attached);
        const bool changed = (flips && mirrorOrientation) || blockChanges || oldSide != mSide;
        for (cEditorRigblock* part : attached.Parts())
        {
            if (part == this)
                continue;
            if (part->TestFlags57Or58())
            {
                // Asymmetric parts are not mirrored or switched. They are only attached to the
                // parent again, and only if its block, side or orientation changed.
                if (changed)
                    part->ReattachToParent(false);
                continue;
            }
            if (skipSizeParts && part->HasFlag(kFlagChainMember))
                continue;
            if (flips && part->mpParent)
            {
                // The frame holds this part's position and rotation as they are after the switch,
                // so attached parts are mirrored relative to its new place.
                Transform frame;
                frame.SetPosition(mPosition);
                frame.SetRotation(mOrientation);
                part->PlaceMirroredOffset(mPosition, mOrientation, frame);
                part->MirrorOrientationsBetweenFrames(mOrientation, frame);
            }
            if (part->HasSideVariant(part->mSide))
            {
                // The sign keeps the present variant on the new side: computed side 1 with mSide
                // -1 gives sign -1, and the nested call then requests 1 * -1 = -1.
                part->SetSideSign(part->ComputeSide() == part->mSide ? 1 : -1);
                // Attached parts are not moved by the nested call, because this loop already
                // visits every descendant.
                part->SwitchSide(part->ComputeSide(), mirrorOrientation, false, skipSizeParts, lists);
            }
            float direction[3];
            part->GetAttachDirection(true, direction);
            // Read after the mirroring and the possible block change, so the snap starts from the
            // part's new position.
            const float point[3] = {part->mTrianglePickOrigin[0] + part->mPosition[0],
                                    part->mTrianglePickOrigin[1] + part->mPosition[1],
                                    part->mTrianglePickOrigin[2] + part->mPosition[2]};
            part->SnapToParentSurface(direction, point);
        }
    }
    // 9.
    if (madeLists)
    {
        // Left to the end, when both sides have their final blocks and places to attach to.
        ReattachRecordedToTwinParent(lists->mOwn);
        ReattachRecordedToTwinParent(lists->mTwin);
    }
    // Tells whether the move crossed sides, not whether anything changed: a new block alone gives
    // false. An asymmetric part returned true at the top without being touched.
    return flips;
}
