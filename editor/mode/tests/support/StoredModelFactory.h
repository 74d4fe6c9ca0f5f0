#pragma once
// Stored creations for the mode's tests: a resource factory that answers every model data record
// asked for with the same blocks, and a resource manager, installed while it lives, that holds
// the records of the given keys.

#include "editor/model/files/EditorModelData.h"
#include "editor/model/files/ModelDataRecords.h"
#include "editor/parts/ModelValidation.h"

#include "app/kernel/AppServiceTables.h"
#include "app/resources/ResourceManager.h"
#include "app/resources/tests/ResourceTestSupport.h"

#include <vector>

namespace editormodetest {

// One stored block: its block key, parent index (-1: none), scale and position.
struct StoredBlock
{
    uint32_t mInstance = 0;
    uint32_t mGroup = 0;
    int32_t mParent = -1;
    float mScale = 1.0f;
    float mPosition[3] = {0, 0, 0};
};

class cStoredModelFactory final : public FakeFactory
{
public:
    cStoredModelFactory(uint32_t type, std::vector<StoredBlock> blocks) : FakeFactory({type}), mBlocks(std::move(blocks))
    {
    }
    bool CreateResource(IDatabaseRecord* record, IResourceObject** object, void*, uint32_t) override
    {
        using namespace ModelRecordField;
        auto* data = new cEditorModelData;
        data->AddRef();
        for (const StoredBlock& stored : mBlocks)
        {
            ModelBlockRecord block;
            InitNewBlockRecord(block);
            block.SetU32(kBlockGroupId, stored.mGroup);
            block.SetU32(kBlockInstanceId, stored.mInstance);
            block.SetI32(kParentIndex, stored.mParent);
            block.SetF32(kScale, stored.mScale);
            for (uint32_t i = 0; i < 3; ++i)
                block.SetF32(kPosition + 4 * i, stored.mPosition[i]);
            for (uint32_t row = 0; row < 3; ++row)
                block.SetF32(kOrientation + row * 16, 1.0f);
            data->mBlocks.push_back(block);
        }
        data->SetResourceKey(record->GetKey());
        *object = data;
        return true;
    }

private:
    std::vector<StoredBlock> mBlocks;
};

// A resource manager with one database of the keys, answered by the factory. Loading a stored
// model reads the validation configuration; it is forgotten again with the manager.
class cStoredModels
{
public:
    cStoredModels(std::vector<Zo::ResourceKey> keys, cStoredModelFactory& factory) : mFactory(factory)
    {
        mResources.Initialize();
        mpPrevious = GetResourceManager();
        SetResourceManager(&mResources);
        for (const Zo::ResourceKey& key : keys)
            mDatabase.Add(key);
        mResources.RegisterDatabase(true, &mDatabase, 1);
        mResources.RegisterFactory(true, &mFactory, 1);
    }
    ~cStoredModels()
    {
        mResources.RegisterFactory(false, &mFactory, 1);
        mResources.RegisterDatabase(false, &mDatabase, 1);
        SetResourceManager(mpPrevious);
        mResources.Shutdown();
        ResetValidationConfig();
    }
    cStoredModels(const cStoredModels&) = delete;
    cStoredModels& operator=(const cStoredModels&) = delete;

private:
    ResourceManager mResources;
    ResourceManager* mpPrevious = nullptr;
    FakeDatabase mDatabase{1};
    cStoredModelFactory& mFactory;
};

} // namespace editormodetest
