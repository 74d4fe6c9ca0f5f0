#pragma once
// The instance ids of a property list's key array, appended in the array's order.

#include "app/kernel/PropertyList.h"

#include <cstdint>

// Appends the instance of each key of the key array id of list to out; a missing array (or a
// value of another type) appends nothing.
template <class tVector>
void AppendKeyInstances(const cPropertyList* list, uint32_t id, tVector& out)
{
    uint32_t count = 0;
    const Zo::ResourceKey* keys = nullptr;
    if (!cPropertyList::GetArrayKey(list, id, count, keys) || !keys)
        return;
    for (uint32_t i = 0; i < count; ++i)
        out.push_back(keys[i].mInstance);
}
