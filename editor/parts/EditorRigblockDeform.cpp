// Deform handle weights and everything they move (the instance's channels, bone transforms, the
// offset end point, slots, children and paired handles), the default weights, the wobble, and the
// part's uniform scale and base muscle scale.

#include "editor/parts/EditorRigblock.h"

#include "editor/model/EditorModel.h"
#include "editor/model/handles/EditorAxisHandle.h"
#include "editor/model/handles/EditorDeformHandle.h"
#include "editor/model/placement/PlacementGeometry.h"

#include "Core/AxlKernel/memory/FNV1Hash.h"
#include "app/kernel/PropertyList.h"
#include "graphics/world/IEditorModelWorld.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace {

// Identifies the size handle's channel; ReadHandleProperties looks it up to set mSizeHandleIndex.
constexpr uint32_t kSizeChannel = 0x9310d4c0u;
// In the second pair list this id in place of a partner means the handle is to have no pair.
constexpr uint32_t kNoneId = 0x2CA33BDBu;
constexpr uint32_t kFollowLocked = 0x9e6e561cu;

cEditorAxisHandle* AsAxis(IRigblockHandle* held)
{
    return held ? static_cast<cEditorAxisHandle*>(held->Cast(cEditorPartHandle::kAxisHandleTypeId)) : nullptr;
}

cEditorPartHandle* AsHandle(IRigblockHandle* held)
{
    return held ? static_cast<cEditorPartHandle*>(held->Cast(cEditorPartHandle::kTypeId)) : nullptr;
}

// Count and pointer are cleared first, so a failed read leaves an empty list behind and not the
// values of the previous one.
bool ReadKeys(const cPropertyList* list, uint32_t id, uint32_t& count, const Zo::ResourceKey*& keys)
{
    count = 0;
    keys = nullptr;
    return cPropertyList::GetArrayKey(list, id, count, keys);
}

} // namespace

// The hash ignores case and is computed once, on the first call; the local static then serves
// later calls.
uint32_t cEditorRigblock::EndJointChannelId()
{
    static const uint32_t sId = Zo::StdC::FNV1HashString8NoCase("DeformBoneEndJoint");
    return sId;
}

uint32_t cEditorRigblock::BaseJointChannelId()
{
    static const uint32_t sId = Zo::StdC::FNV1HashString8NoCase("DeformBoneBaseJoint");
    return sId;
}

uint32_t cEditorRigblock::MiddleChannelId()
{
    static const uint32_t sId = Zo::StdC::FNV1HashString8NoCase("DeformBoneMiddle");
    return sId;
}

