/*
 * Serves requests with aligned_alloc and keeps a history of them, a map of live blocks and the
 * order in which those were allocated. A single mutex covers all of it, so each query is
 * consistent on its own, though two queries in a row may see different states.
 */
#include "audio/middleware/tests/support/RecordingAllocator.h"

#include <algorithm>
#include <cstdlib>

namespace tz::audio::test {

RecordingAllocator::~RecordingAllocator()
{
    for (auto& [pointer, allocation] : mLive)
        std::free(pointer);
}

void* RecordingAllocator::Alloc(size_t size, const char* name, uint32_t flags, uint32_t alignment, uint32_t)
{
    std::lock_guard guard(mMutex);
    Allocation a{name ? name : "", size, alignment, flags, nullptr};
    bool fail = mFailAll;
    // A countdown of 0 means that no failure is armed. FailNth(3) lets two requests pass and fails
    // the third, which also disarms it.
    if (mFailCountdown && --mFailCountdown == 0)
        fail = true;
    if (!fail) {
        const size_t align = std::max<size_t>(alignment ? alignment : 1, sizeof(void*));
        // aligned_alloc wants a size that is a multiple of the alignment: 100 bytes at 16 become
        // 112, and size 0 takes one unit.
        a.pointer = std::aligned_alloc(align, (std::max<size_t>(size, 1) + align - 1) / align * align);
    }
    mCalls.push_back(a);
    if (a.pointer) {
        mLive[a.pointer] = a;
        mOrder.push_back(a.pointer);
    }
    return a.pointer;
}

void RecordingAllocator::Free(void* pointer, size_t)
{
    std::lock_guard guard(mMutex);
    auto it = mLive.find(pointer);
    if (it == mLive.end()) {
        // An unknown pointer is counted and not passed to free.
        ++mBadFrees;
        return;
    }
    std::free(pointer);
    mLive.erase(it);
    mOrder.erase(std::find(mOrder.begin(), mOrder.end(), pointer));
    ++mFrees;
}

void RecordingAllocator::FailNth(uint32_t n)
{
    std::lock_guard guard(mMutex);
    mFailCountdown = n;
}

void RecordingAllocator::FailAll(bool fail)
{
    std::lock_guard guard(mMutex);
    mFailAll = fail;
}

std::vector<RecordingAllocator::Allocation> RecordingAllocator::Calls() const
{
    std::lock_guard guard(mMutex);
    return mCalls;
}

std::vector<RecordingAllocator::Allocation> RecordingAllocator::Live() const
{
    std::lock_guard guard(mMutex);
    std::vector<Allocation> out;
    for (void* p : mOrder)
        out.push_back(mLive.at(p));
    return out;
}

size_t RecordingAllocator::LiveCount() const
{
    std::lock_guard guard(mMutex);
    return mLive.size();
}

size_t RecordingAllocator::FreeCount() const
{
    std::lock_guard guard(mMutex);
    return mFrees;
}

size_t RecordingAllocator::BadFrees() const
{
    std::lock_guard guard(mMutex);
    return mBadFrees;
}

} // namespace tz::audio::test
