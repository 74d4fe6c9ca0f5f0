/*
 * Manages the pooled records behind objectives, affixes and objective events. Each type creates
 * its pool in a component storage, and its records are then allocated from that same storage.
 * Objective instances also hold a table of raw 32-bit words, by set and slot, that the integer and
 * float accessors share. Events are handed back by handle, while the pools are dropped as a whole.
 */
#include "simulator/components/ObjectiveInstances.h"

#include "simulator/core/ComponentDataStorage.h"
#include "simulator/core/ComponentPool.h"

#include <cstring>

namespace OV {

namespace {

template <class T>
void MakePool(cComponentDataStorage& storage, const char* tag)
{
    // Type id, record size and capacity all come from T, so the pool always fits the type that
    // Create casts its records to.
    storage.AddPool(T::kTypeId, new cComponentPool(T::kTypeId, sizeof(T), T::kCapacity, tag));
}

template <class T>
void DropPool(cComponentDataStorage& storage)
{
    // The pool is looked up through the storage, so this has to come before its entry is removed.
    // Deleting a null pointer does nothing, so a storage without this pool is fine here.
    delete cComponentPool::In(storage, T::kTypeId);
    storage.RemovePool(T::kTypeId);
}

// The slot's word, or null for a set or slot out of range; set 255 gives set 0.
const uint32_t* Word(const cObjectiveInstanceData& instance, uint32_t set, uint32_t slot)
{
    // A read can return only one value, so the "all sets" number reads set 0, which matches the
    // other sets only as long as none was written on its own since.
    if (set == cObjectiveInstanceData::kAllSets)
        set = 0;
    if (set >= cObjectiveInstanceData::kSetCount || slot >= cObjectiveInstanceData::kSlotCount)
        return nullptr;
    return &instance.mData[set][slot];
}

// Writes outside the table are ignored. Slot 2 with set 255 changes word 2 of every set; with set
// 1 it changes that one word.
void Store(cObjectiveInstanceData& instance, uint32_t set, uint32_t slot, uint32_t bits)
{
    if (slot >= cObjectiveInstanceData::kSlotCount)
        return;
    if (set == cObjectiveInstanceData::kAllSets)
    {
        for (auto& values : instance.mData)
            values[slot] = bits;
    }
    else if (set < cObjectiveInstanceData::kSetCount)
        instance.mData[set][slot] = bits;
}

} // namespace

void cObjectiveInstanceData::CreatePool(cComponentDataStorage& storage)
{
    MakePool<cObjectiveInstanceData>(storage, "OV_Simulator/cObjectPoolT/cObjectiveInstanceData");
}
void cObjectiveInstanceData::DestroyPool(cComponentDataStorage& storage) { DropPool<cObjectiveInstanceData>(storage); }

// Null when the storage has no pool or the pool gives no record, so callers must check. The
// definition is kept by address and has to outlive the instance.
cObjectiveInstanceData* cObjectiveInstanceData::Create(cComponentDataStorage& storage, const objective& definition,
                                                       uint32_t thread)
{
    cComponentPool* pool = cComponentPool::In(storage, kTypeId);
    auto* instance = pool ? static_cast<cObjectiveInstanceData*>(pool->Alloc()) : nullptr;
    if (instance)
    {
        instance->mDefinition = &definition;
        instance->mThread = thread;
    }
    return instance;
}

// An out-of-range set or slot reads as 0, which cannot be told from a stored 0.
int32_t cObjectiveInstanceData::GetIntData(const cObjectiveInstanceData& instance, uint32_t set, uint32_t slot)
{
    const uint32_t* word = Word(instance, set, slot);
    return word ? int32_t(*word) : 0;
}

float cObjectiveInstanceData::GetFloatData(const cObjectiveInstanceData& instance, uint32_t set, uint32_t slot)
{
    const uint32_t* word = Word(instance, set, slot);
    float value = 0.0f;
    // Copies the bits rather than converting the number. Slots carry no type, so a slot must be
    // read the way it was written: 1.0f read through GetIntData gives 1065353216.
    if (word)
        std::memcpy(&value, word, sizeof value);
    return value;
}

// The last argument has no effect here.
void cObjectiveInstanceData::SetIntData(cObjectiveInstanceData& instance, uint32_t set, uint32_t slot, int32_t value,
                                        bool)
{
    Store(instance, set, slot, uint32_t(value));
}

void cObjectiveInstanceData::SetFloatData(cObjectiveInstanceData& instance, uint32_t set, uint32_t slot, float value,
                                          bool)
{
    uint32_t bits;
    std::memcpy(&bits, &value, sizeof bits);
    Store(instance, set, slot, bits);
}

void cAffixInstanceData::CreatePool(cComponentDataStorage& storage)
{
    MakePool<cAffixInstanceData>(storage, "OV_Simulator/cObjectPoolT/cAffixInstanceData");
}
void cAffixInstanceData::DestroyPool(cComponentDataStorage& storage) { DropPool<cAffixInstanceData>(storage); }

// Follows the same rules as the objective's Create: the result may be null, and the definition is
// held by address.
cAffixInstanceData* cAffixInstanceData::Create(cComponentDataStorage& storage, const affix& definition, uint32_t thread)
{
    cComponentPool* pool = cComponentPool::In(storage, kTypeId);
    auto* instance = pool ? static_cast<cAffixInstanceData*>(pool->Alloc()) : nullptr;
    if (instance)
    {
        instance->mDefinition = &definition;
        instance->mThread = thread;
    }
    return instance;
}

void cObjectiveEvent::CreatePool(cComponentDataStorage& storage)
{
    MakePool<cObjectiveEvent>(storage, "OV_Simulator/cObjectPoolT/cObjectiveEvent");
}
void cObjectiveEvent::DestroyPool(cComponentDataStorage& storage) { DropPool<cObjectiveEvent>(storage); }

cObjectiveEvent* cObjectiveEvent::Create(cComponentDataStorage& storage, uint32_t kind)
{
    cComponentPool* pool = cComponentPool::In(storage, kTypeId);
    auto* event = pool ? static_cast<cObjectiveEvent*>(pool->Alloc()) : nullptr;
    if (event)
    {
        // The parameters start in the record's own inline array, so a bytewise copy of the event
        // would still point into the original.
        event->mParameters = event->mInline;
        event->mParameterCapacity = kInlineParameters;
        event->mKind = kind;
    }
    return event;
}

// Null for a missing pool as well as for a handle the pool does not find.
cObjectiveEvent* cObjectiveEvent::Find(const cComponentDataStorage& storage, uint32_t handle)
{
    cComponentPool* pool = cComponentPool::In(storage, kTypeId);
    return pool ? static_cast<cObjectiveEvent*>(pool->Find(handle)) : nullptr;
}

void cObjectiveEvent::Free(cComponentDataStorage& storage, uint32_t handle)
{
    // An unknown handle is ignored. A found event proves that the pool exists, so the second
    // look-up needs no check.
    if (cObjectiveEvent* event = Find(storage, handle))
        cComponentPool::In(storage, kTypeId)->Free(event);
}

} // namespace OV
