#pragma once
// Memory of the network library. Every module allocates and frees through the two host
// hooks, passing its module tag and the memory group it captured when it was created.
// A memory group is (32-bit id, opaque data); the group stack holds 17 of them, entry 0
// fixed to ('dflt', null). A caller pushes a group before creating a module to make that
// module allocate from the group, and pops right after.
//
// Group kKeldGroupVardaSdk carries the online SDK's allocator (a Zo::ICoreAllocator) as
// its data; every other group uses the program's general allocator.

#include "AxlNetwork/KeldSDK/KeldFourCC.h"

#include <cstddef>
#include <cstdint>

inline constexpr uint32_t kKeldGroupDefault = KeldFourCC("dflt");
inline constexpr uint32_t kKeldGroupVardaSdk = 0x6FFFFFFFu;

// Module tags.
inline constexpr uint32_t kKeldTagSocket = KeldFourCC("ksoc");
inline constexpr uint32_t kKeldTagSsl = KeldFourCC("pssl");

// New memory of size bytes, or null.
void* KeldHostAlloc(size_t size, uint32_t tag, uint32_t groupId, void* groupData);
// Frees memory that KeldHostAlloc returned for the same group; null is accepted.
void KeldHostFree(void* memory, uint32_t tag, uint32_t groupId, void* groupData);

// Pushes a pair; ignored when 16 pairs are already pushed.
void KeldMemGroupPush(uint32_t groupId, void* groupData);
// Drops the top pair; no effect at entry 0.
void KeldMemGroupPop();
// Reads the top pair; either output may be null.
void KeldMemGroupCurrent(uint32_t* groupId, void** groupData);
