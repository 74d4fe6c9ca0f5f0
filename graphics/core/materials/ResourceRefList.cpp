/*
 * Holds the shared lists that keep containers, textures and attachment records alive for their
 * users. Both counted classes start at one reference, owned by whoever created them, and delete
 * themselves when the last one is released. The two collecting functions append to what the caller
 * passes in, so several calls can build up one result.
 */
#include "graphics/core/materials/ResourceRefList.h"

#include "graphics/core/textures/MITextureSet.h"
#include "graphics/core/materials/MaterialManager.h"
#include "graphics/core/textures/Texture.h"

#include <algorithm>
#include <cstring>

namespace Materials {

int32_t cResourceRefList::AddRef()
{
    return ++mRefCount;
}

int32_t cResourceRefList::Release()
{
    // The new count is kept in a local because the object may be gone by the time it is returned.
    const int32_t count = --mRefCount;
    if (count == 0)
        delete this;
    return count;
}

cResourceRefList::~cResourceRefList()
{
    for (IMaterialContainer* item : mItems)
        item->Release();
}

void* cResourceRefList::Cast(uint32_t typeId)
{
    return std::find(std::begin(kTypeIds), std::end(kTypeIds), typeId) != std::end(kTypeIds) ? this : nullptr;
}

void cResourceRefList::AddUnique(IMaterialContainer* container)
{
    // The search keeps one reference per distinct container, which matches the single Release each
    // gets in the destructor.
    if (!container || std::find(mItems.begin(), mItems.end(), container) != mItems.end())
        return;
    container->AddRef();
    mItems.push_back(container);
}

void CollectMaterialRefs(cMaterialManager& materials, const uint32_t* ids, uint32_t count, cResourceRefList*& list)
{
    for (uint32_t i = 0; i < count; ++i)
    {
        if (ids[i] == kNoMaterial)
            continue;
        IMaterialContainer* container = materials.GetMaterial(ids[i])->mContainer;
        if (!container)
            continue;
        // When no id leads to a container, list stays as it was, possibly null.
        if (!list)
            list = new cResourceRefList();
        list->AddUnique(container);
    }
}

void CollectShaderDataTextures(const std::vector<const cMITextureSet*>& sets, std::vector<cTexture*>& out,
                               bool (*filter)(const cTexture*))
{
    for (const cMITextureSet* set : sets)
    {
        if (!set)
            continue;
        // A stored count above the slot array's size is cut to it, so the loop stays inside
        // mSlots.
        const uint32_t count = std::min(set->mCount, kTextureSetSlots);
        for (uint32_t i = 0; i < count; ++i)
        {
            cTexture* texture = set->mSlots[i].mTexture;
            if (texture && (!filter || filter(texture)))
            {
                // A texture found in two slots is appended twice with a use for each, so the
                // caller gives back one use per element of out.
                texture->AddUse();
                out.push_back(texture);
            }
        }
    }
}

cRecordArray::cRecordArray(const void* records, uint32_t count)
    : mCount(records ? count : 0), mRecords(std::make_unique<cRecord[]>(records ? count : 0))
{
    // One copy serves the whole array because a record is exactly 160 bytes: 160 is a multiple of
    // the 16-byte alignment, so no padding is added.
    if (mCount)
        std::memcpy(mRecords.get(), records, size_t(mCount) * kRecordBytes);
}

int32_t cRecordArray::AddRef()
{
    return ++mRefCount;
}

int32_t cRecordArray::Release()
{
    const int32_t count = --mRefCount;
    if (count == 0)
        delete this;
    return count;
}

const uint8_t* cRecordArray::GetRecord(uint32_t index) const
{
    return index < mCount ? mRecords[index].mBytes : nullptr;
}

} // namespace Materials
