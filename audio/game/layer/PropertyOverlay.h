// Audio::PropertyOverlay: two property lists read as one. Values of the first list win; what
// it lacks comes from the second. A sound reads its settings this way: the values given for
// the sound first, its voice template's configuration second. Either list may be null.
//
// Overlays come from a pool; their reference count is not atomic (audio thread only).
#pragma once

#include "audio/game/layer/PropertyList.h"

namespace Audio
{

class PropertyOverlay : public IPropertyList
{
public:
    // From the pool (null when it cannot grow), with a reference on each non-null list.
    static PropertyOverlay* Create(IPropertyList* first = nullptr, IPropertyList* second = nullptr);

    void SetFirst(IPropertyList* list) { Replace(mFirst, list); }
    void SetSecond(IPropertyList* list) { Replace(mSecond, list); }
    IPropertyList* GetFirst() const { return mFirst; }
    IPropertyList* GetSecond() const { return mSecond; }

    int32_t AddRef() override { return ++mRefCount; }
    // The last release lets go of both lists and returns the overlay to its pool.
    int32_t Release() override;
    bool InheritsFrom(uint32_t instance) const override;
    void CollectIds(std::set<uint32_t>& ids, bool clear) const override;
    // Into the first list when there is one, else into the second.
    void SetValue(uint32_t id, const ZoVariant& value) override;
    // From both lists.
    void RemoveValue(uint32_t id) override;
    bool HasValue(uint32_t id) const override;
    bool FindValue(uint32_t id, ZoVariant*& out) override;
    bool FindValueConst(uint32_t id, const ZoVariant*& out) const override;
    bool GetBool(uint32_t id, bool& out) const override;
    bool GetInt32(uint32_t id, int32_t& out) const override;
    bool GetUInt32(uint32_t id, uint32_t& out) const override;
    bool GetFloat(uint32_t id, float& out) const override;
    bool GetKey(uint32_t id, Zo::ResourceKey& out) const override;
    bool GetKeyInstance(uint32_t id, uint32_t& out) const override;
    bool GetNameId(uint32_t id, uint32_t& out) const override;
    bool GetString16(uint32_t id, std::u16string& out) const override;
    bool GetString8(uint32_t id, std::string& out) const override;
    const char16_t* GetString16Chars(uint32_t id) const override;
    const char* GetString8Chars(uint32_t id) const override;
    bool GetFloatArray(uint32_t id, uint32_t& count, const float*& data) const override;
    bool GetUInt32Array(uint32_t id, uint32_t& count, const uint32_t*& data) const override;
    bool GetKeyArray(uint32_t id, uint32_t& count, const Zo::ResourceKey*& data) const override;

private:
    PropertyOverlay() = default;
    ~PropertyOverlay() override;
    static void Replace(IPropertyList*& slot, IPropertyList* list);

    int32_t mRefCount = 0;
    IPropertyList* mFirst = nullptr;  // with a reference
    IPropertyList* mSecond = nullptr; // with a reference
};

} // namespace Audio
