/*
 * Holds untyped pool pointers by component type id; overwriting or erasing an entry does not free
 * the pool it pointed to.
 */
#include "simulator/core/ComponentDataStorage.h"

void* cComponentDataStorage::GetPool(uint32_t typeId) const
{
    auto it = mPools.find(typeId);
    return it == mPools.end() ? nullptr : it->second;
}

void cComponentDataStorage::AddPool(uint32_t typeId, void* pool)
{
    mPools[typeId] = pool;
}

void cComponentDataStorage::RemovePool(uint32_t typeId)
{
    mPools.erase(typeId);
}
