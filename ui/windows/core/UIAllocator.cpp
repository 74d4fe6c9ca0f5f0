/*
 * Serves small UI allocations from pools of fixed-size items and passes the rest to a general
 * allocator. Both paths write a bin index into the 16 bytes before the returned block, and Free
 * reads it back to choose the pool or the large allocator, so a block must go back to the instance
 * that made it. The static instance is handed to the window framework on install; shutdown
 * destroys its pools, and with them the memory of small blocks still in use.
 */
#include "ui/windows/core/UIAllocator.h"

#include "ui/controls/framework/WinObjects.h"

#include "Core/AxlKernel/memory/CoreAllocatorAdapter.h"

#include <cstring>

namespace {

constexpr const char* kChunkTag = "OV_UI/FixedAllocationBin/CoreBlock";

// A large block's header: the bin index word, then where the allocation starts.
struct LargeHeader
{
    uint32_t mBin;
    uint32_t mPad;
    void* mpAllocation;
};
// AllocLarge copies the whole record into the 16 bytes before the block; a bigger record would run
// into the block itself.
static_assert(sizeof(LargeHeader) <= FixedAllocationBin::kHeaderSize);

void* AllocChunk(size_t size, void*)
{
    return Zo::GetDefaultCoreAllocator()->Alloc(size, kChunkTag, 0, 16, 0);
}

void FreeChunk(void* memory, void*)
{
    Zo::GetDefaultCoreAllocator()->Free(memory, 0);
}

FixedAllocationBin gUIAllocator;

} // namespace

FixedAllocationBin::FixedAllocationBin(Zo::ICoreAllocator* large) : mpLarge(large)
{
    InitPools();
}

FixedAllocationBin::~FixedAllocationBin()
{
    DestroyPools();
}

void FixedAllocationBin::InitPools()
{
    for (uint32_t i = 0; i < kBinCount; ++i) {
        const uint32_t itemSize = (i + 1) * uint32_t(kGranularity);
        // Aims at about 2500 bytes per chunk, but at least 5 items: 16-byte items get (16 + 2499)
        // / 16 = 157, while 2528-byte items would get 1 and are raised to 5.
        const uint32_t perChunk = std::max<uint32_t>(5, (itemSize + 2499) / itemSize);
        mPools[i].Init(itemSize, 16, perChunk, nullptr, 0, &AllocChunk, &FreeChunk, nullptr);
    }
}

void FixedAllocationBin::DestroyPools()
{
    for (Zo::StdC::GrowablePool& pool : mPools)
        pool.FreeAllMemory();
}

Zo::ICoreAllocator* FixedAllocationBin::GetLargeAllocator() const
{
    return mpLarge ? mpLarge : Zo::GetDefaultCoreAllocator();
}

uint32_t FixedAllocationBin::BinIndex(size_t size)
{
    if (size > kLargestSmallBlock)
        return kBinCount;
    // Rounds size plus header up to whole steps, less one: 20 bytes give (20 + 16 + 15) / 16 - 1 =
    // 2, the bin of 48-byte items.
    return uint32_t((size + kHeaderSize + kGranularity - 1) / kGranularity - 1);
}

uint32_t FixedAllocationBin::BinOf(const void* block)
{
    uint32_t bin = 0;
    std::memcpy(&bin, static_cast<const uint8_t*>(block) - kHeaderSize, sizeof bin);
    return bin;
}

void* FixedAllocationBin::AllocLarge(size_t size, const char* name, int flags, size_t alignment,
                                     size_t alignmentOffset)
{
    if (alignment < 16)
        alignment = 16;
    // The header takes a whole number of alignment steps, so the block keeps the alignment.
    const size_t header = (kHeaderSize + alignment - 1) / alignment * alignment;
    // Keeps the sum below from wrapping round to a tiny allocation.
    if (size > SIZE_MAX - header)
        return nullptr;
    // The caller's offset counts from the block, the allocator's from the allocation, hence the
    // added header.
    void* allocation =
        GetLargeAllocator()->Alloc(size + header, name, flags, alignment, (alignmentOffset + header) % alignment);
    if (!allocation)
        return nullptr;
    uint8_t* block = static_cast<uint8_t*>(allocation) + header;
    const LargeHeader record{kBinCount, 0, allocation};
    std::memcpy(block - kHeaderSize, &record, sizeof record);
    return block;
}

void* FixedAllocationBin::Alloc(size_t size, const char* name, int flags, size_t alignment, size_t alignmentOffset)
{
    if (alignment <= 16 && alignmentOffset % 16 == 0)
        return Alloc(size, name, flags);
    return AllocLarge(size, name, flags, alignment, alignmentOffset);
}

void* FixedAllocationBin::Alloc(size_t size, const char* name, int flags)
{
    const uint32_t bin = BinIndex(size);
    if (bin >= kBinCount)
        return AllocLarge(size, name, flags, 16, 0);
    auto* item = static_cast<uint8_t*>(mPools[bin].Allocate());
    if (!item)
        return nullptr;
    std::memcpy(item, &bin, sizeof bin);
    return item + kHeaderSize;
}

void FixedAllocationBin::Free(void* block, size_t)
{
    if (!block)
        return;
    const uint32_t bin = BinOf(block);
    uint8_t* start = static_cast<uint8_t*>(block) - kHeaderSize;
    if (bin >= kBinCount) {
        // With an alignment above 16 the allocation begins before the 16-byte record, so the
        // recorded pointer is freed, not start.
        LargeHeader record{};
        std::memcpy(&record, start, sizeof record);
        GetLargeAllocator()->Free(record.mpAllocation, 0);
        return;
    }
    mPools[bin].Free(start);
}

void InstallUIAllocator()
{
    gUIAllocator.SetLargeAllocator(Zo::GetDefaultCoreAllocator());
    Zo::AxlWin::SetAllocator(&gUIAllocator);
}

void ShutdownUIAllocator()
{
    // An allocator installed by someone else in the meantime stays in place.
    if (Zo::AxlWin::GetAllocator() == &gUIAllocator)
        Zo::AxlWin::SetAllocator(nullptr);
    gUIAllocator.DestroyPools();
    gUIAllocator.SetLargeAllocator(nullptr);
}

Zo::ICoreAllocator* SelectUIAllocator(uint32_t useFrameworkAllocator)
{
    if ((useFrameworkAllocator & 0xFF) != 0)
        return Zo::AxlWin::GetAllocator();
    return Zo::GetDefaultCoreAllocator();
}