// Reads the handle setup in an order that matters: the list built in step 2 gives the positions
// that the names and shown flags are matched against, and in steps 5 and 6 a second list is
// applied over the first, so its entries win.
void cEditorRigblock::ReadHandleProperties(const cPropertyList* properties)
{
    const int32_t count = static_cast<int32_t>(mDeformHandles.size());
    auto handleOf = [&](uint32_t channel) -> cEditorDeformHandle* {
        // The loop does not stop at a match, so the last handle with the channel is returned, or
        // null when none has it.
        cEditorDeformHandle* found = nullptr;
        for (int32_t i = 0; i < count; ++i)
            if (cEditorDeformHandle* handle = GetDeformHandle(i); handle && handle->mSpec.mChannelId == channel)
                found = handle;
        return found;
    };
    // 1. Size and joint handles.
    const int32_t size = FindDeformHandle(kSizeChannel);
    // Without a size handle the index falls back to 0, so it is never negative after this and the
    // first handle takes the role.
    mSizeHandleIndex = size < 0 ? 0 : size;
    int32_t* joints[3] = {&mEndJointHandle, &mBaseJointHandle, &mMiddleHandle};
    const uint32_t jointIds[3] = {EndJointChannelId(), BaseJointChannelId(), MiddleChannelId()};
    for (int j = 0; j < 3; ++j)
    {
        *joints[j] = FindDeformHandle(jointIds[j]);
        // The mark is set on joint handles that exist; ResetHandle clears it again.
        if (cEditorDeformHandle* handle = GetDeformHandle(*joints[j]))
            handle->mbReserved = 1;
    }
    // 2. Handle order.
    uint32_t n = 0;
    const Zo::ResourceKey* keys = nullptr;
    tEditorVector<cEditorDeformHandle*> ordered;
    // A key without a handle still adds a null entry. That keeps position i here in line with
    // entry i of the name and shown arrays, and is why both loops test for null.
    if (ReadKeys(properties, 0x8ecb344au, n, keys))
        for (uint32_t i = 0; i < n; ++i)
            ordered.push_back(handleOf(keys[i].mInstance));
    // 3. Names (an array of 8-bit strings).
    const ZoVariant* nameValue = nullptr;
    // Only an array of 8-bit strings is accepted, because the data pointer is cast to std::string
    // without further checks.
    if (properties && properties->GetProperty(0x3644a2c5u, nameValue) && nameValue &&
        nameValue->GetType() == kVariantTypeString8 && (nameValue->GetFlags() & kVariantFlagArray))
    {
        const auto* texts = static_cast<const std::string*>(nameValue->GetDataPtr());
        const uint32_t names = texts ? nameValue->GetCount() : 0;
        for (uint32_t i = 0; i < names && i < ordered.size(); ++i)
            if (ordered[i])
                ordered[i]->mName = texts[i];
    }
    // 4. Shown flags.
    const bool* shown = nullptr;
    // Handles beyond the end of the array keep the flag they already have, and surplus array
    // entries are ignored.
    if (cPropertyList::GetArrayBool(properties, 0x04604b04u, n, shown))
        for (uint32_t i = 0; i < n && i < ordered.size(); ++i)
            if (ordered[i])
                ordered[i]->mbShown = shown[i] ? 1 : 0;
    // 5. Pairs.
    auto unpair = [](cEditorDeformHandle* handle) {
        if (handle && handle->mpPairedHandle)
        {
            // The partner's pointer goes first, since it can no longer be reached once this
            // handle's own pointer is null. Clearing both keeps the link two-sided.
            handle->mpPairedHandle->mpPairedHandle = nullptr;
            handle->mpPairedHandle = nullptr;
        }
    };
    for (const uint32_t id : {0x87fe8a14u, 0x45101f3eu})
        if (ReadKeys(properties, id, n, keys))
            for (uint32_t i = 0; i < n; ++i)
            {
                cEditorDeformHandle* a = handleOf(keys[i].mGroup);
                // Only the second list can undo a pair, which lets it cancel one that the first
                // list made.
                if (id == 0x45101f3eu && keys[i].mInstance == kNoneId)
                {
                    unpair(a);
                    continue;
                }
                cEditorDeformHandle* b = handleOf(keys[i].mInstance);
                // Both ends must exist and differ; a handle paired with itself is refused.
                if (a && b && a != b)
                {
                    a->mpPairedHandle = b;
                    b->mpPairedHandle = a;
                }
            }
    // 6. Kinds.
    for (const uint32_t id : {0x3b58c554u, 0x23fc767eu})
        if (ReadKeys(properties, id, n, keys))
            for (uint32_t i = 0; i < n; ++i)
                for (int32_t h = 0; h < count; ++h)
                    if (cEditorDeformHandle* handle = GetDeformHandle(h);
                        handle && handle->mSpec.mChannelId == keys[i].mGroup)
                    {
                        // Unlike handleOf, this loop reaches each handle with the channel, not
                        // just the last one. The lock axis is written for the locked kind only and
                        // otherwise keeps its value.
                        handle->mFollowKind = keys[i].mInstance;
                        if (keys[i].mInstance == kFollowLocked)
                            handle->mLockAxis = keys[i].mType;
                    }
    // 7. Channel names.
    if (ReadKeys(properties, 0xb75fd502u, n, keys))
        for (uint32_t i = 0; i < n; ++i)
        {
            const uint32_t key = keys[i].mGroup;
            // The vector is kept sorted by key. A known key has its value overwritten and a new
            // one is inserted at the position found, so the binary search stays valid for later
            // entries.
            auto found = std::lower_bound(mChannelNames.begin(), mChannelNames.end(), key,
                                          [](const auto& entry, uint32_t k) { return entry.first < k; });
            if (found != mChannelNames.end() && found->first == key)
                found->second = keys[i].mInstance;
            else
                mChannelNames.insert(found, {key, keys[i].mInstance});
        }
    // 8. Channel groups.
    if (ReadKeys(properties, 0x41f72519u, n, keys))
        for (uint32_t i = 0; i < n; ++i)
            mChannelGroups[keys[i].mGroup].emplace_back(keys[i].mInstance, handleOf(keys[i].mType));
}

