/*
 * Builds pooled event records, hands them to the script handlers of the instances listed on one
 * object's ability container, and frees each record once its delivery is over. The functions are
 * layered: the simple and valued senders create a record and pass it to SendAbilityEvent, which
 * delivers and releases. Running instances are reached through the function pointers kept in
 * gAccess, so SetAbilityInstanceAccess has to be called before a delivery can have an effect. The
 * rules class adds entry points that start, look up and end instances, partly by forwarding to the
 * Gameplay functions.
 */
#include "ai/behavior/AbilityEvents.h"

#include "ai/behavior/AbilityDataContainer.h"
#include "ai/behavior/AbilityInstances.h"
#include "ai/behavior/Modifiers.h"
#include "data/descriptors/AssetRef.h"
#include "data/descriptors/level/DefinitionRecords.h"
#include "data/descriptors/tables/GlobalDefinitions.h"
#include "simulator/core/ComponentPool.h"
#include "simulator/core/GameObject.h"
#include "simulator/core/GameSimulator.h"
#include "simulator/core/TrundleSystems.h"

#include <algorithm>
#include <cstring>
#include <vector>

namespace {

cAbilityInstanceAccess gAccess;

// Looks the pool up on each call instead of keeping a pointer. Without one, creating an event
// fails and finding one gives null.
cComponentPool* Pool()
{
    cGameSimulator* simulator = cGameSimulator::GetCurrent();
    if (!simulator || simulator->IsClientMode())
        return nullptr;
    cTrundleSystems* systems = cTrundleSystems::GetCurrent();
    return systems && systems->mComponentStorage
               ? cComponentPool::In(*systems->mComponentStorage, kAbilityEventTypeId)
               : nullptr;
}

// Every instance listed when the delivery began, each at most once; modifiers need their thread.
void Deliver(const cAbilityDataContainer& container, const cAbilityEvent& event)
{
    if (!gAccess.mAbility || !gAccess.mCallHandler)
        return;
    // The lists are copied because a handler can start or end instances, which changes the
    // container's vectors and would invalidate iterators into them. An instance started during the
    // delivery is not visited.
    const std::vector<uint32_t> abilities = container.mAbilities;
    const std::vector<uint32_t> modifiers = container.mModifiers;
    auto visit = [&](uint32_t instance, bool modifier) {
        // An instance ended by an earlier handler is still in the copied list; the lookup gives
        // null for it and it is skipped. The type is tested as a bit mask, so an ability with
        // mHandledEvents 1536 takes both type 512 and type 1024.
        const OV::ability* ability = gAccess.mAbility(instance);
        if (!ability || (uint32_t(ability->mHandledEvents) & event.mType) == 0 ||
            !ability->mHookFlags[OV::kAbilityHook_Key4])
            return;
        if (modifier && (!gAccess.mHasThread || !gAccess.mHasThread(instance)))
            return;
        if (!gAccess.mCallHandler(instance, *ability, event.mHandle) && gAccess.mEnd)
            gAccess.mEnd(instance);
    };
    for (uint32_t instance : abilities)
        visit(instance, false);
    for (uint32_t instance : modifiers)
        visit(instance, true);
}

} // namespace

void SetAbilityInstanceAccess(const cAbilityInstanceAccess& access)
{
    gAccess = access;
}

cAbilityEvent* CreateAbilityEvent(uint32_t type)
{
    cComponentPool* pool = Pool();
    auto* event = pool ? static_cast<cAbilityEvent*>(pool->Alloc()) : nullptr;
    if (!event)
        return nullptr;
    event->mType = type;
    // mValues points into the record itself, so a record copied elsewhere would still refer to the
    // first one's array.
    event->mValues = event->mValueWords;
    event->mValueCount = kAbilityEventValueCount;
    // Senders fill in only some of the words; clearing makes the others read 0 whatever the pool
    // slot held before.
    std::memset(event->mValueWords, 0, sizeof(event->mValueWords));
    return event;
}

cAbilityEvent* FindAbilityEvent(uint32_t handle)
{
    cComponentPool* pool = Pool();
    return pool && handle ? static_cast<cAbilityEvent*>(pool->Find(handle)) : nullptr;
}

void ReleaseAbilityEvent(uint32_t handle)
{
    if (cAbilityEvent* event = FindAbilityEvent(handle))
        Pool()->Free(event);
}

void SendAbilityEvent(cAbilityEvent* event, uint32_t objectHandle)
{
    if (!event)
        return;
    // The release goes by handle, not by pointer, so an event that a handler has already released
    // is not freed a second time. The caller must not use its pointer after this function returns.
    const uint32_t handle = event->mHandle;
    if (const cGameObject* object = cGameSimulator::FindCurrentObject(objectHandle))
        if (const cAbilityDataContainer* container = cAbilityDataContainer::Of(*object))
            Deliver(*container, *event);
    ReleaseAbilityEvent(handle);
}

