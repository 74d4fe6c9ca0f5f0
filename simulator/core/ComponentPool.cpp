/*
 * Hands out component records by address from a handle pool, reading the handle back from a
 * record's first word when it is freed.
 */
#include "simulator/core/ComponentPool.h"

#include "simulator/core/ComponentDataStorage.h"

#include <cstring>

cComponentPool::cComponentPool(uint32_t typeId, uint32_t recordSize, uint32_t capacity, const char* tag)
    : mTypeId(typeId)
{
    mPool.Init(recordSize, capacity, tag);
}

void* cComponentPool::Alloc()
{
    const uint32_t handle = mPool.Alloc();
    return handle ? mPool.At(handle) : nullptr;
}

void cComponentPool::Free(const void* record)
{
    if (!record)
        return;
    uint32_t handle;
    std::memcpy(&handle, record, sizeof handle);
    // The handle must lead back to this very address, so a copy of a live record held elsewhere
    // cannot free the original.
    if (mPool.Find(handle) == record)
        mPool.Free(handle);
}

cComponentPool* cComponentPool::In(const cComponentDataStorage& storage, uint32_t typeId)
{
    return static_cast<cComponentPool*>(storage.GetPool(typeId));
}
