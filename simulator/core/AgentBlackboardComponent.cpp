/*
 * Gives an object its agent blackboard, a record from the current simulator's component pool, and
 * takes it back. The pool owns the record, the record owns its separately allocated lists, and the
 * object holds the pointer that tells whether it has one. Adding twice returns the same record
 * unchanged.
 */
#include "simulator/core/AgentBlackboardComponent.h"

#include "data/descriptors/tables/ClassRecords.h"
#include "data/descriptors/tables/DifficultyTuning.h"
#include "simulator/assets/AssetCatalog.h"
#include "simulator/assets/AssetReader.h"
#include "simulator/core/ComponentPool.h"
#include "simulator/core/GameSimulator.h"
#include "simulator/core/ComponentRecords.h"
#include "simulator/core/GameObject.h"
#include "simulator/core/TrundleSystems.h"

#include <cstring>

namespace {

// Copied into a record when it is added; writing here through AgentBehaviorDefaultBlock later
// leaves existing records as they are.
uint8_t gBehaviorDefaultBlock[kAgentBehaviorBlockSize] = {};

// Null without a current simulator or component storage; adding then returns null.
cComponentPool* BlackboardPool()
{
    cTrundleSystems* systems = cTrundleSystems::GetCurrent();
    return systems && systems->mComponentStorage
               ? cComponentPool::In(*systems->mComponentStorage, kAgentBlackboardTypeId)
               : nullptr;
}

// The targetable flag of the object's non-player class; true without one.
bool NpcTargetable(const cGameObject& object)
{
    OV::tAssetReader<OV::Noun> noun(object.mNoun);
    // A missing noun, class reference or class record makes the object targetable.
    if (!noun.Get() || !noun.Get()->mNpcClassData)
        return true;
    OV::tAssetReader<OV::NonPlayerClass> npc(OV::AssetCatalog::AssetAt(noun.Get()->mNpcClassData.Offset()));
    return npc.Get() ? npc.Get()->mTargetable : true;
}

} // namespace

uint8_t* AgentBehaviorDefaultBlock()
{
    return gBehaviorDefaultBlock;
}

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
    record->mThinkPeriod = 500;
    record->mThinkPhase = int32_t(cGameSimulator::RandomIntCurrent(500));
    record->mbAlerted = false;
    record->mbAlternateBehavior = false;
    record->mAggroDelegate = 0;
    record->mbTargetable = NpcTargetable(object);
    record->mLists = new cAgentLists();
    static_assert(sizeof(record->mBehaviorBlock) == kAgentBehaviorBlockSize);
    std::memcpy(record->mBehaviorBlock, gBehaviorDefaultBlock, kAgentBehaviorBlockSize);
    object.mAgentBlackboard = record;
    return record;
}

void RemoveAgentBlackboard(cGameObject& object)
{
    if (!object.mAgentBlackboard)
        return;
    // The lists must go before the record returns to the pool, since the record holds the one
    // pointer to them.
    delete object.mAgentBlackboard->mLists;
    object.mAgentBlackboard->mLists = nullptr;
    if (cComponentPool* pool = BlackboardPool())
        pool->Free(object.mAgentBlackboard);
    object.mAgentBlackboard = nullptr;
}
