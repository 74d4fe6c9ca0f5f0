#include "simulator/components/LevelComponentSupport.h"

#include "data/descriptors/tables/DifficultyTuning.h"
#include "simulator/assets/Asset.h"
#include "simulator/core/ComponentPool.h"
#include "simulator/core/GameObject.h"
#include "simulator/core/TrundleSystems.h"

namespace OV {

cComponentPool* CurrentComponentPool(uint32_t typeId)
{
    cTrundleSystems* systems = cTrundleSystems::GetCurrent();
    return systems && systems->mComponentStorage ? cComponentPool::In(*systems->mComponentStorage, typeId) : nullptr;
}

namespace {

template <class Test>
bool TestNoun(const cGameObject& object, Test test)
{
    if (!object.mNoun)
        return false;
    cAssetLock lock;
    const auto* noun = static_cast<const Noun*>(object.mNoun->LockForRead(lock));
    const bool result = noun && test(*noun);
    lock.Release();
    return result;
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
