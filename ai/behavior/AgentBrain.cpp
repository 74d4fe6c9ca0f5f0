/*
 * Attaches two pooled records to a game object, the agent brain and the network component, and
 * returns them to their pools when the object goes. InstallAgentBrainSteps ties both to the object
 * manager's brain step for created and destroyed objects, and registers AggroTrigger, which turns
 * a trigger volume contact into aggro on the volume's owner. Init fills the brain, stopping after
 * the basic fields on a client. GetRecentDamage stands apart and only reads the simulator's damage
 * log.
 */
#include "ai/behavior/AgentBrain.h"

#include "ai/behavior/AgentAggro.h"
#include "ai/behavior/Modifiers.h"
#include "data/descriptors/level/AttributeRecords.h"
#include "data/descriptors/tables/ClassRecords.h"
#include "data/descriptors/tables/DifficultyTuning.h"
#include "data/descriptors/tables/GlobalDefinitions.h"
#include "gameplay/rules/ObjectManager.h"
#include "gameplay/rules/Targeting.h"
#include "simulator/assets/AssetCatalog.h"
#include "simulator/assets/AssetReader.h"
#include "simulator/components/NamedHandlers.h"
#include "simulator/components/TriggerVolume.h"
#include "simulator/core/ComponentPool.h"
#include "simulator/core/GameObject.h"
#include "simulator/core/GameSimulator.h"
#include "simulator/core/TrundleSystems.h"

#include <cstring>
#include <new>

namespace {

constexpr uint32_t kAggroTriggerReaction = 2;
constexpr uint32_t kDamageFlagExcluded = 0x4;

// Null without current systems or component storage; the creating functions treat that like a full
// pool and leave the object without the record.
cComponentPool* Pool(uint32_t typeId)
{
    cTrundleSystems* systems = cTrundleSystems::GetCurrent();
    return systems && systems->mComponentStorage ? cComponentPool::In(*systems->mComponentStorage, typeId) : nullptr;
}

OV::cAsset* SlotAsset(const OV::AssetSlot& slot)
{
    return slot ? OV::AssetCatalog::AssetAt(slot.Offset()) : nullptr;
}

const OV::Noun* NounOf(const cGameObject& object)
{
    return object.mNoun ? static_cast<const OV::Noun*>(object.mNoun->mData) : nullptr;
}

} // namespace

cAgentBrain* cAgentBrain::Of(const cGameObject& agent)
{
    return static_cast<cAgentBrain*>(agent.mAgentBrain);
}

cAgentBrain* cAgentBrain::Create(cGameObject* agent)
{
    if (!agent || agent->mAgentBrain)
        return nullptr;
    cComponentPool* pool = Pool(kAgentBrainTypeId);
    void* raw = pool ? pool->Alloc() : nullptr;
    if (!raw)
        return nullptr;
    // The pool keeps its handle in the record's first word. Value-initialising the record zeroes
    // that word, so it is read first and put back afterwards.
    const uint32_t handle = *static_cast<uint32_t*>(raw);
    auto* brain = new (raw) cAgentBrain();
    brain->mHandle = handle;
    // Linked before Init, so Of already finds the brain while Init applies the passive ability.
    agent->mAgentBrain = brain;
    brain->Init(*agent);
    return brain;
}

// The record was built with placement new, so its destructor must be called by hand to release the
// node-state vector before the memory goes back. The agent's pointer is cleared even when the pool
// is no longer there.
void cAgentBrain::Destroy(cGameObject& agent)
{
    cAgentBrain* brain = Of(agent);
    if (!brain)
        return;
    brain->~cAgentBrain(); // the handle word stays for the pool
    if (cComponentPool* pool = Pool(kAgentBrainTypeId))
        pool->Free(brain);
    agent.mAgentBrain = nullptr;
}

void cAgentBrain::Init(cGameObject& agent)
{
    mOwner = &agent;
    mCurrentNode = -1;
    mSecondNode = -1;
    const OV::Noun* noun = NounOf(agent);
    mDefinition = noun ? SlotAsset(noun->mAiDefinition) : nullptr;
    mDefinitionRef = mDefinition;
    cGameSimulator* simulator = cGameSimulator::GetCurrent();
    // On a client, or without a simulator, both node indices stay -1 and the node states stay
    // empty.
    if (!simulator || simulator->IsClientMode())
        return;
    OV::tAssetReader<OV::AIDefinition> reader(mDefinition);
    const OV::AIDefinition* definition = reader.Get();
    if (!definition)
        return;
    // The agent is passed on both sides of the modifier, with its NPC class's rank, or 1 without a
    // class. This runs before the node states are filled, so code reached from here sees an empty
    // list and a current node of -1.
    if (const uint32_t passive = definition->mPassiveAbilityKey.mInstance) {
        OV::tAssetReader<OV::NonPlayerClass> npc(agent.mNpcClass);
        const int32_t rank = npc.Get() ? npc.Get()->mNpcRank : 1;
        Gameplay::ApplyModifier(passive, agent.mHandle, agent.mHandle, 0, rank, 0);
    }
    const OV::cAINode* nodes = definition->mAinode.Get();
    // A null node array counts as empty whatever mAinodeCount says. mCurrentNode still becomes 0
    // then, so it is not proof that a node state exists.
    const uint32_t count = nodes ? definition->mAinodeCount : 0;
    mNodeStates.assign(count, cAINodeState{});
    mCurrentNode = 0;
    for (uint32_t i = 0; i < count; ++i)
        mNodeStates[i].mIndex = i;
    // The first node whose phase is marked as a start wins: with nodes 2 and 3 both marked, the
    // current node is 2. Without a marked phase node 0 stays current.
    for (uint32_t i = 0; i < count; ++i) {
        OV::tAssetReader<OV::Phase> phase(SlotAsset(nodes[i].mpPhaseData));
        if (phase.Get() && phase.Get()->mStartNode) {
            mCurrentNode = int32_t(i);
            mSecondNode = -1;
            break;
        }
    }
    // The value acts as a probability: at 0.25 a draw of 0.1 sets the flag and a draw of 0.25 does
    // not. At 0 or below no random number is drawn. GetBehaviorName reads the flag to choose the
    // second idle behaviour.
    if (definition->mUseSecondaryStart > 0.0f && agent.mAgentBlackboard) {
        const float draw = cGameSimulator::RandomFloat();
        if (definition->mUseSecondaryStart > draw)
            agent.mAgentBlackboard->mbAlternateBehavior = true;
    }
}

