/*
 * Hands out fixed-size records from one reserved address range, so records keep their addresses
 * while the pool grows. The committed part holds the records first and the stack of free indices
 * right behind them. Init reserves the range and commits its start, Alloc pops an index or commits
 * more once the stack is empty, and Free pushes the index back. Destroy returns the whole range.
 */
#include "platform/src/graphics/core/device/target/dx9/RecordPool.h"

#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>

namespace tz::graphics {

namespace {

size_t PageRound(size_t bytes)
{
    const size_t page = size_t(sysconf(_SC_PAGESIZE));
    return (bytes + page - 1) / page * page;
}

// The 2 extra bytes per record are its entry in the free stack.
size_t Reserved(uint32_t recordSize) { return PageRound(size_t(RecordPool::kMaxRecords) * (recordSize + 2)); }

bool Commit(uint8_t* base, uint32_t recordSize, uint32_t count)
{
    const size_t bytes = PageRound(size_t(count) * (recordSize + 2));
    return mprotect(base, bytes, PROT_READ | PROT_WRITE) == 0;
}

} // namespace

int RecordPool::Init(uint32_t size, uint32_t initialCount)
{
    std::memset(this, 0, sizeof *this);
    if (size == 0 || initialCount == 0)
        return 0;
    initialCount = std::min(initialCount, kMaxRecords);
    void* reserved = mmap(nullptr, Reserved(size), PROT_NONE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
    if (reserved == MAP_FAILED)
        return 0;
    auto* b = static_cast<uint8_t*>(reserved);
    if (!Commit(b, size, initialCount)) {
        munmap(reserved, Reserved(size));
        return 0;
    }
    recordSize = size;
    committed = initialCount;
    base = b;
    freeStack = reinterpret_cast<uint16_t*>(base + size_t(committed) * recordSize);
    std::memset(base, 0, size_t(committed) * recordSize);
    // Filled downwards so that index 0 ends on top: 4 records give 3, 2, 1, 0.
    for (uint32_t i = 0; i < committed; ++i)
        freeStack[i] = uint16_t(committed - 1 - i);
    freeCount = committed;
    return 1;
}

void* RecordPool::Alloc()
{
    if (!base)
        return nullptr;
    if (freeCount == 0) {
        if (committed >= kMaxRecords)
            return nullptr;
        // Growth happens only with an empty stack, because the stack moves behind the new records
        // without being copied. From 4 records it goes to 4 + 2 + 1 = 7: indices 6 and 5 are
        // pushed and record 4 is returned directly.
        const uint32_t old = committed;
        const uint32_t grown = std::min(old + old / 2 + 1, kMaxRecords);
        if (!Commit(base, recordSize, grown))
            return nullptr;
        committed = grown;
        freeStack = reinterpret_cast<uint16_t*>(base + size_t(committed) * recordSize);
        for (uint32_t i = grown - 1; i > old; --i)
            freeStack[freeCount++] = uint16_t(i);
        uint8_t* record = base + size_t(old) * recordSize;
        std::memset(record, 0, recordSize);
        return record;
    }
    const uint16_t index = freeStack[--freeCount];
    return base + size_t(index) * recordSize;
}

void RecordPool::Free(void* record)
{
    auto* r = static_cast<uint8_t*>(record);
    if (!base || r < base || r >= base + size_t(committed) * recordSize || freeCount >= committed)
        return;
    freeStack[freeCount++] = uint16_t(size_t(r - base) / recordSize);
}

void RecordPool::Destroy()
{
    if (base)
        munmap(base, Reserved(recordSize));
    std::memset(this, 0, sizeof *this);
}

} // namespace tz::graphics