// Stores the weight and carries it outward: channel first, then bone transforms, offset, slots,
// children, pair and axis handles, since the later steps build on the deformed model. The weight
// is used as given, without a clamp. False means that the index has no handle; a missing model or
// channel merely skips the steps that need it.
bool cEditorRigblock::SetDeformWeight(int32_t index, float weight, void* passthrough, bool refreshChildren,
                                      bool followPair)
{
    cEditorDeformHandle* handle = GetDeformHandle(index);
    if (!handle)
        return false;
    // 1. The handle.
    handle->mWeight = weight;
    handle->Update();
    // 2. The instance's channel.
    const int32_t channel = mpModelWorld ? mpModelWorld->FindChannelIndex(mpModelInstance, handle->mSpec.mChannelId) : -1;
    if (channel >= 0)
    {
        float low = 0, high = 1;
        mpModelWorld->GetChannelRange(mpModelInstance, channel, low, high);
        // Maps the weight onto the channel's own range: with a range of -1 to 3, a weight of 0.25
        // gives -1 + 0.25 * 4 = 0.
        mpModelWorld->SetChannelValue(mpModelInstance, channel, low + weight * (high - low), 0.0f);
    }
    // 3. Bone-attached transforms.
    RefreshBoneTransforms();
    // The second bone is handled here and not in RefreshBoneTransforms, which covers only the
    // first. If the pose can't be read, the old transform stays.
    if (mpModelInstance && mpModelWorld && HasFlag(kFlagCentreBone) && mBoneIndexB != -1)
    {
        Transform pose;
        if (mpModelWorld->GetPose(mpModelInstance, mBoneIndexB, pose))
        {
            Transform result = mBoneOffsetB;
            result.ConcatParent(pose);
            result.ConcatParent(mpModelWorld->GetRootTransform(mpModelInstance));
            // The scale is set to 1 after the offset, bone pose and root transform are combined,
            // so the stored result carries no scale from them.
            result.SetScale(1.0f);
            mBoneTransformB = result;
        }
    }
    // 4. The offset end point.
    if (HasFlag(kFlagSegment) && index == mSizeHandleIndex)
    {
        // Straight blend between the two stored end points: 2 at weight zero and 6 at weight one
        // give 4 at weight 0.5. Only the size handle of a segment moves it.
        for (int i = 0; i < 3; ++i)
            mOffset[i] = mOffsetAtZero[i] + (mOffsetAtOne[i] - mOffsetAtZero[i]) * weight;
        if (mpOffsetInstance)
            PlaceOffsetInstance();
        if (HasFlag(kFlagOwnSkin))
            SetFlag(kFlagChanged, true);
    }
    // 5. Slots on the deformed model.
    UpdateSlots();
    // 6. Children and the other handles.
    if (refreshChildren)
    {
        // Walks a copy, so the loop stays valid even if reattaching a child changes mChildren.
        const tEditorVector<cEditorRigblock*> children = mChildren;
        for (cEditorRigblock* child : children)
            child->ReattachToParent(true);
        FollowSurfaceExcept(index, true);
    }
    // 7.
    mbRefreshPending = 1;
    // 8. The paired handle.
    if (followPair && handle->mpPairedHandle)
    {
        // The partner gets the same weight with followPair off; otherwise the two handles would
        // call each other without end.
        const int32_t pair = IndexOfDeformHandle(handle->mpPairedHandle);
        if (pair >= 0 && pair != index)
            SetDeformWeight(pair, weight, passthrough, refreshChildren, false);
    }
    // 9. Axis handles.
    for (int i = 0; i < 3; ++i)
        if (cEditorAxisHandle* axis = AsAxis(mHandles[i]))
        {
            axis->RefreshTarget();
            axis->Update();
        }
    return true;
}

// Takes a handle in place of an index and also edits the twin. The twin is addressed by the same
// index, so both parts must hold their handles in the same order. Unlike SetDeformWeight, it does
// nothing without a model instance.
bool cEditorRigblock::SetWeightByHandle(IRigblockHandle* handle, float weight, void* passthrough,
                                        bool refreshChildren)
{
    if (!mpModelInstance || !handle)
        return false;
    const int32_t index = IndexOfDeformHandle(handle);
    if (index < 0)
        return false;
    SetDeformWeight(index, weight, passthrough, refreshChildren, true);
    if (MirrorsEdits())
        mpTwin->SetDeformWeight(index, weight, passthrough, refreshChildren, true);
    return true;
}

