/*
 * Hands out particles from raw memory blocks and links the living ones into component lists. The
 * free list and the component lists share the mNext member, so a particle must leave its list
 * through Remove before Free rewires it.
 */
#include "effects/components/ParticlePool.h"

#include <new>

namespace Plexa
{

namespace
{

void* DefaultAllocate(size_t bytes)
{
    return ::operator new(bytes, std::nothrow);
}

} // namespace

cParticlePool::~cParticlePool()
{
    // Particles need no destructor, so releasing the raw blocks is enough; a pointer still held by
    // a component dangles afterwards.
    for (void* block : mBlocks)
        ::operator delete(block);
}

cParticlePool& cParticlePool::Shared()
{
    static cParticlePool pool;
    return pool;
}

bool cParticlePool::Grow()
{
    void* memory = (mAllocator ? mAllocator : &DefaultAllocate)(sizeof(Particle) * kBlockSize);
    if (!memory)
        return false;
    mBlocks.push_back(memory);
    auto* particles = static_cast<Particle*>(memory);
    // Onto the free list so that the block is used from its start.
    for (size_t i = kBlockSize; i-- > 0;) {
        Particle* particle = new (&particles[i]) Particle();
        particle->mNext = mFree;
        mFree = particle;
    }
    mFreeCount += kBlockSize;
    return true;
}

Particle* cParticlePool::Acquire()
{
    if (!mFree && !Grow())
        return nullptr;
    // Reset after unlinking, because the assignment also clears mNext, which the pool has just
    // read.
    Particle* particle = mFree;
    mFree = particle->mNext;
    --mFreeCount;
    *particle = Particle();
    return particle;
}

void cParticlePool::Free(Particle* particle)
{
    if (!particle)
        return;
    particle->mPrevious = nullptr;
    particle->mNext = mFree;
    mFree = particle;
    ++mFreeCount;
}

void cParticleList::PushBack(Particle* particle)
{
    particle->mNext = nullptr;
    particle->mPrevious = mTail;
    if (mTail)
        mTail->mNext = particle;
    else
        mHead = particle;
    mTail = particle;
    ++mCount;
}

void cParticleList::Remove(Particle* particle)
{
    if (particle->mPrevious)
        particle->mPrevious->mNext = particle->mNext;
    else
        mHead = particle->mNext;
    if (particle->mNext)
        particle->mNext->mPrevious = particle->mPrevious;
    else
        mTail = particle->mPrevious;
    // A caller walking the list must read mNext before calling Remove, as cParticles::Update does.
    particle->mNext = particle->mPrevious = nullptr;
    --mCount;
}

} // namespace Plexa
