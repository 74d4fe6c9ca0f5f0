#pragma once
// Arena blocks that load hooks make for a record's derived lists, each owned by the record it
// was made for. A hook frees a list only through FreeHookBlock, which frees a block only when it
// was made for the same record: a list slot that arrived with stored bytes (an image written by
// another process, or a hostile one) names nothing the record owns and frees nothing. Any
// thread may call them.

#include <cstddef>
#include <cstdint>

namespace OV {

// A new arena block of bytes for owner's list; 0 when the arena is full.
uint32_t AllocateHookBlock(const void* owner, size_t bytes);
// Frees the block when AllocateHookBlock made it for owner and it is not yet freed; false, with
// nothing freed, otherwise (also for 0).
bool FreeHookBlock(const void* owner, uint32_t offset);

} // namespace OV
