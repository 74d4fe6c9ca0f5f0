/*
 * Passes objective events to the scripts of the objective and affix instances, and asks the
 * objectives' scripts whether they are complete. PostObjectiveEvent finds the current simulator's
 * manager; RaiseEvent there takes an event from the pool, fills it, lets SendEvent call the
 * scripts and frees it again. The script calls run within these methods, so a raised event lives
 * just as long as its delivery.
 */
#include "simulator/components/ObjectiveManager.h"

#include "data/descriptors/level/FixedText.h"
#include "data/descriptors/tables/GlobalDefinitions.h"
#include "simulator/components/ObjectiveInstances.h"
#include "simulator/core/ComponentPool.h"
#include "simulator/core/GameSimulator.h"

#include <cstring>

namespace OV {

int32_t ObjectiveManager::SendEvent(const cObjectiveEvent& event)
{
    const cScriptArgument arguments[2] = {{kScriptArgNumber, event.mKind}, {kScriptArgLightUserData, event.mHandle}};
    char table[81];
    if (cComponentPool* pool = cComponentPool::In(mStorage, cObjectiveInstanceData::kTypeId))
    {
        int32_t index = 0;
        while (auto* instance = static_cast<cObjectiveInstanceData*>(pool->Next(index)))
        {
            const objective* definition = instance->mDefinition;
            // Kinds are bits: a definition handling 80 (64 + 16) takes an event of kind 64 and
            // lets one of kind 32 pass. An instance without a live thread has no script to call
            // and is skipped.
            if (!definition || !(definition->mHandledEvents & event.mKind) || !mScripts.ThreadExists(instance->mThread))
                continue;
            TerminatedFixedText(definition->mNamespace, table);
            mScripts.CallTableFunction(instance->mThread, table, kEventFunctionKey, instance, arguments, 2, nullptr, 0);
        }
    }
    if (cComponentPool* pool = cComponentPool::In(mStorage, cAffixInstanceData::kTypeId))
    {
        int32_t index = 0;
        while (auto* instance = static_cast<cAffixInstanceData*>(pool->Next(index)))
        {
            const affix* definition = instance->mDefinition;
            if (!definition || !(definition->mHandledEvents & event.mKind) || !mScripts.ThreadExists(instance->mThread))
                continue;
            TerminatedFixedText(definition->mNamespace, table);
            mScripts.CallTableFunction(instance->mThread, table, kEventFunctionKey, instance, arguments, 2, nullptr, 0);
        }
    }
    return 1;
}

bool ObjectiveManager::SendEventByHandle(uint32_t handle)
{
    const cObjectiveEvent* event = cObjectiveEvent::Find(mStorage, handle);
    return event && SendEvent(*event);
}

bool ObjectiveManager::RaiseEvent(uint32_t kind, const uint32_t* parameters, uint32_t count)
{
    cObjectiveEvent* event = cObjectiveEvent::Create(mStorage, kind);
    if (!event)
        return false;
    // Create zeroed the words, so those not given stay 0: count 3 fills three of the eight, count
    // 10 the first eight, and null parameters none.
    for (uint32_t i = 0; parameters && i < count && i < event->mParameterCapacity; ++i)
        event->mParameters[i] = parameters[i];
    SendEvent(*event);
    // Scripts are handed the event's handle, so it must stay in the pool until SendEvent returns.
    // A script that raises another event meanwhile takes a second of the eight pool slots.
    cObjectiveEvent::Free(mStorage, event->mHandle);
    return true;
}

void PostObjectiveEvent(uint32_t kind, const uint32_t* parameters, uint32_t count)
{
    cGameSimulator* simulator = cGameSimulator::GetCurrent();
    if (ObjectiveManager* manager = simulator ? simulator->GetObjectiveManager() : nullptr)
        manager->RaiseEvent(kind, parameters, count);
}

bool ObjectiveManager::AreRequiredObjectivesComplete()
{
    if (mEnabled == 0)
        return true;
    cComponentPool* pool = cComponentPool::In(mStorage, cObjectiveInstanceData::kTypeId);
    if (!pool)
        return true;
    const cScriptArgument argument = {kScriptArgNumber, 255};
    char table[81];
    int32_t index = 0;
    while (auto* instance = static_cast<cObjectiveInstanceData*>(pool->Next(index)))
    {
        const objective* definition = instance->mDefinition;
        if (!definition || !definition->mRequiredObjective || !mScripts.ThreadExists(instance->mThread))
            continue;
        // The result starts at 0, which differs from kCompleteState (4), so an objective whose
        // script has no state function counts as incomplete.
        cScriptArgument result = {kScriptArgNumber, 0};
        TerminatedFixedText(definition->mNamespace, table);
        mScripts.CallTableFunction(instance->mThread, table, kStateFunctionKey, instance, &argument, 1, &result, 1);
        if (result.mValue != kCompleteState)
            return false;
    }
    return true;
}

} // namespace OV
