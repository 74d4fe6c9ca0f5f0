/*
 * Keeps each agent's behaviour data: its tree, run state, node timers and a small set of stimulus
 * slots whose masks are gathered in two pending words. Object steps create the record, give it a
 * built-in tree by noun type and tear it down. Each update ages the stimuli, runs the tree with
 * the pending masks as its request masks, then answers and removes ability requests. Stimuli hold
 * a reference on their object until the slot is emptied or reused.
 */
#include "ai/behavior/BehaviorTreeData.h"

#include "ai/behavior/AbilityDataContainer.h"
#include "ai/behavior/AbilityInstances.h"
#include "data/descriptors/level/AttributeRecords.h"
#include "data/descriptors/tables/GlobalDefinitions.h"
#include "gameplay/rules/ObjectManager.h"
#include "data/descriptors/tables/DifficultyTuning.h"
#include "simulator/assets/Asset.h"
#include "simulator/assets/AssetReader.h"
#include "simulator/core/ComponentPool.h"
#include "simulator/core/GameObject.h"
#include "simulator/core/GameSimulator.h"
#include "simulator/core/TrundleSystems.h"

namespace {

cBehaviorTreeNode* gTreeA = nullptr;
cBehaviorTreeNode* gTreeB = nullptr;

cComponentPool* Pool()
{
    cTrundleSystems* systems = cTrundleSystems::GetCurrent();
    return systems && systems->mComponentStorage
               ? cComponentPool::In(*systems->mComponentStorage, kBehaviorTreeDataTypeId)
               : nullptr;
}

void Empty(cBehaviorStimulus& slot)
{
    slot.mMaskA = 0;
    slot.mMaskB = 0;
    slot.mLifetime = 0.0f;
    if (IStimulusObject* object = slot.mObject) {
        // The slot lets go of the object before the release, so code run by the release finds no
        // pointer to it here. The pending masks are left to the caller.
        slot.mObject = nullptr;
        object->ReleaseReference();
    }
}

void FreeTimers(cBehaviorTreeData& data)
{
    delete[] data.mTimers;
    data.mTimers = nullptr;
    data.mTimerCount = 0;
}

bool Shares(const cBehaviorStimulus& slot, uint32_t a, uint32_t b)
{
    return (slot.mMaskA & a) != 0 || (slot.mMaskB & b) != 0;
}

uint32_t NounType(const cGameObject& object)
{
    OV::tAssetReader<OV::Noun> noun(object.mNoun);
    return noun.Get() ? uint32_t(noun.Get()->mNounType) : 0;
}

// A player's request that the agent's AI ability holder does not serve: its action command is
// answered with a cancel.
void CancelUnservedRequest(cGameObject& agent, const cBehaviorStimulus& request)
{
    const uint8_t command = uint8_t(request.mPayload[kRequestCommandWord]);
    if (command == 0)
        return;
    const cAbilityDataContainer* container = cAbilityDataContainer::Of(agent);
    const cAbilityInstanceData* holder = container ? cAbilityInstanceData::Find(container->mAIAbilityHolder) : nullptr;
    // Stays 0 when the container, the holder or its ability is absent, so a request for any other
    // ability id is then cancelled.
    const uint32_t running = holder && holder->mAbility ? holder->mAbility->mId : 0;
    if (running == request.mPayload[kRequestAbilityWord])
        return;
    if (cGameSimulator* simulator = cGameSimulator::GetCurrent())
        simulator->SendActionCancelResponse(&agent, agent.mPlayerIdx, command, false);
}

} // namespace

cBehaviorTreeData* cBehaviorTreeData::Of(const cGameObject& agent)
{
    return static_cast<cBehaviorTreeData*>(agent.mBehaviorTreeData);
}

cBehaviorTreeData* cBehaviorTreeData::GetOrCreate(cGameObject& agent)
{
    if (cBehaviorTreeData* data = Of(agent))
        return data;
    cComponentPool* pool = Pool();
    auto* data = pool ? static_cast<cBehaviorTreeData*>(pool->Alloc()) : nullptr;
    if (!data)
        return nullptr;
    // The pool hands out zeroed records: no tree, empty slots, no timers, flags and times 0.
    ResetBehaviorRunState(data->mRunState);
    data->mOwner = &agent;
    agent.mBehaviorTreeData = data;
    return data;
}

void cBehaviorTreeData::Destroy(cGameObject& agent)
{
    cBehaviorTreeData* data = Of(agent);
    if (!data)
        return;
    // Only wipes the run state and makes no stop calls; those come from ResetBehaviorTree while
    // the tree is still set. The references and the timer array have to go before the pool takes
    // the record back.
    ResetBehaviorRunState(data->mRunState);
    data->ClearAllStimuli();
    FreeTimers(*data);
    data->mTree = nullptr;
    data->mOwner = nullptr;
    if (cComponentPool* pool = Pool())
        pool->Free(data);
    agent.mBehaviorTreeData = nullptr;
}

