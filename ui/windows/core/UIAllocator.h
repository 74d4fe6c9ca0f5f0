#pragma once
// FixedAllocationBin: the UI's small-object allocator. 158 bins of fixed-size items, 16 to
// 2528 bytes in steps of 16, each a growable pool; anything larger, and anything aligned to
// more than 16 bytes, goes to the large-block allocator (the process's default allocator).
//
// Every block starts 16 bytes after a header that holds its bin index (158 or more for a
// large block, whose header also keeps where its allocation starts), so every block is
// 16-aligned and Free needs nothing but the pointer. Bins are chosen by size + 16: requests
// of 0 bytes use bin 0, 1 to 16 bytes bin 1, ... 2497 to 2512 bytes bin 157; 2513 bytes and
// more are large blocks. Chunks stay until the pools are destroyed.
//
// One static instance serves the window framework (InstallUIAllocator). Main thread only.

#include "Core/AxlKernel/memory/GrowablePool.h"
#include "Core/AxlKernel/memory/ICoreAllocator.h"

#include <cstddef>
#include <cstdint>

class FixedAllocationBin final : public Zo::ICoreAllocator
{
public:
    static constexpr uint32_t kBinCount = 158;
    static constexpr size_t kGranularity = 16;
    static constexpr size_t kHeaderSize = 16;
    static constexpr size_t kLargestSmallBlock = kBinCount * kGranularity - kHeaderSize; // 2512

    // Large blocks come from the allocator (null: the process's default allocator).
    explicit FixedAllocationBin(Zo::ICoreAllocator* large = nullptr);
    ~FixedAllocationBin() override;
    FixedAllocationBin(const FixedAllocationBin&) = delete;
    FixedAllocationBin& operator=(const FixedAllocationBin&) = delete;

    // Alignments up to 16 with no offset are served by Alloc; others are large blocks.
    void* Alloc(size_t size, const char* name, int flags, size_t alignment, size_t alignmentOffset = 0) override;
    void* Alloc(size_t size, const char* name, int flags) override;
    // The size is not used.
    void Free(void* block, size_t size = 0) override;

    // The bin a request of size bytes uses, or kBinCount for a large block.
    static uint32_t BinIndex(size_t size);
    // The bin index in the header of a block from this allocator.
    static uint32_t BinOf(const void* block);
    // Gives every pool's chunks back.
    void DestroyPools();
    void SetLargeAllocator(Zo::ICoreAllocator* large) { mpLarge = large; }
    Zo::ICoreAllocator* GetLargeAllocator() const;
    const Zo::StdC::GrowablePool& GetPool(uint32_t bin) const { return mPools[bin]; }

private:
    void* AllocLarge(size_t size, const char* name, int flags, size_t alignment, size_t alignmentOffset);
    void InitPools();

    Zo::ICoreAllocator* mpLarge;
    Zo::StdC::GrowablePool mPools[kBinCount];
};

// The static instance as the framework's allocator, its large blocks from the default allocator.
void InstallUIAllocator();
// Destroys the static instance's pools, clears its large-block allocator and, when it is still
// the framework's allocator, uninstalls it.
void ShutdownUIAllocator();
// The framework's allocator when the low byte of the flag is set, otherwise the default one.
Zo::ICoreAllocator* SelectUIAllocator(uint32_t useFrameworkAllocator);
