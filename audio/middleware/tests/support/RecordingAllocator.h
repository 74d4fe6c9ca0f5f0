#pragma once
// An AudioAllocator for tests: records every allocation with its name, size and alignment,
// fails the nth call on request and reports what is still allocated.

#include "audio/middleware/core/AudioAllocator.h"

#include <cstddef>
#include <cstdint>
#include <map>
#include <mutex>
#include <string>
#include <vector>

namespace tz::audio::test {

class RecordingAllocator final : public core::AudioAllocator
{
public:
    struct Allocation
    {
        std::string name;
        size_t size = 0;
        uint32_t alignment = 0;
        uint32_t flags = 0;
        void* pointer = nullptr; // null when the call failed
    };

    ~RecordingAllocator() override;

    void* Alloc(size_t size, const char* name, uint32_t flags, uint32_t alignment, uint32_t alignmentOffset) override;
    void Free(void* pointer, size_t size) override;

    // The nth call of Alloc from now (1-based) fails.
    void FailNth(uint32_t n);
    // Every call of Alloc from now on fails (until cleared with false).
    void FailAll(bool fail);

    std::vector<Allocation> Calls() const;
    // What is allocated and not freed, oldest first.
    std::vector<Allocation> Live() const;
    size_t LiveCount() const;
    size_t FreeCount() const;
    // Frees that named no live allocation.
    size_t BadFrees() const;

private:
    mutable std::mutex mMutex;
    std::vector<Allocation> mCalls;
    std::map<void*, Allocation> mLive;
    std::vector<void*> mOrder;
    uint32_t mFailCountdown = 0;
    bool mFailAll = false;
    size_t mFrees = 0;
    size_t mBadFrees = 0;
};

} // namespace tz::audio::test
