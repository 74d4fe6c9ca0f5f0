// Audio::ResourceConfiguration: a reference-counted list of typed properties by 32-bit name id,
// loaded as an audio configuration resource. A configuration may have a parent: a lookup that
// misses continues in the parent, its parent and so on, so a configuration stores only what
// differs from its ancestors. Two values are derived along the chain and cached: the effective
// "gain" (a product along the chain when the configuration asks for it) and the effective group
// list ("groups" with "addgroups" and "removegroups" applied).
//
// Binary form (outside input, read through one bounds-checked reader): big-endian numbers; a
// header word (bit 31: a parent key of three words follows; bits 0-30: the property count),
// then per property its id, a 16-bit type, 16-bit flags (0x30: an array, then its element count
// and element size), then the data. Texts are a count and the characters; 16-bit characters
// and raw elements (keys) are stored in the writer's own order, which is little-endian.
//
// Records must come in ascending id order; the reader sorts them anyway and refuses a
// duplicated id. A parent whose chain already holds the configuration is refused.
#pragma once

#include "audio/game/layer/PropertyList.h"

#include "app/resources/IResourceFactory.h"

#include "Core/AxlKernel/text/ZoVariant.h"

#include <atomic>
#include <cstdint>
#include <map>
#include <string>
#include <utility>
#include <vector>

namespace Zo::IO
{
class IStream;
}

namespace Audio
{

class ResourceConfiguration : public IResourceObject, public IPropertyList
{
public:
    static constexpr uint32_t kGain = 0x25DF0108;         // "gain"
    static constexpr uint32_t kGroups = 0x7CB81A35;       // "groups"
    static constexpr uint32_t kAddGroups = 0xF58CA0BE;    // "addgroups"
    static constexpr uint32_t kRemoveGroups = 0x14043549; // "removegroups"
    static constexpr uint32_t kParent = 0x5F6317D5;       // "parent"
    // When true (inherited values count), gains multiply along the parent chain.
    static constexpr uint32_t kMultiplyGains = 0x5A32A0CE;
    static constexpr uint32_t kInterfaceId = 0x02269ED1;
    static constexpr uint32_t kRefCountInterfaceId = 0xEE3F516E;

    // Finds a configuration by key and hands it out with a reference, or null.
    using ParentLookup = ResourceConfiguration* (*)(const Zo::ResourceKey& key, void* context);

    ResourceConfiguration();
    ResourceConfiguration(const ResourceConfiguration&) = delete;
    ResourceConfiguration& operator=(const ResourceConfiguration&) = delete;

    // Shared by both interfaces; the last Release deletes.
    int32_t AddRef() override;
    int32_t Release() override;
    int32_t GetReferenceCount() const { return mRefCount.load(); }
    // This object for the configuration and the reference-count interface ids, else null.
    void* QueryInterface(uint32_t interfaceId);

    const Zo::ResourceKey& GetResourceKey() const override { return mKey; }
    void SetResourceKey(const Zo::ResourceKey& key) override { mKey = key; }

    // ---- IPropertyList
    bool InheritsFrom(uint32_t instance) const override;
    void CollectIds(std::set<uint32_t>& ids, bool clear) const override;
    void SetValue(uint32_t id, const ZoVariant& value) override;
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

    // Reads the binary form. A parent key in the header is looked up (through `lookup`, or
    // the resource manager when it is null) and becomes the parent. False on a short or bad
    // block, an unknown parent or a duplicated id; what was read before stays.
    bool Read(Zo::IO::IStream* stream, ParentLookup lookup = nullptr, void* context = nullptr);
    // Re-parents the configuration (null: none); false, changing nothing, when the new parent
    // is this configuration or has it among its ancestors.
    bool SetParent(ResourceConfiguration* parent);
    ResourceConfiguration* GetParent() const { return mParent; }
    // Recomputes the derived values of this configuration and of all its descendants.
    void Recompute();

    // While set, lookups see only the configuration's own values and no cached ones.
    void SetRecomputing(bool recomputing) { mRecomputing = recomputing; }
    bool IsRecomputing() const { return mRecomputing; }
    // The own properties in ascending id order.
    const std::vector<std::pair<uint32_t, ZoVariant>>& OwnValues() const { return mProperties; }
    const std::vector<ResourceConfiguration*>& Children() const { return mChildren; }
    bool HasCachedGain() const { return mCachedGain.GetType() != kVariantTypeUnknown; }
    bool HasCachedGroups() const { return mCachedGroups.GetType() != kVariantTypeUnknown; }

protected:
    ~ResourceConfiguration() override;

private:
    const ZoVariant* FindOwn(uint32_t id) const;
    ZoVariant* FindOwn(uint32_t id);
    const ZoVariant* Lookup(uint32_t id) const;
    bool ReadValue(Zo::IO::IStream* stream, uint32_t id, ZoVariant& value);
    void DropTextArray(uint32_t id);
    void SortOwnKeyArray(uint32_t id);

    std::atomic<int32_t> mRefCount{0};
    Zo::ResourceKey mKey;
    bool mRecomputing = false;
    std::vector<std::pair<uint32_t, ZoVariant>> mProperties; // sorted by id
    ResourceConfiguration* mParent = nullptr;                 // with a reference
    std::vector<ResourceConfiguration*> mChildren;            // in the order they were attached
    ZoVariant mCachedGain;
    ZoVariant mCachedGroups; // refers to mMergedGroups
    std::vector<Zo::ResourceKey> mMergedGroups;
    // The texts of text arrays, which their values refer to, by property id.
    std::map<uint32_t, std::vector<std::string>> mTextArrays8;
    std::map<uint32_t, std::vector<std::u16string>> mTextArrays16;
};

} // namespace Audio
