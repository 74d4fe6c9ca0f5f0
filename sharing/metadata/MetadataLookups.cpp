#include "sharing/metadata/MetadataLookups.h"

#include "sharing/metadata/AssetMetadata.h"

#include "app/resources/ResourceManager.h"

namespace {

constexpr int kAncestorLookups = 31;

} // namespace

cAssetMetadata* FindAssetMetadata(const Zo::ResourceKey& modelKey)
{
    ResourceManager* resources = ResourceManager::Get();
    IResourceObject* object = nullptr;
    if (resources == nullptr ||
        !resources->GetResource({modelKey.mInstance, kAssetMetadataType, modelKey.mGroup}, &object) ||
        object == nullptr)
        return nullptr;
    if (auto* metadata = dynamic_cast<cAssetMetadata*>(object))
        return metadata;
    object->Release();
    return nullptr;
}

uint64_t GetAncestorAssetId(const cAssetMetadata* metadata)
{
    if (metadata == nullptr)
        return kNoAssetId;
    Zo::ResourceKey parent = metadata->mParentKey;
    for (int lookups = 0; lookups < kAncestorLookups && parent.mInstance != 0; ++lookups)
    {
        cAssetMetadata* record = FindAssetMetadata(parent);
        if (record == nullptr)
            break;
        uint64_t found = record->mAssetId;
        if (found == kNoAssetId && record->mParentKey.mInstance == 0)
            found = record->mParentAssetId;
        parent = record->mParentKey;
        record->Release();
        if (found != kNoAssetId)
            return found;
    }
    return metadata->mParentAssetId;
}

std::optional<std::u16string> GetMetadataName(const Zo::ResourceKey& modelKey)
{
    cAssetMetadata* record = FindAssetMetadata(modelKey);
    if (record == nullptr)
        return std::nullopt;
    std::u16string name = record->mName;
    record->Release();
    return name;
}

std::optional<std::u16string> cMetadataNames::GetAssetMetadataName(const cAssetMetadataKey& key)
{
    std::optional<std::u16string> name = GetMetadataName({key.instance, key.type, key.group});
    if (name && name->empty())
        return std::nullopt;
    return name;
}