void SendSimpleAbilityEvent(uint32_t type, uint32_t objectHandle)
{
    // Resolving the object first means that a dead target takes no pool record.
    if (!cGameSimulator::FindCurrentObject(objectHandle))
        return;
    SendAbilityEvent(CreateAbilityEvent(type), objectHandle);
}

void SendAbilityEventWithValues(uint32_t type, uint32_t objectHandle, uint32_t value1, uint32_t value2,
                                uint32_t value3)
{
    const cGameObject* object = cGameSimulator::FindCurrentObject(objectHandle);
    if (!object || !cAbilityDataContainer::Of(*object))
        return;
    cAbilityEvent* event = CreateAbilityEvent(type);
    if (!event)
        return;
    // Value 0 is not set by this sender and stays 0; the arguments start at index 1.
    event->mValues[1] = value1;
    event->mValues[2] = value2;
    event->mValues[3] = value3;
    SendAbilityEvent(event, objectHandle);
}

void SendModifierChangeEvent(uint32_t instance, uint32_t objectHandle, bool added)
{
    SendAbilityEventWithValues(added ? kAbilityEventModifierAdded : kAbilityEventModifierRemoved, objectHandle,
                               instance, 0, 0);
}

void cAbilityEventRules::SendAbilityEventToObject(uint32_t kind, uint32_t objectHandle)
{
    SendSimpleAbilityEvent(kind, objectHandle);
}

void cAbilityEventRules::EndAbilityInstances(cGameObject& object, uint32_t abilityId)
{
    const cAbilityDataContainer* container = cAbilityDataContainer::Of(object);
    if (!container || !gAccess.mAbility || !gAccess.mEnd)
        return;
    // Works on a copy, since ending an instance erases its handle from the container's own lists.
    std::vector<uint32_t> listed = container->mAbilities;
    listed.insert(listed.end(), container->mModifiers.begin(), container->mModifiers.end());
    for (uint32_t instance : listed) {
        const OV::ability* ability = gAccess.mAbility(instance);
        if (ability && ability->mId == abilityId)
            gAccess.mEnd(instance);
    }
}

// The result only tells whether a record could be allocated. It is true even when the object does
// not resolve or has no container, in which case SendAbilityEvent drops the event without a
// delivery.
bool cAbilityEventRules::RaiseAbilityEvent(uint32_t kind, uint32_t objectHandle, uint32_t argument1, float argument2)
{
    cAbilityEvent* event = CreateAbilityEvent(kind);
    if (!event)
        return false;
    event->mValues[1] = argument1;
    // The bits are copied without conversion: 1.0f is stored as 0x3F800000, so a reader has to
    // take this word as a float.
    std::memcpy(&event->mValues[2], &argument2, sizeof(float));
    SendAbilityEvent(event, objectHandle);
    return true;
}

namespace {
uint32_t SourceId(const void* source)
{
    return source ? static_cast<const OV::cAssetRef*>(source)->Id() : 0;
}
} // namespace

uint32_t cAbilityEventRules::StartAbilityInstance(uint32_t abilityId, cGameObject& target, cGameObject& caster,
                                                  const void* source)
{
    return Gameplay::ApplyModifier(abilityId, target.mHandle, caster.mHandle, 0, 1, SourceId(source));
}

uint32_t cAbilityEventRules::StartAbilityInstanceAtLevel(uint32_t abilityId, cGameObject& target,
                                                         cGameObject& caster, uint32_t level)
{
    // The level takes the place where StartAbilityInstance passes 1. The source is 0, so
    // HasInstanceFromSource cannot find an instance by it.
    return Gameplay::ApplyModifier(abilityId, target.mHandle, caster.mHandle, 0, int32_t(level), 0);
}

void cAbilityEventRules::SetAbilityInstanceParameters(uint32_t instanceHandle, const float* values, uint32_t count)
{
    cAbilityInstanceData* instance = cAbilityInstanceData::Find(instanceHandle);
    if (!instance || !values)
        return;
    // A count below the slot number leaves the remaining slots as they were: 3 values copy 12
    // bytes. A larger count is cut to the slots there are, which keeps the copy inside the record.
    std::memcpy(instance->mScriptSlots, values, std::min(count, kInstanceScriptSlots) * sizeof(float));
}

void cAbilityEventRules::EndAbilityInstance(uint32_t instanceHandle)
{
    Gameplay::EndAbilityInstance(instanceHandle);
}

bool cAbilityEventRules::HasInstanceFromSource(cGameObject& object, const void* source)
{
    const cAbilityDataContainer* container = cAbilityDataContainer::Of(object);
    const uint32_t id = SourceId(source);
    // Id 0 stands for no source, so it is refused; otherwise a null source would match instances
    // started without one.
    if (!container || id == 0)
        return false;
    for (const auto* list : {&container->mAbilities, &container->mModifiers})
        for (uint32_t handle : *list)
            if (const cAbilityInstanceData* instance = cAbilityInstanceData::Find(handle))
                if (instance->mCallerAsset == id)
                    return true;
    return false;
}
