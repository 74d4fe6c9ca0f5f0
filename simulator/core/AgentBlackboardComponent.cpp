#include "simulator/core/AgentBlackboardComponent.h"

#include "simulator/core/ComponentPool.h"
#include "simulator/core/ComponentRecords.h"
#include "simulator/core/GameObject.h"
#include "simulator/core/TrundleSystems.h"

namespace {

cComponentPool* BlackboardPool()
{
    cTrundleSystems* systems = cTrundleSystems::GetCurrent();
    return systems && systems->mComponentStorage
               ? cComponentPool::In(*systems->mComponentStorage, kAgentBlackboardTypeId)
               : nullptr;
}

} // namespace

cAgentBlackboard* AddAgentBlackboard(cGameObject& object)
{
    if (object.mAgentBlackboard)
        return object.mAgentBlackboard;
    cComponentPool* pool = BlackboardPool();
    auto* record = pool ? static_cast<cAgentBlackboard*>(pool->Alloc()) : nullptr;
    if (!record)
        return nullptr;
    record->Reset(); // keeps the handle the pool wrote
    record->mOwner = &object;
    object.mAgentBlackboard = record;
    return record;
}

void RemoveAgentBlackboard(cGameObject& object)
{
    if (!object.mAgentBlackboard)
        return;
    if (cComponentPool* pool = BlackboardPool())
        pool->Free(object.mAgentBlackboard);
    object.mAgentBlackboard = nullptr;
}
