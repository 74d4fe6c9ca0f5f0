/*
 * Builds and tears down a counted object that lives in one allocation and refers to its data in
 * another. Both creation paths start at count 0, so the creator takes its share with AddRef, and
 * the last Release undoes both allocations.
 */
#include "Core/AxlKernel/io/SharedPointer.h"

#include "Core/AxlKernel/io/AllocWithAllocatorPrefix.h"
#include "Core/AxlKernel/memory/CoreAllocatorAdapter.h"
#include "Core/AxlKernel/memory/ICoreAllocator.h"

#include <new>

namespace Zo::IO {

const char* const kMemoryStreamDataName = "ZoIO/ZoStreamMemory/data";
const char* const kMemoryStreamPtrName = "ZoIO/ZoStreamMemory/ptr";

SharedPointer::SharedPointer(uint32_t size, ICoreAllocator* allocator, const char* name)
    : mAllocator(allocator ? allocator : GetDefaultAllocator()), mData(nullptr), mOwnsData(true)
{
    // Size 0 still asks for one byte, so null data in this form means that the allocation failed.
    mData = mAllocator->Alloc(size ? size : 1, name ? name : kMemoryStreamDataName, 0);
}

SharedPointer::SharedPointer(void* data, bool ownsData, ICoreAllocator* allocator)
    : mAllocator(allocator ? allocator : GetDefaultAllocator()), mData(data), mOwnsData(ownsData)
{
}

// Frees nothing: the data is Release's task.
SharedPointer::~SharedPointer() = default;

SharedPointer* SharedPointer::Create(uint32_t size, ICoreAllocator* allocator, const char* dataName,
                                     const char* objectName)
{
    void* memory = AllocWithAllocatorPrefix(sizeof(SharedPointer), allocator,
                                            objectName ? objectName : kMemoryStreamPtrName);
    if (!memory)
        return nullptr;
    auto* pointer = new (memory) SharedPointer(size, allocator, dataName);
    if (!pointer->mData) {
        pointer->~SharedPointer();
        FreeWithAllocatorPrefix(memory);
        return nullptr;
    }
    return pointer;
}

SharedPointer* SharedPointer::CreateWrapping(void* data, bool ownsData, ICoreAllocator* allocator,
                                             const char* objectName)
{
    void* memory = AllocWithAllocatorPrefix(sizeof(SharedPointer), allocator,
                                            objectName ? objectName : kMemoryStreamPtrName);
    // On failure the wrapped data is left alone, even with ownsData set, so it remains the
    // caller's.
    if (!memory)
        return nullptr;
    return new (memory) SharedPointer(data, ownsData, allocator);
}

void SharedPointer::Release()
{
    // The release that finds 1 (or 0) is the last.
    if (mRefCount.fetch_sub(1, std::memory_order_acq_rel) > 1)
        return;
    // The data must go first, since mAllocator and mData can't be read once the object is
    // destroyed. The acquire-release decrement makes other threads' earlier writes visible before
    // the free.
    if (mOwnsData && mData)
        mAllocator->Free(mData, 0);
    this->~SharedPointer();
    FreeWithAllocatorPrefix(this);
}

} // namespace Zo::IO
