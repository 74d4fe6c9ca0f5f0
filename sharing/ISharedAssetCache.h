#pragma once
// The content-sharing client's metadata cache as the game client uses it: the shared metadata
// (the resource key the content was stored under) of a 64-bit content id, whether a content's
// download is still pending, storing metadata under a new id and refreshing an entry. The
// content-sharing client publishes it in the game client's neighbour table; while it is absent
// every look-up answers "not found" and nothing is pending.

#include "Core/AxlKernel/resources/ResourceKey.h"

#include <cstdint>

class ISharedAssetCache
{
public:
    // True and the entry's metadata (when out is given) when the cache holds the id.
    virtual bool Lookup(uint64_t contentId, Zo::ResourceKey* out) = 0;
    // The same look-up by a content key (64-bit id and kind).
    virtual bool LookupByKey(uint64_t contentId, uint32_t kind, Zo::ResourceKey* out) = 0;
    virtual bool IsPending(uint64_t contentId) = 0;
    virtual void Store(uint64_t contentId, const Zo::ResourceKey& metadata) = 0;
    virtual void Refresh(uint64_t contentId) = 0;

protected:
    ~ISharedAssetCache() = default;
};
