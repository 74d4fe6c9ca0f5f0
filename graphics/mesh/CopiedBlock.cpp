/*
 * Copies bytes into memory that a new counted block owns and returns an array viewing it.
 */
#include "graphics/mesh/CopiedBlock.h"

#include <cstring>
#include <new>

RefCountedArray cCopiedBlock::Copy(const void* data, uint32_t count, uint16_t itemSize)
{
    RefCountedArray array;
    array.Allocate(0, itemSize); // empty, of this item size
    // The product is taken in 64 bits, where 0x80000000 elements of 4 bytes can't wrap to 0.
    const uint64_t bytes = uint64_t(count) * itemSize;
    if (count == 0 || bytes > 0xFFFFFFFFull)
        return array;
    std::unique_ptr<uint8_t[]> copy(new (std::nothrow) uint8_t[size_t(bytes)]); // not cleared
    if (!copy)
        return array;
    std::memcpy(copy.get(), data, size_t(bytes));
    // Read before the move, which leaves copy null.
    uint8_t* at = copy.get();
    cCopiedBlock* block = new (std::nothrow) cCopiedBlock(std::move(copy));
    if (!block)
        return array;
    array.Assign(block, at, count, itemSize);
    return array;
}
