#pragma once
// Keys of creations: the origin code a model key carries in its group, and fresh keys for new
// models. A fresh key has the type and group asked for and an instance that no resource of the
// resource manager has yet, counted up from the last one handed out. Main thread only.

#include "Core/AxlKernel/resources/ResourceKey.h"

#include <cstdint>

class ResourceManager;

namespace Sharing {

// Bits 24 to 28 of the group word; 1 marks a shared creation.
inline uint32_t KeyOriginCode(const Zo::ResourceKey& key)
{
    return (key.mGroup >> 24) & 0x1Fu;
}

// The counter behind fresh model keys. Instance 0 (a model not yet saved) and 0xFFFFFFFF (any
// instance) are never handed out.
class cModelKeyMaker
{
public:
    // How many instances one call tries before it gives up.
    static constexpr uint32_t kMaximumTries = 1u << 20;

    // False, out untouched, without a resource manager or when no free instance was found.
    bool Make(ResourceManager* resources, uint32_t type, uint32_t group, Zo::ResourceKey& out);

private:
    uint32_t mLastInstance = 0;
};

// A fresh key through the program's key maker and resource manager.
bool NewModelKey(Zo::ResourceKey& out, uint32_t type, uint32_t group);

} // namespace Sharing
