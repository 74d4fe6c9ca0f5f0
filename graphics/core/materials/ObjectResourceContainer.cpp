/*
 * Presents the entries of an object arena as numbered elements, each with a type and an object
 * pointer. The resource is referenced from construction to destruction, and the arena is asked for
 * again on every call instead of being kept. With no resource or no arena, the container simply
 * has no elements.
 */
#include "graphics/core/materials/ObjectResourceContainer.h"

#include "graphics/core/textures/ObjectArenaResource.h"
#include "platform/src/core/Arena.h"

namespace Materials {

cObjectResourceContainer::cObjectResourceContainer(cObjectArenaResource* resource) : tCounted(1), mResource(resource)
{
    if (mResource)
        mResource->AddRef();
}

cObjectResourceContainer::~cObjectResourceContainer()
{
    if (mResource)
        mResource->Release();
}

Zo::ResourceKey cObjectResourceContainer::GetKey() const
{
    return mResource ? mResource->GetResourceKey() : Zo::ResourceKey{};
}

uint32_t cObjectResourceContainer::GetElementCount() const
{
    const tz::core::Arena* arena = mResource ? mResource->GetArena() : nullptr;
    return arena ? arena->EntryCount() : 0;
}

// On false neither type nor object is written, so the caller must test the result before using
// them.
bool cObjectResourceContainer::GetElement(uint32_t index, uint32_t& type, void*& object) const
{
    const tz::core::Arena* arena = mResource ? mResource->GetArena() : nullptr;
    if (!arena || index >= arena->EntryCount())
        return false;
    const tz::core::DictionaryEntry* entry = arena->Entry(index);
    if (!entry)
        return false;
    type = entry->typeId;
    object = arena->EntryObject(index);
    return true;
}

// Walks all entries and compares addresses; the type must match as well, so an object of another
// type at that address does not count.
bool cObjectResourceContainer::HoldsCompiledState(const cObjectArenaResource* resource, const void* state)
{
    const tz::core::Arena* arena = resource ? resource->GetArena() : nullptr;
    if (!arena || !state)
        return false;
    for (uint32_t i = 0; i < arena->EntryCount(); ++i) {
        const tz::core::DictionaryEntry* entry = arena->Entry(i);
        if (entry && entry->typeId == kCompiledStateType && arena->EntryObject(i) == state)
            return true;
    }
    return false;
}

} // namespace Materials
