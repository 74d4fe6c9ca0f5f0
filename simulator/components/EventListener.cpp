/*
 * Ties objects to the simulator's event table and runs what a raised event asks for. Creation
 * takes a record from the pool and registers one table entry per listener entry of the definition.
 * A raise comes back through a callback as object handles, which are turned into pointers before
 * the native handler and then the script function run. The definition is not cached: registering,
 * dispatching and removing each look it up through the owner, so the owner must be set before
 * registration and still be intact at removal.
 */
#include "simulator/components/EventListener.h"

#include "data/descriptors/tables/ComponentDefRecords.h"
#include "data/descriptors/tables/DifficultyTuning.h"
#include "data/descriptors/tables/LevelMarkers.h"
#include "gameplay/IGameWorld.h"
#include "simulator/assets/Asset.h"
#include "simulator/assets/AssetReader.h"
#include "simulator/components/LevelComponentSupport.h"
#include "simulator/components/NamedHandlers.h"
#include "simulator/core/ComponentPool.h"
#include "simulator/core/GameObject.h"
#include "simulator/core/GameSimulator.h"
#include "lua/IScriptSystem.h"

#include <vector>

// The listener may add no fields of its own: the build stops if its size departs from the common
// record head.
static_assert(sizeof(cEventListener) == sizeof(cComponentRecordHead));

namespace {

const OV::EventListenerDef* MarkerDefinition(const void* marker)
{
    const auto* source = static_cast<const OV::cTarnMarker*>(marker);
    return source ? source->mComponentData.mEventListenerDef.Get() : nullptr;
}

// The noun's definition. Records stay loaded while the level runs, so the pointer outlives
// the lock.
const OV::EventListenerDef* NounDefinition(OV::cAsset* nounAsset)
{
    if (!nounAsset)
        return nullptr;
    OV::tAssetReader<OV::Noun> noun(nounAsset);
    return noun.Get() ? noun.Get()->mComponentData.mEventListenerDef.Get() : nullptr;
}

// Dispatch uses the entry number as an index into the same array, so the ids keep the definition's
// order and duplicates stay. Keys A, B, A give three ids, the last one for entry 2. No definition
// gives an empty list.
std::vector<uint32_t> EventIds(const OV::EventListenerDef* def)
{
    std::vector<uint32_t> ids;
    const OV::EventListenerData* entries = def ? def->mListener.Get() : nullptr;
    for (uint32_t i = 0; entries && i < def->mListenerCount; ++i)
        ids.push_back(entries[i].mEventKey.mInstance);
    return ids;
}

// Either object may no longer be found by its handle; Dispatch accepts null for both.
void DispatchEntry(void* listener, uint32_t entry, uint32_t source, uint32_t target)
{
    cGameSimulator* simulator = cGameSimulator::GetCurrent();
    if (!simulator)
        return;
    cEventListener::Dispatch(*static_cast<cEventListener*>(listener), entry, simulator->FindObject(source),
                             simulator->FindObject(target));
}

} // namespace

cComponentPool* cEventListener::GetPool()
{
    return OV::CurrentComponentPool(kTypeId);
}

const OV::EventListenerDef* cEventListener::GetDefinition(const cGameObject& owner)
{
    cGameSimulator* simulator = cGameSimulator::GetCurrent();
    Gameplay::IGameWorld* world = simulator ? simulator->GetGameWorld() : nullptr;
    if (world)
        if (const OV::EventListenerDef* def = MarkerDefinition(world->FindMarker(owner.mSourceMarkerId)))
            return def;
    return NounDefinition(owner.mNoun);
}

// The marker given here only decides whether a record is made. Registration finds the definition
// through the object's mSourceMarkerId and mNoun, so both must be set before this call.
bool cEventListener::OnObjectCreated(cGameObject& object, const void* marker)
{
    // The object's noun is the one its marker names.
    if (!MarkerDefinition(marker) && !NounDefinition(object.mNoun))
        return false;
    cComponentPool* pool = GetPool();
    auto* listener = pool ? static_cast<cEventListener*>(pool->Alloc()) : nullptr;
    if (!listener)
        return false;
    // AddEventListener reads mOwner and registers nothing while it is null, so the owner goes in
    // first.
    listener->mOwner = &object;
    object.mEventListener = listener;
    AddEventListener(*listener);
    return true;
}

void cEventListener::OnObjectDestroyed(cGameObject& object)
{
    auto* listener = static_cast<cEventListener*>(object.mEventListener);
    if (!listener)
        return;
    // The table holds the record's address and removal reads its mOwner, so this must come before
    // the record is freed.
    RemoveEventListener(*listener);
    if (cComponentPool* pool = GetPool())
        pool->Free(listener);
    object.mEventListener = nullptr;
}

void cEventListener::Dispatch(cEventListener& listener, uint32_t entry, cGameObject* source, cGameObject* target)
{
    cGameObject* owner = listener.mOwner;
    const OV::EventListenerDef* def = owner ? GetDefinition(*owner) : nullptr;
    const OV::EventListenerData* entries = def ? def->mListener.Get() : nullptr;
    if (!entries || entry >= def->mListenerCount)
        return;
    const OV::EventListenerData& data = entries[entry];
    // The handles are copied before the native handler runs, so the script call below reads none
    // of the three objects afterwards, even if the handler destroys one. A missing source or
    // target becomes 0.
    const uint32_t ownerHandle = owner->mHandle;
    const uint32_t sourceHandle = source ? source->mHandle : 0;
    const uint32_t targetHandle = target ? target->mHandle : 0;
    if (OV::InteractionHandlerFn handler = OV::InteractionHandler(data.mCallbackHandler))
        handler(source, owner, target);
    const char* function = data.mLuaCallback.Get();
    cGameSimulator* simulator = cGameSimulator::GetCurrent();
    IScriptSystem* script = simulator ? simulator->GetLuaSystem() : nullptr;
    if (!function || !*function || !script)
        return;
    // A zero reference means there is nothing to call. The script gets source, owner, target in
    // that order, and the reference is released after the call so that repeated events do not pile
    // them up.
    if (const uint32_t reference = script->ReferenceFunction(function)) {
        const uint32_t handles[3] = {sourceHandle, ownerHandle, targetHandle};
        script->CallFunction(0, reference, handles, 3);
        script->ReleaseReference(0, reference);
    }
}

void AddEventListener(cEventListener& listener)
{
    cGameSimulator* simulator = cGameSimulator::GetCurrent();
    const std::vector<uint32_t> ids = listener.mOwner ? EventIds(cEventListener::GetDefinition(*listener.mOwner))
                                                      : std::vector<uint32_t>();
    if (simulator && !ids.empty())
        simulator->AddEventListener(&listener, ids.data(), uint32_t(ids.size()), &DispatchEntry);
}

void RemoveEventListener(cEventListener& listener)
{
    cGameSimulator* simulator = cGameSimulator::GetCurrent();
    // The ids are worked out afresh, so they match those registered only if the owner's marker id
    // and noun have not changed since.
    const std::vector<uint32_t> ids = listener.mOwner ? EventIds(cEventListener::GetDefinition(*listener.mOwner))
                                                      : std::vector<uint32_t>();
    if (simulator && !ids.empty())
        simulator->RemoveEventListener(&listener, ids.data(), uint32_t(ids.size()));
}
