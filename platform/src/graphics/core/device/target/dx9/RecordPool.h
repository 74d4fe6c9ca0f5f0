#pragma once
// A fixed-size record pool carved out of one reserved address range: room for 65,535
// records, committed as needed, with a stack of 16-bit indices of the free records.

#include <cstdint>

namespace tz::graphics {

struct RecordPool
{
    static constexpr uint32_t kMaxRecords = 65535;

    uint32_t recordSize;
    uint32_t committed;
    uint8_t* base;
    uint16_t* freeStack;
    uint32_t freeCount;

    // 0 when reserving or committing fails, else 1; record 0 is handed out first.
    int Init(uint32_t size, uint32_t initialCount);
    void* Alloc();
    void Free(void* record);
    void Destroy();
    bool IsLive() const { return base != nullptr; }
};

} // namespace tz::graphics
