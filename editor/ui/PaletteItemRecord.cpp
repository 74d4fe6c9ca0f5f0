/*
 * Settles what a palette item is from its resource key and answers status questions about it. Init
 * must run first: it fixes the item and picture keys, then finds the kind either from the key's
 * type or from the item's property list, which also supplies ids and layout keys. The status
 * queries pass the stored keys or value pairs to a status record given by the caller and keep
 * nothing.
 */
#include "editor/ui/PaletteItemRecord.h"

#include "app/kernel/AppServiceTables.h"
#include "app/kernel/DirectPropertyList.h"
#include "app/kernel/IPropertyManager.h"
#include "app/kernel/ItemStatusRecord.h"
#include "app/kernel/PropertyList.h"

namespace {

constexpr uint32_t kPropertyKind = 0x02196AD5u;
constexpr uint32_t kPropertyId1 = 0x065F9E78u;
constexpr uint32_t kPropertyLayout1 = 0x065F9E79u;
constexpr uint32_t kPropertyId2 = 0x065F9E7Au;
constexpr uint32_t kPropertyLayout2 = 0x065F9E7Bu;
constexpr uint32_t kPropertyFlagM = 0x06626A29u;
constexpr uint32_t kPropertyLayout3 = 0x0AF8A89Eu;

constexpr uint32_t kPlainKindTypes[] = {0x3D97A8E4u, 0x24682294u, 0x2399BE55u, 0x2B978C46u,
                                        0x438F6347u, 0x476A98C7u, 0xFFFFFFFFu};

// Only the instance comes from the property; type and group are fixed. Without the property the
// key keeps its old instance but still gets the type and group.
void ReadLayoutKey(const cPropertyList* list, uint32_t id, Zo::ResourceKey& key)
{
    uint32_t instance = 0;
    if (cPropertyList::GetKeyInstance(list, id, instance))
        key.mInstance = instance;
    key.mType = cPaletteItemRecord::kLayoutType;
    key.mGroup = cPaletteItemRecord::kLayoutGroup;
}

} // namespace

int32_t cPaletteItemRecord::Release()
{
    const int32_t left = --mRefCount;
    if (left == 0)
        delete this;
    return left;
}

void* cPaletteItemRecord::Cast(uint32_t id)
{
    return id == kCastBase || id == kCastItem ? this : nullptr;
}

bool cPaletteItemRecord::Init(const Zo::ResourceKey& itemKey, const Zo::ResourceKey* pictureKey)
{
    mItemKey = itemKey;
    if (mItemKey.mType == 0)
        mItemKey.mType = kPropertyListType;
    const Zo::ResourceKey& picture = pictureKey ? *pictureKey : mItemKey;
    // Only instance and group of the given picture key count; its type is replaced.
    mPictureKey = {picture.mInstance, kPictureType, picture.mGroup};

    // These types give the kind without a property list. kPropertyListType is not among them, so
    // just one of the two ways applies to a key.
    for (uint32_t type : kPlainKindTypes)
        if (mItemKey.mType == type)
            mKind = kKindPlain;

    if (mItemKey.mType == kPropertyListType)
    {
        cPropertyList* list = nullptr;
        IPropertyManager* properties = GetPropertyManager();
        // If the list cannot be had, a new record keeps kNoKind and Init returns false.
        if (properties && properties->GetPropertyList(mItemKey.mInstance, mItemKey.mGroup, list) && list)
        {
            cPropertyList::GetKeyInstance(list, kPropertyKind, mKind);
            mId1 = 0;
            cPropertyList::GetKeyInstance(list, kPropertyId1, mId1);
            ReadLayoutKey(list, kPropertyLayout1, mLayoutKey1);
            mId2 = 0;
            cPropertyList::GetKeyInstance(list, kPropertyId2, mId2);
            ReadLayoutKey(list, kPropertyLayout2, mLayoutKey2);
            mFlagM = false;
            cPropertyList::GetBool(list, kPropertyFlagM, mFlagM);
            ReadLayoutKey(list, kPropertyLayout3, mLayoutKey3);
            list->Release();
        }
    }
    return mKind != kNoKind;
}

bool cPaletteItemRecord::IsAvailable(const ItemStatusRecord* record) const
{
    // With no status record an item counts as available, while the two queries below answer false.
    return !record || record->IsAvailable(mItemKey.mInstance, mItemKey.mGroup);
}

bool cPaletteItemRecord::LacksBit1(const ItemStatusRecord* record) const
{
    return record && !record->IsOwned(mItemKey.mInstance, mItemKey.mGroup);
}

bool cPaletteItemRecord::HasBit2(const ItemStatusRecord* record) const
{
    return record && record->IsNew(mItemKey.mInstance, mItemKey.mGroup);
}

uint32_t cPaletteItemRecord::GetStatusValue(const ItemStatusRecord* record) const
{
    if (!record)
        return 0;
    if (AppPropertyList().GetBool(kPropertyPairStatus))
    {
        // One non-zero half is enough to choose pair Q, so {0, 7} is used; only {0, 0} falls back
        // to pair P, which is asked together with mFlagR.
        if (mValuePairQ[0] != 0 || mValuePairQ[1] != 0)
            return record->GetPairValue(mValuePairQ[0], mValuePairQ[1]);
        return record->GetPairValue(mValuePairP[0], mValuePairP[1], mFlagR);
    }
    return record->GetValue(mItemKey.mInstance, mItemKey.mGroup);
}
