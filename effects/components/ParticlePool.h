#pragma once
// Particles of the particle components: native records taken from one pool that every particle
// component shares. The pool grows by blocks of 128 particles and never shrinks; freed
// particles go onto a free list, last freed first reused. When a block cannot be allocated the
// particle is not made (Acquire answers null) and the caller's birth fails.
//
// A component keeps its living particles on an intrusive list, newest last.

#include <cstddef>
#include <cstdint>
#include <vector>

namespace Plexa
{

struct Particle
{
    Particle* mNext = nullptr;
    Particle* mPrevious = nullptr;
    float mAge = 0.0f;
    float mLife = 0.0f; // seconds
    float mPosition[3] = {0.0f, 0.0f, 0.0f}; // simulation space
    float mVelocity[3] = {0.0f, 0.0f, 0.0f};
    float mSize = 1.0f;
    float mAspect = 1.0f;
    float mRotation = 1.0f;
    float mAlpha = 1.0f;
    float mColor[3] = {1.0f, 1.0f, 1.0f};
    uint8_t mFirstTile = 0;
};

class cParticlePool
{
public:
    static constexpr size_t kBlockSize = 128;
    // Allocates one block's memory (null: out of memory); the default is operator new.
    using BlockAllocator = void* (*)(size_t bytes);

    cParticlePool() = default;
    cParticlePool(const cParticlePool&) = delete;
    cParticlePool& operator=(const cParticlePool&) = delete;
    ~cParticlePool();

    // A particle with every field at its initial value; null when the pool cannot grow.
    Particle* Acquire();
    void Free(Particle* particle);

    size_t BlockCount() const { return mBlocks.size(); }
    size_t FreeCount() const { return mFreeCount; }
    // Null restores the default.
    void SetBlockAllocator(BlockAllocator allocator) { mAllocator = allocator; }

    // The pool every particle component takes its particles from.
    static cParticlePool& Shared();

private:
    bool Grow();

    std::vector<void*> mBlocks;
    Particle* mFree = nullptr; // through mNext
    size_t mFreeCount = 0;
    BlockAllocator mAllocator = nullptr;
};

// A component's living particles, oldest first.
class cParticleList
{
public:
    Particle* Head() const { return mHead; }
    Particle* Tail() const { return mTail; }
    int32_t Count() const { return mCount; }
    bool Empty() const { return mCount == 0; }
    void PushBack(Particle* particle);
    // Unlinks the particle (which must be on this list); its links are cleared.
    void Remove(Particle* particle);

private:
    Particle* mHead = nullptr;
    Particle* mTail = nullptr;
    int32_t mCount = 0;
};

} // namespace Plexa
