/*
 * Records which record each arena block was made for, so that only that owner can free it.
 */
#include "data/descriptors/HookBlocks.h"

#include "data/descriptors/RecordArena.h"

#include <mutex>
#include <unordered_map>

namespace OV {

namespace {

std::mutex gLock;
std::unordered_map<uint32_t, const void*>& Owners()
{
    static std::unordered_map<uint32_t, const void*> owners;
    return owners;
}

} // namespace

uint32_t AllocateHookBlock(const void* owner, size_t bytes)
{
    const uint32_t block = cRecordArena::Global().Allocate(bytes);
    if (block != 0) {
        std::lock_guard<std::mutex> hold(gLock);
        Owners()[block] = owner;
    }
    return block;
}

bool FreeHookBlock(const void* owner, uint32_t offset)
{
    {
        std::lock_guard<std::mutex> hold(gLock);
        auto it = Owners().find(offset);
        if (offset == 0 || it == Owners().end() || it->second != owner)
            return false;
        // The entry goes before the block does: once freed, the offset could be allocated again,
        // and a later erase would drop the new owner's entry.
        Owners().erase(it);
    }
    return cRecordArena::Global().Free(offset);
}

} // namespace OV
