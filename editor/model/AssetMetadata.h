#pragma once
// AssetMetadata: the asset metadata record of a shared creation (resource type 0x030BDEE3):
// its name and description. Counted atomically (records travel to job threads); the last
// Release deletes it.

#include "editor/model/EditorAllocation.h"

#include "sharing/IAssetMetadata.h"

#include <atomic>
#include <cstdint>
#include <string>

class AssetMetadata final : public IAssetMetadata, public cEditorAllocated
{
public:
    AssetMetadata() = default;
    AssetMetadata(const AssetMetadata&) = delete;
    AssetMetadata& operator=(const AssetMetadata&) = delete;

    int32_t AddRef() override { return ++mRefCount; }
    int32_t Release() override;
    int32_t GetUseCount() const { return mRefCount.load(); }
    // The record for its own id, the resource base id and IRefCount's; null for any other id
    // (the second resource base id of the model data records among them).
    void* Cast(uint32_t id);

    const Zo::ResourceKey& GetResourceKey() const override { return mKey; }
    void SetResourceKey(const Zo::ResourceKey& key) override { mKey = key; }
    const char16_t* GetName() const override { return mName.c_str(); }
    const char16_t* GetDescription() const override { return mDescription.c_str(); }
    void SetName(const std::u16string& name) { mName = name; }
    void SetDescription(const std::u16string& description) { mDescription = description; }

private:
    ~AssetMetadata() override = default;

    std::atomic<int32_t> mRefCount{0};
    Zo::ResourceKey mKey;
    std::u16string mName;
    std::u16string mDescription;
};
