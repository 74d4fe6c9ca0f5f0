#pragma once
// cPaletteItemRecord: one item of a palette page: the resource key of what the player can pick
// (a part, a paint...), the key of its picture, its kind and the keys of the UI layouts that
// show it, read from the item's own property list. Reference counted.

#include "Core/AxlKernel/resources/ResourceKey.h"
#include "editor/mode/PaletteActivationMessage.h"

#include <cstdint>

class ItemStatusRecord;

class cPaletteItemRecord : public IPaletteActivationObject
{
public:
    static constexpr uint32_t kCastBase = 0xEE3F516Eu;
    static constexpr uint32_t kCastItem = 0x72D44E3Au;
    static constexpr uint32_t kNoKind = 0xFFFFFFFFu;
    static constexpr uint32_t kKindPlain = 0x0674AB27u;
    static constexpr uint32_t kPropertyListType = 0x00B1B104u;
    static constexpr uint32_t kPictureType = 0x2F7D0004u;
    static constexpr uint32_t kLayoutType = 0x0510A95Bu;
    static constexpr uint32_t kLayoutGroup = 0x40464100u;
    // The App property that makes GetStatusValue ask the record's value-pair queries.
    static constexpr uint32_t kPropertyPairStatus = 0x99233441u;

    cPaletteItemRecord() = default;
    cPaletteItemRecord(const cPaletteItemRecord&) = delete;
    cPaletteItemRecord& operator=(const cPaletteItemRecord&) = delete;

    int32_t AddRef() override { return ++mRefCount; }
    int32_t Release() override;
    int32_t GetRefCount() const { return mRefCount; }
    // The record for kCastBase and kCastItem, null otherwise.
    void* Cast(uint32_t id);

    // Takes the item key (type 0 reads as the property-list type) and the picture key (the
    // item's own instance and group without one); true when the item's kind is known.
    bool Init(const Zo::ResourceKey& itemKey, const Zo::ResourceKey* pictureKey);

    const Zo::ResourceKey& GetItemKey() const { return mItemKey; }
    const Zo::ResourceKey& GetPictureKey() const { return mPictureKey; }
    uint32_t GetKind() const { return mKind; }
    uint32_t GetId1() const { return mId1; }
    uint32_t GetId2() const { return mId2; }
    const Zo::ResourceKey& GetLayoutKey1() const { return mLayoutKey1; }
    const Zo::ResourceKey& GetLayoutKey2() const { return mLayoutKey2; }
    const Zo::ResourceKey& GetLayoutKey3() const { return mLayoutKey3; }
    bool GetFlagM() const { return mFlagM; }

    // Status queries on the player's item record (null: none).
    bool IsAvailable(const ItemStatusRecord* record) const;
    bool LacksBit1(const ItemStatusRecord* record) const;
    bool HasBit2(const ItemStatusRecord* record) const;
    uint32_t GetStatusValue(const ItemStatusRecord* record) const;

    // Filled by the item's users.
    uint32_t mValuePairP[2] = {0, 0};
    uint32_t mValuePairQ[2] = {0, 0};
    bool mFlagR = false;

protected:
    virtual ~cPaletteItemRecord() = default;

private:
    int32_t mRefCount = 0;
    Zo::ResourceKey mItemKey;
    Zo::ResourceKey mPictureKey;
    uint32_t mKind = kNoKind;
    uint32_t mId1 = 0;
    Zo::ResourceKey mLayoutKey1;
    uint32_t mId2 = 0;
    Zo::ResourceKey mLayoutKey2;
    bool mFlagM = false;
    Zo::ResourceKey mLayoutKey3;
};
