#pragma once
// Keys of creations: the origin code a model key carries in its group. Fresh keys for new
// creations come from the editor's save services (IEditorSaveServices::NewModelKey).

#include "Core/AxlKernel/resources/ResourceKey.h"

#include <cstdint>

namespace Sharing {

// Bits 24 to 28 of the group word; 1 marks a shared creation.
inline uint32_t KeyOriginCode(const Zo::ResourceKey& key)
{
    return (key.mGroup >> 24) & 0x1Fu;
}

} // namespace Sharing
