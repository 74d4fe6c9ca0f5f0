#pragma once
// The allocator the SDK hands to the network library with the memory group
// KeldFrameStream::kKeldGroupId: the library's allocations for the SDK (its SSL
// connections, its SSL context, the UPnP query object) come from the SDK's memory group 1.
// The library takes no memory for that group without it.

namespace Zo {
class ICoreAllocator;
}

#include "Core/VardaSDK/include/VardaSDK/MemoryGroup.h"

namespace Varda {

Zo::ICoreAllocator* GetSdkCoreAllocator();
// The same for another memory group (an API object's module); null past the last group.
Zo::ICoreAllocator* GetGroupCoreAllocator(MemoryGroupId group);

} // namespace Varda
