/*
 * Serves equal-sized blocks from a mutex-guarded growable pool and passes requests of other sizes
 * to the global heap. The pool calls back into Grow and Drop for its chunks, and the live count
 * covers pool blocks only.
 */
#include "audio/game/sound/ClassPool.h"

#include "Core/AxlKernel/memory/GrowablePool.h"

#include <cstdlib>
#include <mutex>
#include <new>

namespace Sound
{

struct cClassPool::State
{
    // Allocate calls the pool with mLock held, so this must not lock again. A limit of 2 allows
    // the constructor's chunk and one more; a negative limit is never counted down, and a failed
    // malloc uses up nothing.
    static void* Grow(size_t size, void* context)
    {
        auto* state = static_cast<State*>(context);
        if (state->mChunksLeft == 0)
            return nullptr;
        void* chunk = std::malloc(size);
        if (chunk != nullptr && state->mChunksLeft > 0)
            --state->mChunksLeft;
        return chunk;
    }
    static void Drop(void* chunk, void*) { std::free(chunk); }

    // The growable pool takes its first chunk at once, within the growth limit.
    State(size_t size, size_t alignment, int32_t chunks)
        : mSize(size), mChunksLeft(chunks),
          mPool(uint32_t(size), uint32_t(alignment), 0, nullptr, 0, &Grow, &Drop, this)
    {
    }

    size_t mSize;
    // Must stay declared before mPool, whose constructor already calls Grow and reads this count.
    int32_t mChunksLeft;
    Zo::StdC::GrowablePool mPool;
    mutable std::mutex mLock;
    uint32_t mLive = 0;
};

cClassPool::cClassPool(size_t size, size_t alignment, int32_t chunks)
    : mState(std::make_unique<State>(size, alignment, chunks))
{
}

cClassPool::~cClassPool() = default;

void* cClassPool::Allocate(size_t size) noexcept
{
    if (size != mState->mSize)
        return ::operator new(size, std::nothrow);
    std::lock_guard<std::mutex> lock(mState->mLock);
    void* block = mState->mPool.Allocate();
    if (block != nullptr)
        ++mState->mLive;
    return block;
}

void cClassPool::Free(void* block, size_t size) noexcept
{
    if (block == nullptr)
        return;
    // Mirrors the test in Allocate, so the size passed must be the one requested, or the block
    // returns to the wrong allocator.
    if (size != mState->mSize)
    {
        ::operator delete(block);
        return;
    }
    std::lock_guard<std::mutex> lock(mState->mLock);
    mState->mPool.Free(block);
    --mState->mLive;
}

uint32_t cClassPool::Live() const
{
    std::lock_guard<std::mutex> lock(mState->mLock);
    return mState->mLive;
}

void cClassPool::LimitGrowth(int32_t chunks)
{
    std::lock_guard<std::mutex> lock(mState->mLock);
    // Replaces the remaining allowance; chunks already taken do not count against it.
    mState->mChunksLeft = chunks;
}

} // namespace Sound
