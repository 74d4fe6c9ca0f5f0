#include "data/descriptors/level/NamedHandlerLookup.h"

#include "data/descriptors/tables/ComponentDefRecords.h"
#include "data/descriptors/tables/TriggerVolumes.h"

#include <cstddef>

namespace OV {

// The handler words lie between the described fields, where the data files put them.
static_assert(offsetof(TriggerVolumeDef, mEnterHandler) == 124);
static_assert(offsetof(TriggerVolumeDef, mStayHandler) == 128);
static_assert(offsetof(TriggerVolumeDef, mExitHandler) == 132);
static_assert(offsetof(EventListenerData, mCallbackHandler) == 32);

namespace {

HandlerIndexLookupFn gTriggerLookup = nullptr;
HandlerIndexLookupFn gInteractionLookup = nullptr;

uint32_t Resolve(HandlerIndexLookupFn lookup, uint32_t nameHash)
{
    return nameHash != 0 && lookup ? lookup(nameHash) : 0;
}

} // namespace

void SetTriggerHandlerLookup(HandlerIndexLookupFn lookup)
{
    gTriggerLookup = lookup;
}

void SetInteractionHandlerLookup(HandlerIndexLookupFn lookup)
{
    gInteractionLookup = lookup;
}

uint32_t TriggerHandlerIndex(uint32_t nameHash)
{
    return Resolve(gTriggerLookup, nameHash);
}

uint32_t InteractionHandlerIndex(uint32_t nameHash)
{
    return Resolve(gInteractionLookup, nameHash);
}

// Every word is written after every read: whatever an image or an earlier read left in the
// record, a name that is not registered gives 0, never a word from the data.
void ResolveTriggerHandlers(void* record)
{
    auto* def = static_cast<TriggerVolumeDef*>(record);
    def->mEnterHandler = TriggerHandlerIndex(def->mOnEnterKey.mInstance);
    def->mStayHandler = TriggerHandlerIndex(def->mOnStayKey.mInstance);
    def->mExitHandler = TriggerHandlerIndex(def->mOnExitKey.mInstance);
}

void ResolveInteractionHandlers(void* record)
{
    auto* def = static_cast<EventListenerDef*>(record);
    EventListenerData* listeners = def->mListener.Get();
    if (!listeners)
        return;
    for (uint32_t i = 0; i < def->mListenerCount; ++i)
        listeners[i].mCallbackHandler = InteractionHandlerIndex(listeners[i].mCallbackKey.mInstance);
}

} // namespace OV
