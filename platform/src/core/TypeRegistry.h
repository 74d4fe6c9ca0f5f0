#pragma once
// The object-type registry: per 32-bit type id, the callbacks through which an arena makes
// its objects position-independent for writing, live again, and releases them. It is built
// inside memory the caller owns; records are never removed.

#include <cstddef>
#include <cstdint>

namespace tz::core {

struct ArenaContext;

struct TypeRecord
{
    // Replaces the object's pointers by references; returns the context (its frame).
    using UnfixFn = ArenaContext* (*)(void* object, ArenaContext* context);
    // Restores the object's live pointers after its bytes were written at baseOffset.
    using RefixFn = void (*)(void* object, uint32_t baseOffset, ArenaContext* context);
    // Makes a loaded object live; non-zero for success.
    using FixupFn = int (*)(void* object, ArenaContext* context);
    using ReleaseFn = void (*)(void* object);

    uint32_t id;
    UnfixFn Unfix;
    RefixFn Refix;
    FixupFn Fixup;
    ReleaseFn Release;

    void SetDefaults();
};

ArenaContext* DefaultUnfix(void* object, ArenaContext* context);
void DefaultRefix(void* object, uint32_t baseOffset, ArenaContext* context);
int DefaultFixup(void* object, ArenaContext* context);

class TypeRegistry
{
public:
    // Builds a registry in memory of size bytes (start rounded up to the record alignment);
    // null when not even the header fits.
    static TypeRegistry* Init(void* memory, size_t size);
    // Bytes a registry of records entries needs (plus up to the header's alignment when
    // the memory is not aligned for it).
    static constexpr size_t BytesFor(uint32_t records) { return 16 + size_t(records) * sizeof(TypeRecord); }

    // The record for id in the core's registry, or null.
    static TypeRecord* Find(uint32_t id);
    // Find, else append a record with the default callbacks; null when the registry is
    // full or the core has no registry.
    static TypeRecord* FindOrAdd(uint32_t id);

    TypeRecord* FindIn(uint32_t id);
    TypeRecord* FindOrAddIn(uint32_t id);
    uint32_t Capacity() const { return mCapacity; }
    uint32_t Count() const { return mCount; }
    TypeRecord* Records() { return reinterpret_cast<TypeRecord*>(this + 1); }

private:
    uint32_t mCapacity;
    uint32_t mCount;
    uint64_t mPad; // records follow, pointer-aligned
};
static_assert(sizeof(TypeRegistry) == 16 && sizeof(TypeRegistry) % alignof(TypeRecord) == 0);

} // namespace tz::core