// Sets weights on this part only: it calls SetDeformWeight directly, so the twin is not touched,
// and children are not reattached.
void cEditorRigblock::ApplyHandleDefaults()
{
    mHandleParamA = 0.4f;
    mHandleParamB = -0.35f;
    const int32_t n = static_cast<int32_t>(mDeformHandles.size());
    // With no handles the mask keeps its old value. With three it becomes (2 << 3) - 1 = 15, one
    // bit more than there are handles.
    if (n < 1)
        return;
    // In 64 bits: from 31 handles on every bit of the word is set.
    mHandleMask = static_cast<uint32_t>(std::min<uint64_t>((uint64_t(2) << n) - 1, 0xFFFFFFFFull));
    for (int32_t i = 0; i < n; ++i)
    {
        // The first handle of a segment is left at its current weight.
        if (i == 0 && HasFlag(kFlagSegment))
            continue;
        // Pairs follow here, so when two paired handles have different defaults, the one later in
        // the list decides the weight of both.
        if (const cEditorDeformHandle* handle = GetDeformHandle(i))
            SetDeformWeight(i, handle->mSpec.mDefaultWeight, nullptr, false, true);
    }
}

// Returns the handle to mWobbleBase, the weight the wobble swings around, and not to its default
// weight. The wobble clock restarts as well.
void cEditorRigblock::ResetHandle(uint32_t index, bool refreshChildren)
{
    cEditorDeformHandle* handle = GetDeformHandle(static_cast<int32_t>(index));
    if (!handle)
        return;
    mWobbleTime = 0;
    handle->mbReserved = 0;
    SetDeformWeight(static_cast<int32_t>(index), mWobbleBase, nullptr, refreshChildren, true);
    // The twin may have fewer handles, so its handle is checked before it receives the weight just
    // set here.
    if (MirrorsEdits() && mpTwin->GetDeformHandle(static_cast<int32_t>(index)))
        mpTwin->SetDeformWeight(static_cast<int32_t>(index), handle->mWeight, nullptr, refreshChildren, true);
}

// Handles are matched by index up to the shorter list; extra ones keep their weight. Each weight
// goes through SetWeightByHandle, so pairs, children and a mirrored twin follow.
void cEditorRigblock::CopyHandleWeights(const cEditorRigblock* other)
{
    if (!other)
        return;
    const size_t count = std::min(mDeformHandles.size(), other->mDeformHandles.size());
    for (size_t i = 0; i < count; ++i)
        if (const cEditorDeformHandle* source = other->GetDeformHandle(static_cast<int32_t>(i)))
            SetWeightByHandle(mDeformHandles[i], source->mWeight, nullptr, true);
}

// Swings the weight in a sine around mWobbleBase, which is only read here, so repeated calls do
// not drift. The speed of 3 * pi / 2 per second makes one full swing last 4/3 seconds.
void cEditorRigblock::Wobble(float elapsedSeconds, uint32_t index)
{
    cEditorDeformHandle* handle = GetDeformHandle(static_cast<int32_t>(index));
    if (!mpModel || !handle)
        return;
    const float s = mpModel->GetBoundsWidth();
    mWobbleTime += elapsedSeconds;
    float d[3];
    for (int i = 0; i < 3; ++i)
        d[i] = handle->mSpec.mEnd[i] - handle->mSpec.mStart[i];
    const float length = std::sqrt(d[0] * d[0] + d[1] * d[1] + d[2] * d[2]);
    // The floor of a fifth of the model's width keeps the swing at or below 0.05. Width 10 and
    // length 1 give a reach of 2 and a swing of 0.05; length 5 gives 0.02, which is one hundredth
    // of the width along the handle.
    const float reach = std::max(0.2f * s, length);
    // A model without width and a handle without length have nothing to wobble.
    const float f = reach > 0.0f ? 0.01f * s / reach : 0.0f;
    const float c = mWobbleBase;
    float g = 0.0f;
    // Near either end the centre is shifted inward so that the whole swing fits between 0 and 1.
    // Base 0.02 with swing 0.05 gives g = 0.03 and a centre of 0.05.
    if (c < f)
        g = f - c;
    else if (1.0f - c < f)
        g = -(f - (1.0f - c));
    // The phase makes the motion begin at the base weight despite the shift: with g = 0.03 and f =
    // 0.05 the sine starts at -0.6, and 0.05 - 0.05 * 0.6 = 0.02.
    const float h = g != 0.0f && f != 0.0f ? std::asin(std::clamp(-g / f, -1.0f, 1.0f)) : 0.0f;
    const float pi = std::numbers::pi_v<float>;
    float weight = c + g + f * std::sin(h + mWobbleTime * 3.0f * pi / 2.0f);
    weight = std::clamp(weight, 0.0f, 1.0f);
    SetWeightByHandle(handle, weight, &mWobbleBase, true);
    RefreshHandleBoundsMirrored();
}

