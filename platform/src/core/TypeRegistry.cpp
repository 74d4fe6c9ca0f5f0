/*
 * Keeps an append-only array of callback records, looked up by type id, directly behind a small
 * header in caller-supplied memory. Init lays out the header and works out how many records fit.
 * The static lookups go to the registry held in the core globals and give null when there is none.
 */
#include "platform/src/core/TypeRegistry.h"

#include "platform/src/core/Core.h"

namespace tz::core {

ArenaContext* DefaultUnfix(void*, ArenaContext* context) { return context; }
void DefaultRefix(void*, uint32_t, ArenaContext*) {}
int DefaultFixup(void*, ArenaContext*) { return 1; }

void TypeRecord::SetDefaults()
{
    Unfix = DefaultUnfix;
    Refix = DefaultRefix;
    Fixup = DefaultFixup;
    Release = nullptr;
}

TypeRegistry* TypeRegistry::Init(void* memory, size_t size)
{
    if (!memory)
        return nullptr;
    const uintptr_t start = reinterpret_cast<uintptr_t>(memory);
    // With an alignment of 8, a start of 0x1003 becomes 0x1008 and 5 bytes are lost.
    const uintptr_t aligned = (start + alignof(TypeRegistry) - 1) & ~uintptr_t(alignof(TypeRegistry) - 1);
    const size_t lost = size_t(aligned - start);
    // This test also keeps the subtraction in the capacity from wrapping.
    if (size < lost + sizeof(TypeRegistry))
        return nullptr;
    auto* r = reinterpret_cast<TypeRegistry*>(aligned);
    const size_t capacity = (size - lost - sizeof(TypeRegistry)) / sizeof(TypeRecord);
    r->mCapacity = capacity > UINT32_MAX ? UINT32_MAX : uint32_t(capacity);
    r->mCount = 0;
    r->mPad = 0;
    return r;
}

TypeRecord* TypeRegistry::FindIn(uint32_t id)
{
    TypeRecord* records = Records();
    for (uint32_t i = 0; i < mCount; ++i)
        if (records[i].id == id)
            return &records[i];
    return nullptr;
}

TypeRecord* TypeRegistry::FindOrAddIn(uint32_t id)
{
    // Searching first keeps ids unique. Records do not move once added, so returned pointers stay
    // valid as long as the memory does.
    if (TypeRecord* r = FindIn(id))
        return r;
    if (mCount >= mCapacity)
        return nullptr; // full: the registration fails instead of writing past the block
    TypeRecord* r = &Records()[mCount++];
    r->id = id;
    r->SetDefaults();
    return r;
}

TypeRecord* TypeRegistry::Find(uint32_t id)
{
    TypeRegistry* r = GetCoreGlobals().registry;
    return r ? r->FindIn(id) : nullptr;
}

TypeRecord* TypeRegistry::FindOrAdd(uint32_t id)
{
    TypeRegistry* r = GetCoreGlobals().registry;
    return r ? r->FindOrAddIn(id) : nullptr;
}

} // namespace tz::core
