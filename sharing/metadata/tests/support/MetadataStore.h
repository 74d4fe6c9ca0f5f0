#pragma once
// A real resource manager over a scratch folder database with the asset metadata factory
// registered, installed as the program's manager while it lives; records are stored through the
// factory's writer. Also publishes a stand-in content-sharing client when asked.

#include "sharing/metadata/AssetMetadata.h"
#include "sharing/metadata/AssetMetadataFactory.h"

#include "app/kernel/AppServiceTables.h"
#include "app/resources/DatabaseDirectoryFiles.h"
#include "app/resources/ResourceManager.h"

#include "Core/AxlKernel/tests/ScratchDirectory.h"

#include <gtest/gtest.h>

class cMetadataStore
{
public:
    cMetadataStore()
    {
        EXPECT_TRUE(mResources.Initialize());
        mpPrevious = ResourceManager::Set(&mResources);
        mFactory.AddRef();
        EXPECT_TRUE(mResources.RegisterFactory(true, &mFactory, 0));
        mpFolder = new DatabaseDirectoryFiles(mScratch.Wide().c_str());
        EXPECT_TRUE(mpFolder->Init() && mpFolder->Open(3, 4, false));
        EXPECT_TRUE(mResources.RegisterDatabase(true, mpFolder, 1));
        mpPreviousClient = GetSeedvaultClient();
    }
    ~cMetadataStore()
    {
        SetSeedvaultClient(mpPreviousClient);
        mResources.RegisterDatabase(false, mpFolder, 1);
        mpFolder->Close();
        mpFolder->Release();
        mResources.RegisterFactory(false, &mFactory, 0);
        ResourceManager::Set(mpPrevious);
        mResources.Shutdown();
    }
    cMetadataStore(const cMetadataStore&) = delete;
    cMetadataStore& operator=(const cMetadataStore&) = delete;

    // Publishes (or withdraws) a content-sharing client; only its presence is consulted.
    void SetClientRunning(bool on) { SetSeedvaultClient(on ? &mClientToken : nullptr); }

    // Stores the metadata record of the model key (type 0x030BDEE3, the model's instance and
    // group) through the factory; false when the save fails.
    bool Store(const Zo::ResourceKey& modelKey, uint64_t assetId, bool ownCreation)
    {
        auto* record = new cAssetMetadata;
        record->AddRef();
        const Zo::ResourceKey key{modelKey.mInstance, kAssetMetadataType, modelKey.mGroup};
        record->SetResourceKey(key);
        record->mModelKey = modelKey;
        record->mAssetId = assetId;
        record->mbIsOwnCreation = ownCreation;
        record->mName = u"Grazer";
        const bool saved = mResources.SaveResource(record, nullptr, mpFolder, nullptr, &key);
        record->Release();
        return saved;
    }

    // Stores any record under its own key.
    bool StoreRecord(cAssetMetadata* record)
    {
        const Zo::ResourceKey key = record->GetResourceKey();
        return mResources.SaveResource(record, nullptr, mpFolder, nullptr, &key);
    }

private:
    Zo::Test::ScratchDirectory mScratch;
    ResourceManager mResources;
    ResourceManager* mpPrevious = nullptr;
    cAssetMetadataFactory mFactory;
    DatabaseDirectoryFiles* mpFolder = nullptr;
    void* mpPreviousClient = nullptr;
    int mClientToken = 0;
};
