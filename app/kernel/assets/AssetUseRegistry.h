#pragma once
// cAssetUseRegistry: which editor assets (parts) exist, whether each may be used, and how
// many uses each has. Assets are keyed by their key's (instance, group). A key that is
// neither registered nor flagged answers the default availability (usable at first).
// Main thread only.

#include <atomic>
#include <cstdint>
#include <unordered_map>

class cAssetUseRegistry
{
public:
    static constexpr uint32_t kTypeId = 0x03A3AC9F;
    // Properties of an asset's list.
    static constexpr uint32_t kKindProperty = 0x03A289AC;  // int32
    static constexpr uint32_t kExtraProperty = 0xD3BCDC94; // uint32
    // Properties of a catalog list.
    static constexpr uint32_t kCatalogByteProperty = 0xF5CBE065;
    static constexpr uint32_t kCatalogKeysProperty = 0x053878D0;
    static constexpr uint32_t kCatalogTypeBase = 0x406B7000;

    enum Flag : uint8_t
    {
        kFlagUsable = 0x1,
        kFlagMarked = 0x2,
        kFlagHidden = 0x4,
    };

    struct Asset
    {
        int32_t mKindMinusOne = 0;
        uint32_t mValue = 0;
        uint32_t mExtra = 0;
    };

    cAssetUseRegistry();
    virtual int32_t AddRef();
    virtual int32_t Release();
    virtual ~cAssetUseRegistry() = default;
    // Rebuilds the process-wide asset reference index (nothing of this object is used).
    virtual void BuildAssetReferenceIndex();
    virtual uint32_t GetTypeId() const { return kTypeId; }
    // Empties the registered assets and the flags.
    virtual void Clear();
    // Clears the usable and marked bits of every asset and empties the use counts.
    virtual void ResetUse();

    void RegisterAsset(uint32_t instance, uint32_t group, int32_t kind, uint32_t value, uint32_t extra);
    bool IsUsable(uint32_t instance, uint32_t group) const;
    bool IsMarked(uint32_t instance, uint32_t group) const;
    bool IsShown(uint32_t instance, uint32_t group) const;
    bool IsRegistered(uint32_t instance, uint32_t group) const;
    int32_t GetUseCount(uint32_t instance, uint32_t group) const;
    const Asset* GetAsset(uint32_t instance, uint32_t group) const;
    // False when already usable; else usable and marked with no uses.
    bool Unlock(uint32_t instance, uint32_t group);
    void Lock(uint32_t instance, uint32_t group);
    // Unlocks a locked asset first; true when it is usable and counted.
    bool AddUse(uint32_t instance, uint32_t group);
    // False without a count; at 0 the asset is locked again.
    bool RemoveUse(uint32_t instance, uint32_t group);
    void ClearMarks();
    // Bit 2 of the flags (creating the entry).
    void SetHidden(uint32_t instance, uint32_t group, bool hidden);
    void SetDefaultAvailability(bool usable) { mDefaultUsable = usable; }

    // Registers the asset of the list (instance, group) with its kind and extra properties;
    // false when the property manager has no such list.
    bool RegisterAssetFromList(uint32_t instance, uint32_t group, uint32_t value);
    // Registers every asset named by the lists of the catalog's type.
    bool RegisterAssetsOfCatalog(uint32_t instance, uint32_t group);

private:
    static uint64_t Key(uint32_t instance, uint32_t group) { return (uint64_t(group) << 32) | instance; }

    std::atomic<int32_t> mRefCount{1};
    std::unordered_map<uint64_t, Asset> mAssets;
    std::unordered_map<uint64_t, uint8_t> mFlags;
    std::unordered_map<uint64_t, int32_t> mUseCounts;
    bool mDefaultUsable = true;
};
