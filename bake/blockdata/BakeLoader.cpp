#include "bake/blockdata/BakeLoader.h"

#include "bake/BakeRequest.h"
#include "bake/blockdata/BakeCompletion.h"
#include "bake/blockdata/BakeInputs.h"
#include "bake/blockdata/BlockDataManager.h"
#include "bake/blockdata/ModelGeometryInfo.h"

#include "app/kernel/AppServiceTables.h"
#include "app/kernel/PropertyList.h"
#include "app/resources/IResourceFactory.h"
#include "app/resources/ResourceManager.h"

#include <algorithm>

namespace BlockData {

void cBakeLoader::Start(const Zo::ResourceKey& key, bool partsOnly)
{
    Reset();
    mKey = key;
    if (Bake::KindLetter(mKey.mGroup) == 'b')
        mKey.mGroup = Bake::WithLevel(mKey.mGroup, 0);
    mPending.push_back(mKey);
    mbPartsOnly = partsOnly;
    mbGatherPending = true;
    mbActive = true;
}

void cBakeLoader::Reset()
{
    for (IResourceObject* object : mHeld)
        object->Release();
    mHeld.clear();
    mPending.clear();
    mRequested.clear();
    mbActive = mbGatherPending = false;
}

void cBakeLoader::Queue(const Zo::ResourceKey& key)
{
    if (std::find(mRequested.begin(), mRequested.end(), key) == mRequested.end() &&
        std::find(mPending.begin(), mPending.end(), key) == mPending.end())
        mPending.push_back(key);
}

void cBakeLoader::Gather()
{
    sGeometryModel model;
    if (!cBlockDataManager::ReadGeometryModel(mKey, model))
        return;
    for (const sGeometryPart& part : model.mParts)
    {
        const cPropertyList* list = mManager.GetModelPropertyList(part.mKey.mInstance, part.mKey.mGroup);
        if (!list)
            continue;
        Zo::ResourceKey key;
        if (!mbPartsOnly)
        {
            for (size_t i = 0; i < 4; ++i)
            {
                if (!cPropertyList::GetKey(list, kRenderModelKeys[i], key))
                    continue;
                for (const Zo::ResourceKey& load : RenderModelLoadKeys(key))
                    Queue(load);
                if (i == 0)
                    Queue({key.mInstance, kGraphicsModelType, Bake::WithVariant(key.mGroup, 'a') & ~0xFFu});
            }
            if (cPropertyList::GetKey(list, kCollisionModelKey, key))
                Queue(key);
        }
        for (const Zo::ResourceKey& texture : MaterialLayerKeys(list))
            Queue(texture);
    }
    // The first keys found load first.
    std::reverse(mPending.begin(), mPending.end());
}

bool cBakeLoader::Step()
{
    if (!mbActive)
        return true;
    ResourceManager* resources = GetResourceManager();
    for (int32_t n = 0; n < kLoadsPerStep && !mPending.empty(); ++n)
    {
        const Zo::ResourceKey key = mPending.back();
        mPending.pop_back();
        mRequested.push_back(key);
        IResourceObject* object = nullptr;
        if (resources && resources->GetResource(key, &object) && object)
            mHeld.push_back(object);
    }
    if (!mPending.empty())
        return false;
    if (mbGatherPending)
    {
        mbGatherPending = false;
        Gather();
        return mPending.empty() ? (mbActive = false, true) : false;
    }
    mbActive = false;
    return true;
}

} // namespace BlockData
