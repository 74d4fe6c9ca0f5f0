/*
 * Puts modifiers on objects, works out how long they last and picks the one that holds an object's
 * AI. An application passes the target's attributes, the ability's own conditions and the AI
 * priorities before the activation type decides between starting, refreshing and refusing; what
 * starts is created, listed, announced and given its script thread in that order. The target's
 * container ties this together: its list of modifier handles is what the AI, death and save
 * queries walk, looking each handle up to reach the instance.
 */
#include "ai/behavior/Modifiers.h"

#include "ai/behavior/AbilityDataContainer.h"
#include "ai/behavior/AbilityEvents.h"
#include "ai/behavior/AbilityInstances.h"
#include "ai/behavior/BehaviorTree.h"
#include "ai/behavior/BehaviorTreeData.h"
#include "ai/messages/SimulatorMessages.h"
#include "data/descriptors/level/AttributeRecords.h"
#include "data/descriptors/level/DefinitionRecords.h"
#include "data/descriptors/tables/GlobalDefinitions.h"
#include "gameplay/rules/AbilityRecords.h"
#include "gameplay/rules/AttributeSnapshot.h"
#include "gameplay/rules/Attributes.h"
#include "simulator/core/GameObject.h"
#include "simulator/components/ObjectiveManager.h"
#include "simulator/core/GameSimulator.h"
#include "simulator/globaldata/TarnGlobalData.h"

#include <algorithm>
#include <cstring>
#include <vector>

