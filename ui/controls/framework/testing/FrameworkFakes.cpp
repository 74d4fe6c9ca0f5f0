/*
 * Serves aligned blocks from malloc and stores the raw malloc pointer in the word just before each
 * block, so that Free needs nothing but the block to release it.
 */
#include "ui/controls/framework/testing/FrameworkFakes.h"

#include <algorithm>
#include <cstdlib>

namespace Zo::AxlWin::Testing {

cRecordingAllocator::~cRecordingAllocator() = default;

void* cRecordingAllocator::Alloc(size_t size, const char* name, int, size_t alignment, size_t alignmentOffset)
{
    Call call{size, name ? name : "", alignment, alignmentOffset, nullptr};
    if (mbFailNext)
    {
        // One request uses up the failure; it is still logged, with a null block, and mLive stays
        // as it was.
        mbFailNext = false;
        mAllocations.push_back(call);
        return nullptr;
    }
    // Room to move the block so that block + offset meets the alignment.
    const size_t align = std::max<size_t>(alignment, 1);
    const size_t padding = align + sizeof(void*);
    auto* raw = static_cast<char*>(std::malloc(size + padding + alignmentOffset));
    if (!raw)
        return nullptr;
    uintptr_t start = reinterpret_cast<uintptr_t>(raw) + sizeof(void*) + alignmentOffset;
    // With raw 1024, 8-byte pointers, align 32 and offset 8, start goes from 1040 to 1056 and the
    // block begins at 1048.
    start = (start + align - 1) / align * align;
    char* block = reinterpret_cast<char*>(start - alignmentOffset);
    reinterpret_cast<void**>(block)[-1] = raw;
    call.mpBlock = block;
    mAllocations.push_back(call);
    ++mLive;
    return block;
}

void* cRecordingAllocator::Alloc(size_t size, const char* name, int flags) { return Alloc(size, name, flags, 8, 0); }

void cRecordingAllocator::Free(void* block, size_t)
{
    mFrees.push_back(block);
    if (!block)
        return;
    --mLive;
    std::free(reinterpret_cast<void**>(block)[-1]);
}

} // namespace Zo::AxlWin::Testing
