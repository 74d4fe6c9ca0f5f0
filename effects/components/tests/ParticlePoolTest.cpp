/*
 * Checks that the particle pool grows by whole blocks, reuses freed particles newest first and
 * recovers from a failed allocation, and that the list keeps its links right as particles leave.
 */
#include "effects/components/ParticlePool.h"

#include <gtest/gtest.h>

#include <vector>

using namespace Plexa;

namespace
{

void* NoMemory(size_t)
{
    return nullptr;
}

} // namespace

TEST(ParticlePool, GrowsByBlocksAndReusesTheLastFreedFirst)
{
    cParticlePool pool;
    std::vector<Particle*> taken;
    for (size_t i = 0; i < cParticlePool::kBlockSize; ++i)
        taken.push_back(pool.Acquire());
    EXPECT_EQ(pool.BlockCount(), 1u);
    EXPECT_EQ(pool.FreeCount(), 0u);
    EXPECT_EQ(taken[1], taken[0] + 1); // a block is used from its start
    Particle* next = pool.Acquire();
    ASSERT_NE(next, nullptr);
    EXPECT_EQ(pool.BlockCount(), 2u);
    // Changed before it is freed, so that the reset on a later Acquire can be seen.
    taken[5]->mAge = 3.0f;
    pool.Free(taken[5]);
    pool.Free(taken[9]);
    EXPECT_EQ(pool.Acquire(), taken[9]);
    Particle* reused = pool.Acquire();
    EXPECT_EQ(reused, taken[5]);
    EXPECT_EQ(reused->mAge, 0.0f); // given out with its initial values
    EXPECT_EQ(reused->mColor[2], 1.0f);
}

TEST(ParticlePool, AFailedGrowthMakesNoParticle)
{
    cParticlePool pool;
    pool.SetBlockAllocator(&NoMemory);
    // A failed growth adds no block; null then brings back the default allocator, and the same
    // pool can grow.
    EXPECT_EQ(pool.Acquire(), nullptr);
    EXPECT_EQ(pool.BlockCount(), 0u);
    pool.SetBlockAllocator(nullptr);
    EXPECT_NE(pool.Acquire(), nullptr);
}

TEST(ParticleList, KeepsOrderThroughRemovals)
{
    // The links live in the particles themselves. Removal is tried in the middle, at the head and
    // on the last one left.
    Particle a, b, c;
    cParticleList list;
    list.PushBack(&a);
    list.PushBack(&b);
    list.PushBack(&c);
    EXPECT_EQ(list.Count(), 3);
    list.Remove(&b);
    EXPECT_EQ(list.Head(), &a);
    EXPECT_EQ(a.mNext, &c);
    EXPECT_EQ(c.mPrevious, &a);
    list.Remove(&a);
    EXPECT_EQ(list.Head(), &c);
    list.Remove(&c);
    EXPECT_TRUE(list.Empty());
    EXPECT_EQ(list.Tail(), nullptr);
}