void cBehaviorTreeData::SetTree(cBehaviorTreeNode* root)
{
    // Frames and timer slots refer to the old tree's nodes, so they cannot outlive it. Setting the
    // same root again also starts from nothing, and running actions get no stop call here.
    if (mTree) {
        ResetBehaviorRunState(mRunState);
        ClearAllStimuli();
        FreeTimers(*this);
    }
    mTree = root;
    if (!root)
        return;
    // The timer count is known only after numbering, and the array below is sized by it.
    if (root->mTimerCount == -1)
        ValidateBehaviorTree(*root);
    if (root->mTimerCount > 0) {
        mTimerCount = uint32_t(root->mTimerCount);
        mTimers = new cBehaviorNodeTimer[mTimerCount];
    }
}

cBehaviorStimulus* cBehaviorTreeData::AddStimulus(uint32_t maskA, uint32_t maskB, float lifetime,
                                                  IStimulusObject* object)
{
    cBehaviorStimulus* slot = nullptr;
    // A slot with exactly the same masks is refreshed, so repeating a stimulus takes no second
    // slot.
    for (cBehaviorStimulus& s : mStimuli)
        if (!s.IsEmpty() && s.mMaskA == maskA && s.mMaskB == maskB)
            slot = &s;
    if (!slot)
        for (cBehaviorStimulus& s : mStimuli)
            if (s.IsEmpty())
                slot = &s; // the last empty one
    if (!slot) {
        // With every slot taken, the one with the least time left is replaced, the earlier one on
        // a tie: lifetimes 3, 1, 1 give up the second slot.
        slot = &mStimuli[0];
        for (cBehaviorStimulus& s : mStimuli)
            if (s.mLifetime < slot->mLifetime)
                slot = &s;
    }
    // Old bits are cleared before the new ones are set. For a refreshed slot they are the same
    // bits, and the reverse order would lose them.
    mPendingA &= ~slot->mMaskA;
    mPendingB &= ~slot->mMaskB;
    mPendingA |= maskA;
    mPendingB |= maskB;
    slot->mMaskA = maskA;
    slot->mMaskB = maskB;
    slot->mLifetime = lifetime;
    // The new reference is taken before the old one is released, so posting the same object again
    // cannot drop its last reference. The payload is not touched here; a reused slot keeps its old
    // words until the caller writes them.
    if (object)
        object->AddReference();
    IStimulusObject* old = slot->mObject;
    slot->mObject = object;
    if (old)
        old->ReleaseReference();
    return slot;
}

cBehaviorStimulus* cBehaviorTreeData::FindStimulus(uint64_t masks)
{
    // The low half is mask A and the high half mask B: 0x0000000200000001 asks for bit 1 of A or
    // bit 2 of B.
    const uint32_t a = uint32_t(masks);
    const uint32_t b = uint32_t(masks >> 32);
    if ((mPendingA & a) == 0 && (mPendingB & b) == 0)
        return nullptr;
    for (cBehaviorStimulus& s : mStimuli)
        if (Shares(s, a, b))
            return &s;
    return nullptr;
}

void cBehaviorTreeData::ClearStimulus(cBehaviorStimulus& slot)
{
    mPendingA &= ~slot.mMaskA;
    mPendingB &= ~slot.mMaskB;
    Empty(slot);
}

void cBehaviorTreeData::RemoveStimuli(uint32_t maskA, uint32_t maskB)
{
    if ((mPendingA & maskA) == 0 && (mPendingB & maskB) == 0)
        return;
    // One shared bit clears the whole slot: removing 1 also takes away a stimulus posted with mask
    // 3.
    for (cBehaviorStimulus& s : mStimuli)
        if (Shares(s, maskA, maskB))
            ClearStimulus(s);
}

void cBehaviorTreeData::ClearAllStimuli()
{
    mPendingA = 0;
    mPendingB = 0;
    for (cBehaviorStimulus& s : mStimuli)
        Empty(s);
}

void cBehaviorTreeData::TickStimuli(float dt)
{
    for (cBehaviorStimulus& s : mStimuli) {
        if (s.IsEmpty())
            continue;
        s.mLifetime -= dt;
        // A lifetime equal to dt ends in this tick, before the tree run of the same update can see
        // it.
        if (s.mLifetime <= 0.0f)
            ClearStimulus(s);
    }
}

