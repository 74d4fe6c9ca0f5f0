// The part's questions about its block data (relations, resting, surface kind, capabilities,
// key properties, price) and access to its deform handles.

#include "editor/parts/EditorRigblock.h"

#include "editor/model/EditorCallbackTable.h"
#include "editor/model/handles/EditorDeformHandle.h"

#include "app/kernel/PropertyList.h"
#include "graphics/world/IEditorModelWorld.h"

namespace {

// Answers questions about a part from the data that Setup stored, and gives access to its deform
// handles. Relations and resting compare one part's pattern lists with the other part's mMatchKey,
// and an entry in the editor callback table can add to a relation or replace the price. The deform
// getters have two sources: the live handles while a model instance exists, otherwise the saved
// weights and channels. Handle lookups go through GetDeformHandle, which turns a bad index or
// another handle type into null.
constexpr int32_t kTagList = 6;
constexpr uint32_t kSkinTag = 0xE16370D5u;
constexpr uint32_t kSurfaceTag = 0x6189D2DEu;
constexpr uint32_t kPrimaryChannel = 0x9310D4C0u;
constexpr uint32_t kKeyPropertyIds[3] = {0xDD94FB65u, 0x0E40C402u, 0x2DC2A89Du};
constexpr uint32_t kPropertyKey00F9EFBB = 0x00F9EFBBu;
constexpr uint32_t kPropertyFloat0536 = 0x0536C50Cu;
constexpr int32_t kMaxChannels = 32;

// The relation list of a kind, -1 for a kind without one.
int32_t RelationList(uint32_t kind)
{
    // For 22, 23, 26, 27 and 53 the kind is also the number of the flag that Setup raises when
    // that list has entries. Kinds 28 and 29 share list 1.
    switch (kind)
    {
    case 22: return 2;
    case 23: return 0;
    case 26: return 3;
    case 27: return 4;
    case 28:
    case 29: return 1;
    case 43: return 7;
    case 53: return 5;
    default: return -1;
    }
}

// An empty list matches nothing, so a caller for whom empty means no restriction has to test for
// that first, as CanRestOn does.
bool AnyMatches(const tEditorVector<BlockPattern>& patterns, const uint32_t key[3])
{
    for (const BlockPattern& pattern : patterns)
        if (MatchBlockId(key, pattern.mWords))
            return true;
    return false;
}

cEditorDeformHandle* AsDeform(IRigblockHandle* handle)
{
    return handle ? static_cast<cEditorDeformHandle*>(handle->Cast(cEditorPartHandle::kDeformHandleTypeId))
                  : nullptr;
}

} // namespace

// The part's own list is asked first. If it does not match, or the kind has no list, the callback
// decides, and it may be handed a null other. The callback table itself must exist.
bool cEditorRigblock::RelatesTo(const cEditorRigblock* other, uint32_t kind) const
{
    const int32_t list = RelationList(kind);
    if (other && list >= 0 && AnyMatches(mRelationLists[list], other->mMatchKey))
        return true;
    const cEditorCallbackTable* table = GetEditorCallbackTable();
    return table->mRelatesTo ? table->mRelatesTo(this, other, kind) : false;
}

// An empty tag list accepts any part, a filled one needs a match, and the deny list overrules
// both. Two parts that each have a nonzero saved id also refuse each other; ids {5, 0} against {0,
// 0} pass.
bool cEditorRigblock::CanRestOn(const cEditorRigblock* other) const
{
    if (!other)
        return false;
    const tEditorVector<BlockPattern>& tags = mRelationLists[kTagList];
    if (!tags.empty() && !AnyMatches(tags, other->mMatchKey))
        return false;
    if (AnyMatches(mDenyList, other->mMatchKey))
        return false;
    const bool priced = mSavedIds[0] != 0 || mSavedIds[1] != 0;
    const bool otherPriced = other->mSavedIds[0] != 0 || other->mSavedIds[1] != 0;
    return !(priced && otherPriced);
}

