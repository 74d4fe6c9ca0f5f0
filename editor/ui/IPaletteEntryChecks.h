#pragma once
// What a palette page answers about its entries: whether an entry is restricted (shown but not
// to be used), whether a counted value fits the page's budget, and whether the page takes an
// entry's key. A page without checks restricts nothing and takes everything.

#include "Core/AxlKernel/resources/ResourceKey.h"

#include <cstdint>

class IPaletteEntryChecks
{
public:
    virtual bool IsRestricted(const Zo::ResourceKey& entryKey) = 0;
    virtual bool AcceptsCount(int32_t counter, int32_t value) = 0;
    virtual bool AcceptsKey(const Zo::ResourceKey& entryKey) = 0;

protected:
    ~IPaletteEntryChecks() = default;
};
