/*
 * Finds arena blocks through a map ordered by start offset, so both an exact start and an offset
 * inside a block take one ordered search. Offset 0 stands for no block.
 */
#include "simulator/assets/RecordBlockRegistry.h"

#include "data/descriptors/TypeRegistry.h"

#include <limits>

namespace OV {
namespace {
cRecordBlockRegistry* gRegistry = nullptr;
}

RecordBlockInfo& cRecordBlockRegistry::RegisterBlock(uint32_t start, uint32_t length)
{
    return mBlocks[{start, length}];
}

void cRecordBlockRegistry::UnregisterBlock(uint32_t start)
{
    // Length 0 sorts before other lengths of the same start, so the search lands on the first
    // entry there.
    auto it = mBlocks.lower_bound({start, 0});
    if (it != mBlocks.end() && it->first.first == start)
        mBlocks.erase(it);
}

cRecordBlockRegistry::Block cRecordBlockRegistry::FindBlockAt(uint32_t start)
{
    auto it = mBlocks.lower_bound({start, 0});
    if (start == 0 || it == mBlocks.end() || it->first.first != start)
        return {};
    return {it->first.first, it->first.second, &it->second};
}

cRecordBlockRegistry::Block cRecordBlockRegistry::FindBlockContaining(uint32_t offset)
{
    // The entry before this bound is the last block starting at or before offset. With a block at
    // 64 of length 32, offset 80 is 16 bytes in and matches, while 96 is 32 in and does not.
    auto it = mBlocks.upper_bound({offset, std::numeric_limits<uint32_t>::max()});
    if (offset == 0 || it == mBlocks.begin())
        return {};
    --it;
    if (offset - it->first.first >= it->first.second)
        return {};
    return {it->first.first, it->first.second, &it->second};
}

const TypeDescriptor* cRecordBlockRegistry::FindType(uint32_t typeId) const
{
    return mTypes ? mTypes->Find(typeId) : nullptr;
}

void CreateRecordBlockRegistry(const cTypeRegistry* types)
{
    delete gRegistry;
    gRegistry = new cRecordBlockRegistry(types ? types : &GetTypeRegistry());
}

void DestroyRecordBlockRegistry()
{
    delete gRegistry;
    gRegistry = nullptr;
}

cRecordBlockRegistry& GetRecordBlockRegistry()
{
    if (!gRegistry)
        CreateRecordBlockRegistry();
    return *gRegistry;
}

} // namespace OV
