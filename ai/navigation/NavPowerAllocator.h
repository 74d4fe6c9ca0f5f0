#pragma once
// The path-finding kit's memory: a heap named "OV_Simulator/NavPower/System" over one block of
// (n + 2) MiB taken from the program's general allocator (n's low 16 bits); the heap grows past
// the block when the kit needs more. The object itself is allocated under the tag
// "OV_Simulator/NavPowerAllocator"; Destroy releases the heap, then the block, then the object.

#include "compat/navpower/navpower.h"

#include <cstddef>

class GeneralAllocator;

class NavPowerAllocator final : public compat::navpower::Allocator
{
public:
    static constexpr const char* kHeapName = "OV_Simulator/NavPower/System";
    static constexpr const char* kObjectTag = "OV_Simulator/NavPowerAllocator";

    // Null when the object, the block or the heap cannot be made.
    static NavPowerAllocator* Create(unsigned n);
    static void Destroy(NavPowerAllocator* allocator);

    void* Allocate(size_t size) override;
    void* AllocateAligned(size_t alignment, size_t size) override;
    void Free(void* pointer) override;

    GeneralAllocator* Heap() const { return mHeap; }
    size_t BlockSize() const { return mBlockSize; }

private:
    NavPowerAllocator() = default;
    ~NavPowerAllocator() override;

    GeneralAllocator* mHeap = nullptr;
    void* mBlock = nullptr;
    size_t mBlockSize = 0;
};