cBehaviorStimulus* PostBehaviorStimulus(cBehaviorTreeData* data, uint32_t maskA, uint32_t maskB, float lifetime,
                                        uint32_t word1, IStimulusObject* object)
{
    if (!data)
        return nullptr;
    // An ability request also raises an interrupt in a slot of its own, without an object. The
    // caller gets back only the slot of the request.
    if (maskA & kStimulusAbilityRequest)
        data->AddStimulus(kStimulusInterrupt, 0, kStimulusForever, nullptr);
    cBehaviorStimulus* slot = data->AddStimulus(maskA, maskB, lifetime, object);
    slot->mPayload[0] = word1;
    return slot;
}

void RemoveBehaviorStimuli(cGameObject* holder, uint32_t maskA, uint32_t maskB)
{
    if (cBehaviorTreeData* data = holder ? cBehaviorTreeData::Of(*holder) : nullptr)
        data->RemoveStimuli(maskA, maskB);
}

void SetBuiltInBehaviorTrees(cBehaviorTreeNode* treeA, cBehaviorTreeNode* treeB)
{
    gTreeA = treeA;
    gTreeB = treeB;
}

void AssignBehaviorTree(cGameObject& object)
{
    cBehaviorTreeData* data = cBehaviorTreeData::GetOrCreate(object);
    if (!data)
        return;
    // Objects without noun data have type 0. A vehicle gets a record, which can take stimuli, but
    // no tree.
    const uint32_t type = NounType(object);
    if (type == uint32_t(OV::kNounType_Creature)) {
        data->SetTree(gTreeA);
        data->mBaseFlags |= kAgentCreature;
    } else if (type != uint32_t(OV::kNounType_Vehicle)) {
        data->SetTree(gTreeB);
    }
}

void UpdateAgentBehavior(cGameObject& agent, float dt)
{
    cBehaviorTreeData* data = cBehaviorTreeData::Of(agent);
    if (!data)
        return;
    data->TickStimuli(dt);
    // The flags are built anew for each update on a copy, so combat and control states do not
    // stick in mBaseFlags.
    uint32_t flags = data->mBaseFlags;
    if (!agent.IsPlayerControlled())
        flags |= kAgentNotPlayerControlled;
    if (agent.mAgentBlackboard && agent.mAgentBlackboard->mbInCombat)
        flags |= kAgentInCombat;
    if (data->mTree) {
        cGameSimulator* simulator = cGameSimulator::GetCurrent();
        const double now = simulator ? double(simulator->GetTimeMs64()) * 0.001 : 0.0;
        // A copy taken after ageing: stimuli that actions add or remove during the walk do not
        // change the masks it tests.
        const uint32_t pending[2] = {data->mPendingA, data->mPendingB};
        RunBehaviorTree(dt, now, *data->mTree, &agent, data->mRunState, data->mTimers, flags, pending);
    }
    // Comes after the tree run, which is the chance to take up the request; asking earlier would
    // compare it with the ability of the previous update.
    if (agent.IsPlayerControlled())
        if (const cBehaviorStimulus* request = data->FindStimulus(kStimulusAbilityRequest))
            CancelUnservedRequest(agent, *request);
    // Requests last for one update, whether served or not, so a stale one cannot start an ability
    // later.
    data->RemoveStimuli(kStimulusAbilityRequest, 0);
}

void InstallBehaviorTreeSteps(Gameplay::cObjectManager& manager)
{
    using Gameplay::cObjectManager;
    using Gameplay::cObjectStepContext;
    cObjectManager::SetStep(manager.CreatedSteps(), Gameplay::ObjectStep::kBehaviorTree, [](cObjectStepContext& c) {
        cGameSimulator* simulator = c.mManager.GetSimulator();
        // In client mode no record is created by this step, and the update then returns at once
        // for such an agent.
        if (simulator && !simulator->IsClientMode())
            AssignBehaviorTree(c.mObject);
    });
    cObjectManager::SetStep(manager.DestroyedSteps(), Gameplay::ObjectStep::kBehaviorReset, [](cObjectStepContext& c) {
        cBehaviorTreeData* data = cBehaviorTreeData::Of(c.mObject);
        cGameSimulator* simulator = c.mManager.GetSimulator();
        if (!data || !data->mTree || !simulator)
            return;
        // This step gives running actions their stop calls, which Destroy does not make. It needs
        // the record, so it does nothing once that is gone.
        ResetBehaviorTree(double(simulator->GetTimeMs64()) * 0.001, *data->mTree, &c.mObject, data->mRunState,
                          data->mTimers, 0);
    });
    cObjectManager::SetStep(manager.DestroyedSteps(), Gameplay::ObjectStep::kBehaviorTreeData,
                            [](cObjectStepContext& c) { cBehaviorTreeData::Destroy(c.mObject); });
}