// The stored transform is replaced only when the pose could be read; on each early return the
// previous one stays in use.
void cEditorRigblock::RefreshBoneTransforms()
{
    if (!mpModelInstance || !mpModelWorld || !HasFlag(kFlagAnchored) || mBoneIndexA == -1)
        return;
    Transform pose;
    if (!mpModelWorld->GetPose(mpModelInstance, mBoneIndexA, pose))
        return;
    Transform result = mBoneOffsetA;
    result.ConcatParent(pose);
    result.ConcatParent(mpModelWorld->GetRootTransform(mpModelInstance));
    result.SetScale(1.0f);
    mBoneTransformA = result;
}

// Turns the muscle scale into the base joint's weight: sizes 0.5 to 1.5 and a scale of 1 give 0.5.
// An empty size range is refused before the division. True means that a weight was written, which
// tells the caller to refresh the bounds.
bool cEditorRigblock::SyncBaseJointToMuscle()
{
    cEditorDeformHandle* handle = GetDeformHandle(mBaseJointHandle);
    if (!handle || !(mMaxSize > mMinSize))
        return false;
    const float w = (mBaseMuscleScale - mMinSize) / (mMaxSize - mMinSize);
    if (handle->mWeight == w)
        return false;
    SetWeightByHandle(handle, w, nullptr, true);
    return true;
}

// The end joint follows the child with the largest muscle scale among those that have a size
// handle; on a tie the first one counts.
bool cEditorRigblock::SyncEndJointToChildren()
{
    cEditorDeformHandle* handle = GetDeformHandle(mEndJointHandle);
    if (!handle)
        return false;
    const cEditorRigblock* largest = nullptr;
    for (const cEditorRigblock* child : mChildren)
        if (child->mpSizeHandle && (!largest || child->mBaseMuscleScale > largest->mBaseMuscleScale))
            largest = child;
    if (!largest || !(mMinSize < mMaxSize))
        return false;
    // A child may have a wider size range than this part, so its scale is first brought into this
    // one: 2 in a range of 0.5 to 1.5 becomes 1.5 and gives weight 1.
    const float scale = std::clamp(largest->mBaseMuscleScale, mMinSize, mMaxSize);
    const float t = (scale - mMinSize) / (mMaxSize - mMinSize);
    if (handle->mWeight == t)
        return false;
    SetWeightByHandle(handle, t, nullptr, true);
    return true;
}

// Changes the muscle scale and brings the joints that depend on it up to date. The limits must not
// be crossed, as std::clamp requires. An unchanged value returns before any flag, handle or parent
// is touched.
void cEditorRigblock::SetBaseMuscleScale(float value)
{
    const float v = std::clamp(value, mMinSize, mMaxSize);
    if (v == mBaseMuscleScale)
        return;
    mBaseMuscleScale = v;
    if (HasFlag(kFlagOwnSkin))
        SetFlag(kFlagChanged, true);
    if (mpParent && mpParent->HasFlag(kFlagSegment) && mpParent->HasFlag(kFlagOwnSkin))
        mpParent->SetFlag(kFlagChanged, true);
    if (cEditorPartHandle* size = AsHandle(mpSizeHandle))
        size->SetScale(v);
    if (SyncBaseJointToMuscle())
        RefreshHandleBounds();
    // The parent reads mBaseMuscleScale from its children, so the new value has to be stored
    // before this call.
    if (mpParent && mpParent->mpSizeHandle && mpParent->SyncEndJointToChildren())
        mpParent->RefreshHandleBounds();
}

