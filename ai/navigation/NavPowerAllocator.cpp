/*
 * Gives the kit a private heap built over one preallocated block. Create makes the object, then
 * the block, then the heap, and undoes the work if a step fails; the allocation methods then
 * simply forward to that heap. Destroy must come after the last use of memory handed out here.
 */
#include "ai/navigation/NavPowerAllocator.h"

#include "Core/AxlKernel/memory/GeneralAllocator.h"
#include "Core/AxlKernel/memory/GlobalNew.h"

#include <new>

NavPowerAllocator* NavPowerAllocator::Create(unsigned n)
{
    void* memory = Zo::TaggedAllocAligned(sizeof(NavPowerAllocator), alignof(NavPowerAllocator), 0, kObjectTag, 0);
    if (!memory)
        return nullptr;
    auto* allocator = new (memory) NavPowerAllocator();
    // Only the low 16 bits of n count: 6 gives 8 MiB, and 65537 gives 3 MiB.
    allocator->mBlockSize = (size_t(n & 0xFFFFu) + 2) * 1048576u;
    allocator->mBlock = Zo::TaggedAlloc(allocator->mBlockSize, kHeapName, 0);
    if (allocator->mBlock)
        allocator->mHeap = GeneralAllocator::CreateCustomHeap(nullptr, 0, allocator->mBlock, allocator->mBlockSize,
                                                              false, false, kHeapName);
    // A failed block leaves the heap null too, so this one test covers both failures.
    if (!allocator->mHeap)
    {
        Destroy(allocator);
        return nullptr;
    }
    return allocator;
}

void NavPowerAllocator::Destroy(NavPowerAllocator* allocator)
{
    if (!allocator)
        return;
    allocator->~NavPowerAllocator();
    Zo::TaggedFree(allocator);
}

NavPowerAllocator::~NavPowerAllocator()
{
    // The heap lives inside the block, so it has to go first.
    GeneralAllocator::DestroyCustomHeap(mHeap);
    mHeap = nullptr;
    Zo::TaggedFree(mBlock);
    mBlock = nullptr;
}

void* NavPowerAllocator::Allocate(size_t size)
{
    return mHeap->Malloc(size);
}

void* NavPowerAllocator::AllocateAligned(size_t alignment, size_t size)
{
    return mHeap->MallocAligned(size, alignment, 0);
}

void NavPowerAllocator::Free(void* pointer)
{
    mHeap->Free(pointer);
}