// Only the first word of a tag is compared, and the last known tag wins: a surface tag followed by
// a skin tag gives 1. Tags without a known one give 3.
int32_t cEditorRigblock::GetSurfaceKind() const
{
    const tEditorVector<BlockPattern>& tags = mRelationLists[kTagList];
    if (tags.empty())
        return HasFlag(kFlagSegment) ? 0 : 1;
    int32_t kind = 3;
    for (const BlockPattern& tag : tags)
    {
        if (tag.mWords[0] == kSkinTag)
            kind = 1;
        else if (tag.mWords[0] == kSurfaceTag)
            kind = 0;
    }
    return kind;
}

// A return of 0 can mean a stored 0 or a missing entry. The index tells them apart, because for a
// missing id it equals the size of the list.
int32_t cEditorRigblock::GetCapability(uint32_t id, int32_t* index) const
{
    int32_t i = 0;
    for (const auto& [capability, value] : mCapabilities)
    {
        if (capability == id)
        {
            if (index)
                *index = i;
            return value;
        }
        ++i;
    }
    if (index)
        *index = i;
    return 0;
}

uint32_t cEditorRigblock::GetKeyParam(uint32_t propertyId) const
{
    for (int i = 0; i < 3; ++i)
        if (kKeyPropertyIds[i] == propertyId)
            return mKeyIds[i];
    // Setup fills mKeyIds from the same three ids in the same order, so the two tables must change
    // together.
    return 0;
}

int32_t cEditorRigblock::GetPrice() const
{
    const cEditorCallbackTable* table = GetEditorCallbackTable();
    return table->mPartPrice ? table->mPartPrice(mSavedIds[0], mSavedIds[1]) : mBlockInts[0];
}

bool cEditorRigblock::GetKeyProperty00F9EFBB(Zo::ResourceKey& out) const
{
    return mpPropList && cPropertyList::GetKey(mpPropList, kPropertyKey00F9EFBB, out);
}

float cEditorRigblock::GetFloatProperty0536() const
{
    float value = 1.0f;
    // Sets the default again, so the result does not depend on what a failed read leaves in value.
    if (mpPropList && !cPropertyList::GetFloat(mpPropList, kPropertyFloat0536, value))
        value = 1.0f;
    return value;
}

void cEditorRigblock::SetInitialUp(float x, float y, float z)
{
    mInitialUp[0] = x;
    mInitialUp[1] = y;
    mInitialUp[2] = z;
}

IRigblockHandle* cEditorRigblock::GetHandle(int32_t i) const
{
    return i >= 0 && i <= 2 ? mHandles[i] : nullptr;
}

void cEditorRigblock::SetStyle(cEditorModelObserver* record)
{
    // The pointer is stored without taking a reference here.
    mpObserver = record;
    mbRefreshPending = 1;
}

void cEditorRigblock::ClearStyle()
{
    mpObserver = nullptr;
    mObserverWord = 0;
}

int32_t cEditorRigblock::GetDeformHandleCount() const
{
    return static_cast<int32_t>(mpModelInstance ? mDeformHandles.size() : mSavedHandleWeights.size());
}

cEditorDeformHandle* cEditorRigblock::GetDeformHandle(int32_t i) const
{
    if (i < 0 || i >= static_cast<int32_t>(mDeformHandles.size()))
        return nullptr;
    return AsDeform(mDeformHandles[static_cast<size_t>(i)]);
}

// With an instance the live handle counts and the saved weights are ignored, even if the handle is
// missing and the answer is 0.
float cEditorRigblock::GetDeformWeight(int32_t i) const
{
    if (mpModelInstance)
    {
        const cEditorDeformHandle* handle = GetDeformHandle(i);
        return handle ? handle->mWeight : 0.0f;
    }
    if (i < 0 || i >= static_cast<int32_t>(mSavedHandleWeights.size()))
        return 0.0f;
    return mSavedHandleWeights[static_cast<size_t>(i)];
}