void cEditorRigblock::SetRequestedScale(float value, bool alsoMuscle)
{
    const float old = mRequestedScale;
    mRequestedScale = value;
    // The upper limit is applied before the lower one, so the minimum wins if the two should ever
    // cross.
    if (mRequestedScale > mMaxScale)
        mRequestedScale = mMaxScale;
    if (mRequestedScale < mMinScale)
        mRequestedScale = mMinScale;
    // The muscle grows by the ratio reached after limiting: from 1, a request of 3 with a maximum
    // of 2 doubles it. An old scale of zero has no ratio and leaves the muscle alone.
    if (alsoMuscle && mpSizeHandle && old != 0.0f)
        SetBaseMuscleScale(mRequestedScale / old * mBaseMuscleScale);
}

// The early return compares the value as passed, before limiting. With force the steps run again
// even for an unchanged scale.
void cEditorRigblock::SetScale(float value, bool alsoMuscle, bool force)
{
    // 1.
    if (value == mScale && !force)
        return;
    // 2.
    const float scale = std::clamp(value, mMinScale, mMaxScale);
    // The old scale is saved before it is overwritten, because the muscle step needs the ratio
    // between the two.
    const float old = mScale;
    mScale = scale;
    // 3. The instance.
    if (mpModelInstance)
    {
        // A body with a scale channel is sized through that channel and its transform is left
        // alone; other parts get the scale on the transform. Scale 1.5 within 1 to 2 on a channel
        // of 0 to 10 gives 5.
        if (HasFlag(kFlagBody) && mScaleChannel)
        {
            const int32_t channel = mpModelWorld ? mpModelWorld->FindChannelIndex(mpModelInstance, mScaleChannel) : -1;
            if (channel >= 0 && mMaxScale > mMinScale)
            {
                float low = 0, high = 1;
                mpModelWorld->GetChannelRange(mpModelInstance, channel, low, high);
                mpModelWorld->SetChannelValue(mpModelInstance, channel,
                                              low + (scale - mMinScale) / (mMaxScale - mMinScale) * (high - low),
                                              0.0f);
            }
            if (mbLiveInstance && mpModelWorld)
            {
                mpModelWorld->UpdateInstanceBounds(mpModelInstance);
                if (mpPropList && mpPropList->HasProperty(0x00f9efc0u))
                    mpModelWorld->UpdateAttachmentBounds(mpModelInstance);
            }
        }
        else
            mpModelInstance->mTransform.SetScale(scale);
    }
    // 4. The muscle and the offset instance.
    if (alsoMuscle)
    {
        // Only chain members pass the change on to their muscle: from scale 1 to 1.2, a muscle of
        // 0.5 becomes 0.6, subject to its own limits.
        if (HasFlag(kFlagChainMember) && old != 0.0f)
            SetBaseMuscleScale(scale / old * mBaseMuscleScale);
        if (mpOffsetInstance)
            mpOffsetInstance->mTransform.SetScale(scale);
    }
    // 5.
    if (mpOffsetInstance)
        PlaceOffsetInstance();
    // 6. Handles.
    for (int i = 0; i < 3; ++i)
        if (cEditorAxisHandle* axis = AsAxis(mHandles[i]))
        {
            axis->RefreshTarget();
            axis->Update();
            if (axis->IsShown())
                axis->UpdateChannel();
        }
    if (mHandles[3])
        mHandles[3]->Update();
    // 7.
    mbRefreshPending = 1;
    SetFlag(kFlagChanged, true);
}

// The twin receives the value as passed and limits it to its own range, so the two parts can end
// up different.
void cEditorRigblock::SetBaseMuscleScaleMirrored(float value)
{
    SetBaseMuscleScale(value);
    if (MirrorsEdits())
        mpTwin->SetBaseMuscleScale(value);
}

void cEditorRigblock::SetRequestedScaleMirrored(float value, bool alsoMuscle)
{
    SetRequestedScale(value, alsoMuscle);
    if (MirrorsEdits())
        mpTwin->SetRequestedScale(value, alsoMuscle);
}

void cEditorRigblock::SetScaleMirrored(float value, bool alsoMuscle, bool force)
{
    SetScale(value, alsoMuscle, force);
    if (MirrorsEdits())
        mpTwin->SetScale(value, alsoMuscle, force);
}