namespace Gameplay {
namespace {

uint64_t Now()
{
    cGameSimulator* simulator = cGameSimulator::GetCurrent();
    return simulator ? simulator->GetTimeMs64() : 0;
}

float Attribute(const cGameObject& object, uint32_t k)
{
    return object.mAttributeData ? GetAttributeValue(*object.mAttributeData, k) : 0.0f;
}

// An instance asked to end stops counting at once, even while its handle is still listed.
bool HoldsRunningAI(const cAbilityInstanceData* instance)
{
    return instance && instance->mHoldsAI && !instance->mEndRequested;
}

// The running modifiers of the ability on the container, in list order.
std::vector<cAbilityInstanceData*> RunningOf(const cAbilityDataContainer& container, uint32_t abilityId)
{
    std::vector<uint32_t> handles;
    container.GetModifierInstancesOf(abilityId, handles);
    std::vector<cAbilityInstanceData*> found;
    for (uint32_t handle : handles)
        found.push_back(cAbilityInstanceData::Find(handle));
    return found;
}

// Delivers a refresh event (type 32) to the first running modifier of the ability; its handle,
// or 0 when the ability does not take refreshes or none runs.
uint32_t RefreshThroughScript(const OV::ability& ability, cAbilityDataContainer& container, uint32_t source)
{
    if (!ability.mHookFlags[OV::kAbilityHook_Key4] || (uint32_t(ability.mHandledEvents) & kAbilityEventRefresh) == 0)
        return 0;
    cAbilityEvent* event = CreateAbilityEvent(kAbilityEventRefresh);
    if (!event)
        return 0;
    event->mValues[0] = ability.mId;
    event->mValues[1] = source;
    const uint32_t eventHandle = event->mHandle;
    uint32_t taken = 0;
    const std::vector<cAbilityInstanceData*> running = RunningOf(container, ability.mId);
    if (!running.empty()) {
        cAbilityInstanceData& first = *running.front();
        taken = first.mHandle;
        // A handler call that returns false ends the modifier, but its handle is still returned,
        // so ApplyModifier starts no second one.
        if (!CallInstanceEventHandler(first, eventHandle))
            EndAbilityInstance(taken);
    }
    ReleaseAbilityEvent(eventHandle);
    return taken;
}

uint32_t StartModifierInstance(const OV::ability& ability, cGameObject& target, uint32_t sourceHandle,
                               uint32_t snapshotHandle, int32_t rank, uint32_t callerAsset, ModifierCallback callback,
                               void* callbackData)
{
    cAbilityDataContainer* container = cAbilityDataContainer::Of(target);
    // Asked before the new instance joins the list; afterwards the ability would count as running
    // and the first-of-ability event would not go out.
    if (container && !container->RunsAbility(ability.mId))
        SendAbilityEventWithValues(kAbilityEventFirstOfAbility, target.mHandle, ability.mId, 0, 0);
    cAbilityInstanceData* instance = cAbilityInstanceData::Create();
    if (!instance)
        return 0;
    instance->mKind = kInstanceModifier;
    instance->mAbility = &ability;
    instance->mOwner = target.mHandle;
    instance->mOther = sourceHandle;
    instance->mRank = rank;
    instance->mHoldsAI = ability.mRequiresAgent ? 1 : 0;
    instance->mStartFrame = cGameSimulator::GetCurrent()->GetFrameCount64();
    instance->mCallerAsset = callerAsset;

    const cGameObject* source = cGameSimulator::FindCurrentObject(sourceHandle);
    // The instance gets a snapshot of its own: a copy of the given one, or else one taken from the
    // source now. With neither a given snapshot nor a source with attributes, none is set here.
    if (const cAttributeSnapshot* given = FindAttributeSnapshot(snapshotHandle)) {
        const cAttributeSnapshot* copy = CopyAttributeSnapshot(*given);
        instance->mSnapshot = copy ? copy->mHandle : 0;
    } else if (source && source->mAttributeData) {
        const cAttributeSnapshot* taken = TakeAttributeSnapshot(*source, ability.mId);
        instance->mSnapshot = taken ? taken->mHandle : 0;
    }

    if (container) {
        container->mModifiers.push_back(instance->mHandle);
        SendModifierChangeEvent(instance->mHandle, target.mHandle, true);
    }
    RegisterDebuff(source, target, ability, instance->mHandle);
    // The duration comes after the snapshot and the debuff registration, because ModifierDuration
    // reads the instance's snapshot and passes its handle to the debuff multiplier.
    instance->mDurationMs = ModifierDuration(*instance);
    instance->mStartTime = Now();
    nSimMessages::SendModifierCreated(target.mHandle, instance->mHandle, ability.mId, instance->mDurationMs,
                                      uint32_t(instance->mStartTime), uint32_t(instance->mStartTime >> 32),
                                      uint32_t(rank), 1, callerAsset, instance->mHoldsAI != 0);
    StartInstanceThread(*instance);
    const uint32_t applied[4] = {target.mHandle, sourceHandle, ability.mDescriptors, ability.mDebuffDescriptors};
    OV::PostObjectiveEvent(OV::kObjectiveEventModifierApplied, applied, 4);
    if (ability.mRequiresAgent) {
        if (container && container->mAIModifierHolder) {
            uint32_t best = 0;
            int32_t priority = 0;
            // The new modifier is already listed, so while it runs it takes over from a holder of
            // equal priority that did not start later.
            container->mAIModifierHolder = FindBestAIHolder(*container, best, priority) ? best : 0;
        } else if (cBehaviorTreeData* data = cBehaviorTreeData::Of(target); data && data->mTree) {
            // No holder yet: the tree re-evaluates from its root at the next update, where the
            // new modifier takes the agent.
            ResetBehaviorTree(double(Now()) * 0.001, *data->mTree, &target, data->mRunState, data->mTimers, 0);
        }
    }
    // The handle is kept apart since the instance may not outlive the callback; it is returned
    // even when the callback ended the modifier.
    const uint32_t handle = instance->mHandle;
    if (callback)
        callback(*instance, callbackData);
    // The callback may have ended it.
    if (cAbilityInstanceData* live = cAbilityInstanceData::Find(handle))
        RunInstanceStartHandler(*live);
    return handle;
}

} // namespace

// Factors multiply in turn. A 10 second debuff that is not over time, on a target with
// DebuffDuration 0.2 and CrowdControlDurationDecrease 0.5, lasts 10 x 0.8 x 0.5 = 4 seconds; a
// DebuffDurationIncrease of 0.25 in the snapshot makes it 5, so about 5000 is returned if the
// debuff multiplier is 1.
uint32_t ModifierDuration(const cAbilityInstanceData& instance)
{
    const OV::ability& ability = *instance.mAbility;
    float d = GetAbilityDuration(ability, instance.mOwner, instance.mOther, instance.mRank);
    // Zero is handed through before the lower limit below could turn it into 1 ms.
    if (d == 0.0f)
        return 0;
    const bool debuff = HasAnyFlag(ability.mDescriptors, kAbilityDebuff);
    const bool overTime = HasAnyFlag(ability.mDescriptors, kAbilityOverTime);
    if (const cGameObject* owner = cGameSimulator::FindCurrentObject(instance.mOwner); owner && owner->mAttributeData) {
        if (HasAnyFlag(ability.mDescriptors, kAbilityBuff))
            d *= 1.0f + Attribute(*owner, kAttribute_BuffDuration);
        else if (debuff)
            d *= 1.0f - Attribute(*owner, kAttribute_DebuffDuration);
        if (overTime)
            d *= 1.0f - Attribute(*owner, kAttribute_DoTDurationDecrease);
        if (debuff && !overTime)
            d *= 1.0f - Attribute(*owner, kAttribute_CrowdControlDurationDecrease);
        d *= DebuffDurationMultiplier(*owner, ability, instance.mHandle);
    }
    if (debuff)
        if (const cAttributeSnapshot* snapshot = FindAttributeSnapshot(instance.mSnapshot))
            d *= 1.0f + snapshot->mValues[kAttribute_DebuffDurationIncrease];
    // The result stays between 1 ms and the largest 32-bit value, since converting a larger double
    // to uint32_t would be undefined. A duration reduced to 0 or below thus ends at 1 ms, not at
    // 0.
    const double ms = double(std::max(d, 0.001f)) * 1000.0;
    return ms >= 4294967295.0 ? 0xFFFFFFFFu : uint32_t(ms);
}

// Returns the handle of the modifier started or refreshed, and 0 when refused. With activation
// type 7, 0 is also the answer when a running modifier was restarted, so 0 does not mean that none
// is running.
uint32_t ApplyModifier(uint32_t abilityId, uint32_t targetHandle, uint32_t sourceHandle, uint32_t snapshot,
                       int32_t rank, uint32_t callerAsset, ModifierCallback callback, void* callbackData)
{
    cGameObject* target = cGameSimulator::FindCurrentObject(targetHandle);
    const OV::ability* ability = OV::TarnGlobalData::FindAbility(abilityId);
    if (!target || !ability)
        return 0;
    bool admitted = true;
    if (target->mAttributeData) {
        if (Attribute(*target, kAttribute_RejectModifer) > 0.0f)
            admitted = false;
        if (HasAnyFlag(ability->mDebuffDescriptors, 0x1 | 0x2) &&
            cGameSimulator::RandomFloat() < Attribute(*target, kAttribute_Surefooted))
            admitted = false;
        if (HasAnyFlag(ability->mDescriptors, kAbilityDebuff)) {
            if (Attribute(*target, kAttribute_ImmuneToDebuffs) > 0.0f)
                admitted = false;
            const cGameObject* source = cGameSimulator::FindCurrentObject(sourceHandle);
            // The debuff admission rule binds player-controlled sources; agents and missing
            // sources skip it.
            if (source && source->IsPlayerControlled() && !IsDebuffAdmitted(*ability, abilityId, *target))
                admitted = false;
        }
    }
    if (!CanUseModifier(*ability, targetHandle, snapshot, rank) || !admitted)
        return 0;

    cAbilityDataContainer* container = cAbilityDataContainer::Of(*target);
    if (container && ability->mDeactivateOnInterrupt) {
        uint32_t best = 0;
        int32_t priority = 0;
        // A running holder of higher priority shuts this ability out: priority 3 fails against 5,
        // while 5 against 5 passes.
        if (FindBestAIHolder(*container, best, priority) && priority > ability->mModifierPriority)
            return 0;
    }
    if (ability->mRequiresAgent && container) {
        const cAbilityInstanceData* holder = cAbilityInstanceData::Find(container->mAIAbilityHolder);
        if (holder && holder->mHoldsAI && holder->mInHandler)
            return 0;
        const std::vector<uint32_t> listed = container->mModifiers;
        for (uint32_t handle : listed) {
            const cAbilityInstanceData* other = cAbilityInstanceData::Find(handle);
            if (!other || !other->mAbility->mDeactivateOnInterrupt ||
                other->mAbility->mModifierPriority > ability->mModifierPriority)
                continue;
            // An instance inside its handler is not ended from here; the new modifier is refused
            // after the loop instead.
            if (other->mInHandler)
                admitted = false;
            else
                EndAbilityInstance(handle);
        }
    }
    if (!admitted)
        return 0;

    auto start = [&] {
        return StartModifierInstance(*ability, *target, sourceHandle, snapshot, rank, callerAsset, callback,
                                     callbackData);
    };
    std::vector<cAbilityInstanceData*> running;
    if (container)
        running = RunningOf(*container, abilityId);
    switch (ability->mActivationType) {
    // Type 1 replaces the ability's running modifiers whatever their source, ending the last
    // listed first.
    case 1:
        for (auto it = running.rbegin(); it != running.rend(); ++it)
            EndAbilityInstance((*it)->mHandle);
        return start();
    // Type 2 replaces one modifier of the same source and lets those of other sources run on.
    case 2:
        for (cAbilityInstanceData* instance : running)
            if (instance->mOther == sourceHandle) {
                EndAbilityInstance(instance->mHandle);
                break;
            }
        return start();
    case 3:
        for (const cAbilityInstanceData* instance : running)
            if (instance->mOther == sourceHandle)
                return 0;
        return start();
    // Type 4 leaves a refresh to the script; when no running modifier takes one, a new modifier
    // starts.
    case 4:
        if (container)
            if (const uint32_t refreshed = RefreshThroughScript(*ability, *container, sourceHandle))
                return refreshed;
        return start();
    case 5:
        return 0;
    case 6:
        return running.empty() ? start() : 0;
    case 7: {
        if (running.empty())
            return start();
        // The index runs from the last down to 1: with 3 running, entries 2 and 1 end and entry 0
        // stays. Its clock restarts, but its duration is not worked out again.
        for (size_t i = running.size(); i-- > 1;)
            EndAbilityInstance(running[i]->mHandle);
        cAbilityInstanceData* first = running.front();
        first->mStartTime = Now();
        nSimMessages::SendModifierUpdated(targetHandle, first->mHandle, uint32_t(first->mStartTime),
                                          uint32_t(first->mStartTime >> 32), uint32_t(first->mStackCount),
                                          first->mHoldsAI != 0);
        return 0;
    }
    default:
        return start();
    }
}

// Saved modifiers come back without a source or snapshot handle and pass the same admission checks
// as new ones, so some may be refused. A zero id marks an empty record, as GetSavedModifiers
// writes into unused places.
void ApplySavedModifiers(cGameObject& object, const cSavedModifier* records, uint32_t count)
{
    for (uint32_t i = 0; i < count; ++i)
        if (records[i].mAbilityId)
            ApplyModifier(records[i].mAbilityId, object.mHandle, 0, 0, records[i].mRank, records[i].mCallerAsset);
}

bool AnyAIHolderRunning(const cAbilityDataContainer& container)
{
    for (uint32_t handle : container.mModifiers)
        if (HoldsRunningAI(cAbilityInstanceData::Find(handle)))
            return true;
    return false;
}

// Negative priorities count as 0. On equal priority the later start wins, and at the same time the
// later list entry: priorities 2, 5 and 5 started at 100, 200 and 300 give the third. Without a
// running holder the outputs are left untouched, so callers set them beforehand.
bool FindBestAIHolder(const cAbilityDataContainer& container, uint32_t& handle, int32_t& priority)
{
    const cAbilityInstanceData* best = nullptr;
    int32_t bestPriority = 0;
    for (uint32_t h : container.mModifiers) {
        const cAbilityInstanceData* instance = cAbilityInstanceData::Find(h);
        if (!HoldsRunningAI(instance))
            continue;
        const int32_t p = std::max(instance->mAbility->mModifierPriority, 0);
        if (!best || p > bestPriority || (p == bestPriority && instance->mStartTime >= best->mStartTime)) {
            best = instance;
            bestPriority = p;
        }
    }
    if (!best)
        return false;
    handle = best->mHandle;
    priority = bestPriority;
    return true;
}

bool AnyFinishOnDeathRunning(const cAbilityDataContainer& container)
{
    for (uint32_t handle : container.mModifiers) {
        const cAbilityInstanceData* instance = cAbilityInstanceData::Find(handle);
        if (HoldsRunningAI(instance) && instance->mAbility->mFinishOnDeath)
            return true;
    }
    return false;
}

// Saves in list order until the output is full. With room for 4 and 2 to save, places 2 and 3 are
// cleared, so no old record is read back.
uint32_t GetSavedModifiers(const cAbilityDataContainer& container, cSavedModifier* out, uint32_t capacity)
{
    uint32_t n = 0;
    for (uint32_t handle : container.mModifiers) {
        const cAbilityInstanceData* instance = cAbilityInstanceData::Find(handle);
        if (n == capacity)
            break;
        if (instance && instance->mAbility->mSaveOnDehydrate)
            out[n++] = {instance->mAbility->mId, instance->mRank, instance->mCallerAsset};
    }
    for (uint32_t i = n; i < capacity; ++i)
        out[i] = {};
    return n;
}

// Works on copied lists, abilities before modifiers, and looks each handle up just before use,
// since ending one may take others with it. Unlike HoldsRunningAI it also takes in instances whose
// end is already requested.
void EndAllAIHolders(const cAbilityDataContainer& container)
{
    std::vector<uint32_t> listed = container.mAbilities;
    listed.insert(listed.end(), container.mModifiers.begin(), container.mModifiers.end());
    for (uint32_t handle : listed) {
        const cAbilityInstanceData* instance = cAbilityInstanceData::Find(handle);
        if (instance && instance->mHoldsAI)
            EndAbilityInstance(handle);
    }
}

} // namespace Gameplay
