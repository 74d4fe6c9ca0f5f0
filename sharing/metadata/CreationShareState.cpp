#include "sharing/metadata/CreationShareState.h"

#include "sharing/metadata/AssetMetadata.h"

#include "app/kernel/AppServiceTables.h"
#include "app/resources/ResourceManager.h"

int32_t GetCreationShareState(const Zo::ResourceKey& modelKey)
{
    if (!GetSeedvaultClient())
        return 0;
    ResourceManager* resources = ResourceManager::Get();
    IResourceObject* object = nullptr;
    if (!resources || !resources->GetResource({modelKey.mInstance, kAssetMetadataType, modelKey.mGroup}, &object) ||
        !object)
        return 2;
    int32_t state = 2;
    if (const auto* metadata = dynamic_cast<const cAssetMetadata*>(object))
    {
        if (metadata->mAssetId != kNoAssetId && (metadata->mAssetId >> 32) == 0)
            state = 0;
        else if (metadata->mbIsOwnCreation)
            state = 1;
    }
    object->Release();
    return state;
}

int32_t GetCreationKeyShareState(const uint32_t (&creationKey)[4])
{
    return GetCreationShareState({creationKey[0], creationKey[1], creationKey[2]});
}