bool CreateNetworkComponent(cGameObject& object)
{
    const OV::Noun* noun = NounOf(object);
    if (!noun || !noun->mHasNetworkComponent || object.mNetworkComponent)
        return false;
    cComponentPool* pool = Pool(kNetworkComponentTypeId);
    void* raw = pool ? pool->Alloc() : nullptr;
    if (!raw)
        return false;
    const uint32_t handle = *static_cast<uint32_t*>(raw);
    auto* component = static_cast<cNetworkComponent*>(raw);
    // Clears the pool's handle word too, hence the copy taken above.
    std::memset(static_cast<void*>(component), 0, sizeof(cNetworkComponent));
    component->mHandle = handle;
    component->mOwner = &object;
    object.mNetworkComponent = component;
    return true;
}

void DestroyNetworkComponent(cGameObject& object)
{
    auto* component = static_cast<cNetworkComponent*>(object.mNetworkComponent);
    if (!component)
        return;
    if (cComponentPool* pool = Pool(kNetworkComponentTypeId))
        pool->Free(component);
    object.mNetworkComponent = nullptr;
}

bool HasNetworkFlag(const cGameObject& object, uint32_t mask)
{
    const auto* component = static_cast<const cNetworkComponent*>(object.mNetworkComponent);
    return component && (component->mFlags & mask) != 0;
}

float GetRecentDamage(const cGameObject* agent, float limit, float windowSeconds, bool includeFlag4)
{
    cGameSimulator* simulator = cGameSimulator::GetCurrent();
    if (!agent || !simulator)
        return 0.0f;
    // Signed arithmetic keeps a window longer than the elapsed time valid: at 1000 ms with 2.5 s
    // the bound is -1500 and every time counts. At 10000 ms it is 7500, so an entry at 7500 is
    // left out and one at 7501 is included.
    const int64_t from = int64_t(simulator->GetTimeMs64()) - int64_t(double(windowSeconds) * 1000.0);
    float sum = 0.0f;
    for (const cRecentDamageEntry& entry : simulator->GetRecentDamageLog().mEntries) {
        if (entry.mObject != agent->mHandle || int64_t(entry.mTimeMs) <= from)
            continue;
        if (!includeFlag4 && (entry.mFlags & kDamageFlagExcluded) != 0)
            continue;
        sum += entry.mAmount;
        if (sum >= limit)
            return limit;
    }
    return sum;
}

bool AggroTrigger(cTriggerVolume* volume, cGameObject* object)
{
    cGameSimulator* simulator = cGameSimulator::GetCurrent();
    if (!simulator || simulator->IsClientMode() || !volume || !object)
        return false;
    cGameObject* agent = volume->mOwner;
    if (!agent || agent->mPendingDestroy || !agent->mAgentBrain || !agent->mAgentBlackboard)
        return false;
    if (!Gameplay::IsValidHostileTarget(agent->mTeam, object, false))
        return false;
    // Reaction flag 2 is one of the react-at-once bits, so a first contact skips the random delay.
    // The amount is still scaled by the entering object's attributes, and each further call adds
    // to its entry. True is returned even if the agent's aggro type makes AddAggro ignore it.
    AddAggro(*agent->mAgentBlackboard, object->mHandle, kTriggerAggro, kAggroTriggerReaction, "Trigger Volume");
    return true;
}

void InstallAgentBrainSteps(Gameplay::cObjectManager& manager)
{
    using Gameplay::cObjectManager;
    using Gameplay::cObjectStepContext;
    // The two records are independent: an object that gets no brain can still get a network
    // component, and both destroy calls accept an object without the record.
    cObjectManager::SetStep(manager.CreatedSteps(), Gameplay::ObjectStep::kBrain, [](cObjectStepContext& c) {
        cAgentBrain::Create(&c.mObject);
        CreateNetworkComponent(c.mObject);
    });
    cObjectManager::SetStep(manager.DestroyedSteps(), Gameplay::ObjectStep::kBrain, [](cObjectStepContext& c) {
        cAgentBrain::Destroy(c.mObject);
        DestroyNetworkComponent(c.mObject);
    });
    OV::SetAggroTriggerHandler(&AggroTrigger);
}
