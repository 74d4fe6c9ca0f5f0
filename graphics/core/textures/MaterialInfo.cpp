/*
 * Keeps a list of shader-data entries, writes them to the shader-data table in list order, and
 * tracks the uses of the textures in a texture set. Slot textures change through helpers that pair
 * each use taken with one given back. The entry types here point their payload at storage they
 * own, so cloning builds new storage instead of sharing the pointer. When lists are merged,
 * entries already present win over the source's.
 */
#include "graphics/core/textures/MaterialInfo.h"

#include "graphics/core/textures/Texture.h"
#include "graphics/core/system/ShaderData.h"

#include <cstring>
#include <new>

namespace {

constexpr uint16_t kShaderDataScalarArray = 512;

void AddUse(cTexture* texture)
{
    if (texture)
        texture->mUseCount.fetch_add(1, std::memory_order_relaxed);
}

// Gives back one use; a texture's last use is never dropped here.
void GiveBackUse(cTexture* texture)
{
    // fetch_sub returns the old count, so subtracting 1 gives the new one. A count of 3 becomes 2;
    // a count of 1 would become 0 and is put back to 1.
    if (texture && texture->mUseCount.fetch_sub(1, std::memory_order_acq_rel) - 1 < 1)
        texture->mUseCount.fetch_add(1, std::memory_order_relaxed);
}

void AssignTexture(cMITextureSet::cSlot& slot, cTexture* texture)
{
    // Assigning the texture already in the slot leaves its count alone, since the slot holds that
    // use already.
    if (slot.mTexture == texture)
        return;
    AddUse(texture);
    cTexture* old = slot.mTexture;
    slot.mTexture = texture;
    GiveBackUse(old);
}

} // namespace

int32_t cMITextureSet::SetTexture(uint32_t stage, cTexture* texture)
{
    if (mCount >= kTextureSetSlots)
        return -1;
    // Only the sampler and texture are set here; option bytes given to this slot earlier stay in
    // force.
    cSlot& slot = mSlots[mCount];
    slot.mSampler = stage;
    AssignTexture(slot, texture);
    return int32_t(mCount++);
}

void cMITextureSet::SetSlotState0(uint32_t slot, uint8_t addressMode)
{
    // The bound is the slot capacity, not mCount, so options may be set before the slot's texture
    // is added.
    if (slot < kTextureSetSlots) {
        mSlots[slot].mAddressMode = addressMode;
        mSlots[slot].mOptions |= kSetAddress;
    }
}

void cMITextureSet::SetSlotState1(uint32_t slot, uint8_t filter)
{
    if (slot < kTextureSetSlots) {
        mSlots[slot].mFilter = filter;
        mSlots[slot].mOptions |= kSetFilter;
    }
}

void cMITextureSet::SetSlotState2(uint32_t slot, uint8_t mipFilter)
{
    if (slot < kTextureSetSlots) {
        mSlots[slot].mMipFilter = mipFilter;
        mSlots[slot].mOptions |= kSetMipFilter;
    }
}

void cMITextureSet::SetSlotState3(uint32_t slot, uint8_t option)
{
    if (slot < kTextureSetSlots) {
        mSlots[slot].mExtraOption = option;
        mSlots[slot].mOptions |= kSetExtraOption;
    }
}

void cMITextureSet::CopySlotsFrom(const cMITextureSet& other)
{
    mCount = other.mCount;
    // Covers all eight slots, not just mCount, so that textures beyond the new count are replaced
    // and their uses given back.
    for (uint32_t i = 0; i < kTextureSetSlots; ++i) {
        cSlot& slot = mSlots[i];
        const cSlot& from = other.mSlots[i];
        AssignTexture(slot, from.mTexture);
        slot.mSampler = from.mSampler;
        slot.mOptions = from.mOptions;
        slot.mAddressMode = from.mAddressMode;
        slot.mFilter = from.mFilter;
        slot.mMipFilter = from.mMipFilter;
        slot.mExtraOption = from.mExtraOption;
    }
}

void cMITextureSet::ReleaseTextures()
{
    for (cSlot& slot : mSlots) {
        // Must come before the reset, which overwrites the pointer without touching the use count.
        GiveBackUse(slot.mTexture);
        slot = cSlot{};
    }
    mCount = 0;
}

// Allocates at least one zeroed byte, so the payload pointer is non-null even for size 0, and a
// null payload with a size yields zeros.
cMIDataBlock::cMIDataBlock(uint16_t id, uint16_t payloadSize, const void* payload)
    : cMaterialInfoData(id, payloadSize), mBytes(new uint8_t[payloadSize ? payloadSize : 1]())
{
    if (payload && payloadSize)
        std::memcpy(mBytes.get(), payload, payloadSize);
    mPayload = mBytes.get();
}

// The payload points at the member itself, so later edits to mSet reach ApplyShaderData without
// another assignment.
cMITextureSetData::cMITextureSetData() : cMaterialInfoData(kShaderDataTextureSet, 132) { mPayload = &mSet; }

cMITextureSetData::~cMITextureSetData() { mSet.ReleaseTextures(); }

cMaterialInfo::~cMaterialInfo()
{
    for (cMaterialInfoData* entry : mEntries)
        delete entry;
}

int32_t cMaterialInfo::FindData(uint16_t id) const
{
    for (size_t i = 0; i < mEntries.size(); ++i)
        if (mEntries[i] && mEntries[i]->mId == id)
            return int32_t(i);
    return -1;
}

int32_t cMaterialInfo::AddData(cMaterialInfoData* entry)
{
    mEntries.push_back(entry);
    return int32_t(mEntries.size() - 1);
}

bool cMaterialInfo::RemoveData(uint16_t id)
{
    const int32_t index = FindData(id);
    if (index < 0)
        return false;
    // AddData does not check for duplicates, so after this a later entry with the same id becomes
    // the one FindData returns.
    delete mEntries[size_t(index)];
    if (mEntries.size() == 1)
        mEntries.clear();
    else
        mEntries.erase(mEntries.begin() + index);
    return true;
}

cMaterialInfoData* cMaterialInfo::CloneData(const cMaterialInfoData& entry)
{
    if (entry.mId == kShaderDataScalarArray)
        return nullptr;
    if (entry.mId == kShaderDataTextureSet) {
        auto* set = new (std::nothrow) cMITextureSetData();
        if (set && entry.mPayload)
            set->mSet.CopySlotsFrom(*static_cast<const cMITextureSet*>(entry.mPayload));
        return set;
    }
    return new (std::nothrow) cMIDataBlock(entry.mId, entry.mPayloadSize, entry.mPayload);
}

void cMaterialInfo::CopyMissingData(const std::vector<cMaterialInfoData*>& source)
{
    for (const cMaterialInfoData* entry : source) {
        // Searches the list as it grows, so of two source entries with one id only the first that
        // clones is added.
        if (!entry || FindData(entry->mId) >= 0)
            continue;
        if (cMaterialInfoData* clone = CloneData(*entry))
            AddData(clone);
    }
}

void cMaterialInfo::ApplyShaderData() const
{
    for (const cMaterialInfoData* entry : mEntries)
        if (entry)
            SetShaderData(entry->mId, entry->mPayload, true);
}
