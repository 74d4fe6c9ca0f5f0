#pragma once
// The pool object a component type keeps in a simulator's component storage: a handle pool of
// the type's records (each record starts with its handle), made by the type's create-pool hook
// and freed by its destroy-pool hook.

#include "app/kernel/ObjectPool.h"

#include <cstdint>

class cComponentDataStorage;

class cComponentPool
{
public:
    cComponentPool(uint32_t typeId, uint32_t recordSize, uint32_t capacity, const char* tag);

    uint32_t GetTypeId() const { return mTypeId; }
    bool IsValid() const { return mPool.GetCapacity() != 0; }
    cObjectPoolT& Pool() { return mPool; }
    const cObjectPoolT& Pool() const { return mPool; }

    // A zeroed record with its handle in its first word, or null when full.
    void* Alloc();
    // Frees the record whose handle is in its first word; anything else is ignored.
    void Free(const void* record);
    // The live record of a handle, or null.
    void* Find(uint32_t handle) const { return mPool.Find(handle); }
    // Slot-order walk; start with index 0.
    void* Next(int32_t& index) const { return mPool.Next(index); }

    // The pool of a type in a storage, or null.
    static cComponentPool* In(const cComponentDataStorage& storage, uint32_t typeId);

private:
    uint32_t mTypeId;
    cObjectPoolT mPool;
};
