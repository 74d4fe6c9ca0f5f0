/*
 * Finds, adds and removes component pools by type id, and runs tests on an object's noun.
 * AddComponentPool allocates the pool that RemoveComponentPool later deletes, so the two belong
 * together for each type.
 */
#include "simulator/components/LevelComponentSupport.h"

#include "data/descriptors/tables/DifficultyTuning.h"
#include "simulator/assets/Asset.h"
#include "simulator/assets/AssetReader.h"
#include "simulator/core/ComponentDataStorage.h"
#include "simulator/core/ComponentPool.h"
#include "simulator/core/GameObject.h"
#include "simulator/core/TrundleSystems.h"

namespace OV {

cComponentPool* CurrentComponentPool(uint32_t typeId)
{
    cTrundleSystems* systems = cTrundleSystems::GetCurrent();
    return systems && systems->mComponentStorage ? cComponentPool::In(*systems->mComponentStorage, typeId) : nullptr;
}

void AddComponentPool(cComponentDataStorage& storage, uint32_t typeId, uint32_t recordSize, uint32_t capacity,
                      const char* tag)
{
    storage.AddPool(typeId, new cComponentPool(typeId, recordSize, capacity, tag));
}

bool RemoveComponentPool(cComponentDataStorage& storage, uint32_t typeId, const void* watched)
{
    cComponentPool* pool = cComponentPool::In(storage, typeId);
    bool held = false;
    int32_t index = 0;
    // The scan has to come before the delete, since it walks the pool's live records. With no pool
    // or nothing watched it ends at once and the result is false.
    while (const void* record = pool && watched ? pool->Next(index) : nullptr)
        held = held || record == watched;
    delete pool;
    storage.RemovePool(typeId);
    return held;
}

namespace {

// The test runs while the reader is still in scope and hands back only a bool, so no pointer into
// the noun escapes. An object without a readable noun fails every test.
template <class Test>
bool TestNoun(const cGameObject& object, Test test)
{
    if (!object.mNoun)
        return false;
    tAssetReader<Noun> noun(object.mNoun);
    return noun.Get() && test(*noun.Get());
}

} // namespace

bool ObjectNounTypeIs(const cGameObject& object, uint32_t nounType)
{
    return TestNoun(object, [nounType](const Noun& noun) { return uint32_t(noun.mNounType) == nounType; });
}

bool ObjectNounHasCameraComponent(const cGameObject& object)
{
    return TestNoun(object, [](const Noun& noun) { return noun.mHasCameraComponent; });
}

} // namespace OV