uint32_t cEditorRigblock::GetDeformChannel(int32_t i) const
{
    if (mpModelInstance)
    {
        const cEditorDeformHandle* handle = GetDeformHandle(i);
        return handle ? handle->mSpec.mChannelId : 0;
    }
    if (i < 0 || i >= static_cast<int32_t>(mSavedHandleChannels.size()))
        return 0;
    return mSavedHandleChannels[static_cast<size_t>(i)];
}

int32_t cEditorRigblock::FindDeformHandle(uint32_t channel) const
{
    for (int32_t i = 0; i < static_cast<int32_t>(mDeformHandles.size()); ++i)
        if (const cEditorDeformHandle* handle = GetDeformHandle(i); handle && handle->mSpec.mChannelId == channel)
            return i;
    return -1;
}

// Falls back to 0 even when there are no handles, so the result still has to go through
// GetDeformHandle.
int32_t cEditorRigblock::FindPrimaryHandle() const
{
    const int32_t found = FindDeformHandle(kPrimaryChannel);
    return found < 0 ? 0 : found;
}

int32_t cEditorRigblock::IndexOfDeformHandle(const IRigblockHandle* handle) const
{
    if (!handle)
        return -1;
    for (size_t i = 0; i < mDeformHandles.size(); ++i)
        if (mDeformHandles[i] == handle)
            return static_cast<int32_t>(i);
    return -1;
}

cEditorDeformHandle* cEditorRigblock::GetSizeHandle() const
{
    return GetDeformHandle(mSizeHandleIndex == -1 ? 0 : mSizeHandleIndex);
}

cEditorDeformHandle* cEditorRigblock::GetBaseJointHandle() const
{
    return GetDeformHandle(mBaseJointHandle);
}

cEditorDeformHandle* cEditorRigblock::GetMiddleHandle() const
{
    return GetDeformHandle(mMiddleHandle);
}

// True does not prove that a free channel was found: if each channel has a handle, index is 0 and
// the result is still true. Setup therefore looks the channel up again. False means there is no
// world, instance or channel, and index is then untouched.
bool cEditorRigblock::FindUnhandledChannel(int32_t& index) const
{
    if (!mpModelWorld || !mpModelInstance)
        return false;
    int32_t count = mpModelWorld->GetChannelCount(mpModelInstance);
    // Channels past the limit are never reported as free.
    if (count > kMaxChannels)
        count = kMaxChannels;
    if (count <= 0)
        return false;
    index = 0;
    for (int32_t i = 0; i < count; ++i)
        if (FindDeformHandle(mpModelWorld->GetChannelId(mpModelInstance, i)) < 0)
        {
            index = i;
            return true;
        }
    return true;
}

void cEditorRigblock::StartWobble(int32_t i)
{
    cEditorDeformHandle* handle = GetDeformHandle(i);
    if (!handle)
        return;
    // The weight at the start is kept as the base of the wobble.
    mWobbleBase = handle->mWeight;
    handle->mbReserved = 1;
    mWobbleTime = 0.0f;
}

void cEditorRigblock::FollowSurfaceAll()
{
    if (HasFlag(kFlagSegment))
        return;
    for (int32_t i = 0; i < static_cast<int32_t>(mDeformHandles.size()); ++i)
        if (cEditorDeformHandle* handle = GetDeformHandle(i))
            handle->FollowSurface();
}

void cEditorRigblock::FollowSurfaceExcept(int32_t i, bool withPartner)
{
    const cEditorDeformHandle* skipped = GetDeformHandle(i);
    // An invalid i leaves both pointers null, so no handle is left out.
    const cEditorDeformHandle* partner = withPartner && skipped ? skipped->mpPairedHandle : nullptr;
    for (int32_t k = 0; k < static_cast<int32_t>(mDeformHandles.size()); ++k)
        if (cEditorDeformHandle* handle = GetDeformHandle(k); handle && handle != skipped && handle != partner)
            handle->FollowSurface();
}
