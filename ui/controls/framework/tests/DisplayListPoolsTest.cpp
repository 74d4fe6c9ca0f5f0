/*
 * Checks how display lists and their renderable chunks are recycled through shared pools. Chunks
 * hang together in chains ended by null, while display lists form rings around a head node that
 * the caller owns. The tests read the pool counts to see how many records are at rest, and compare
 * pointers to see in which order they come out again. Appending renderables ties both together,
 * since a full list takes further chunks from the pool and releasing its ring gives them back.
 */
#include <gtest/gtest.h>

#include <vector>

#include "ui/controls/framework/DisplayListPools.h"
#include "ui/controls/framework/testing/FrameworkFakes.h"

namespace Zo::AxlWin {
namespace {

using Testing::cFakeRenderable;
using Testing::cRecordingRenderState;

// The pools outlive a single test, so they are emptied before and after each one; otherwise the
// exact counts below would depend on what ran earlier.
class DisplayListPoolsTest : public ::testing::Test
{
protected:
    void SetUp() override { DestroyPools(); }
    void TearDown() override { DestroyPools(); }
};

TEST_F(DisplayListPoolsTest, FreeChunksTakesWholeChains)
{
    // An empty chain is accepted and leaves the pool as it was.
    FreeChunks(nullptr, nullptr);
    EXPECT_EQ(GetPoolCounts().mChunks, 0u);

    RenderableListChunk* a = AllocateChunk();
    RenderableListChunk* b = AllocateChunk();
    RenderableListChunk* c = AllocateChunk();
    a->mpNext = b;
    b->mpNext = c;
    FreeChunks(a, nullptr); // walks to c itself
    EXPECT_EQ(GetPoolCounts().mChunks, 3u);
    // Popped from the top of the stack, cleared.
    RenderableListChunk* first = AllocateChunk();
    // The chain goes onto the stack with its head on top, so the chunks come out in chain order:
    // a, b, c.
    EXPECT_EQ(first, a);
    EXPECT_EQ(first->mpNext, nullptr);
    EXPECT_EQ(first->mCount, 0);
    EXPECT_EQ(AllocateChunk(), b);
    EXPECT_EQ(AllocateChunk(), c);
    EXPECT_EQ(GetPoolCounts().mChunks, 0u);

    // With a last given, the chain ends there and the rest stays the caller's.
    a->mpNext = b;
    b->mpNext = c;
    FreeChunks(a, b);
    EXPECT_EQ(GetPoolCounts().mChunks, 2u);
    // First and last may be the same chunk. It goes on top of a and b, so it is the next one
    // handed out.
    FreeChunks(c, c);
    EXPECT_EQ(AllocateChunk(), c);
    FreeChunks(c, nullptr);
}

TEST_F(DisplayListPoolsTest, SixthRenderableTakesAPooledChunkAndTheEleventhAnother)
{
    // Both chunks are taken before either is freed, otherwise the second call could return the
    // first chunk again.
    RenderableListChunk* pooledA = AllocateChunk();
    RenderableListChunk* pooledB = AllocateChunk();
    FreeChunks(pooledB, nullptr);
    FreeChunks(pooledA, nullptr); // stack: A, B

    DisplayList* list = AllocateDisplayList();
    // Eleven entries at five per chunk fill the list's own first chunk and pooledA, and leave one
    // for pooledB: 5 + 5 + 1.
    std::vector<cFakeRenderable> renderables(11);
    cRecordingRenderState state;
    for (int i = 0; i < 11; ++i)
    {
        ASSERT_TRUE(AppendRenderable(*list, &renderables[i], &state));
        // A full chunk does not fetch its successor ahead of time. After the fifth append there is
        // still no second chunk; the sixth one takes it. The same holds for the tenth and
        // eleventh.
        if (i == 4) {
            EXPECT_EQ(list->mFirstChunk.mpNext, nullptr);
        }
        if (i == 5) {
            EXPECT_EQ(list->mFirstChunk.mpNext, pooledA);
        }
        if (i == 9) {
            EXPECT_EQ(pooledA->mpNext, nullptr);
        }
    }
    EXPECT_EQ(list->mFirstChunk.mCount, 5);
    EXPECT_EQ(pooledA->mCount, 5);
    EXPECT_EQ(pooledA->mpNext, pooledB);
    EXPECT_EQ(pooledB->mCount, 1);
    EXPECT_EQ(pooledB->mEntries[0].mpRenderable, &renderables[10]);
    EXPECT_EQ(pooledB->mEntries[0].mpRenderState, &state);
    // One reference is the fake's own and one was added by the list.
    for (const cFakeRenderable& r : renderables)
        EXPECT_EQ(r.mCount, 2);

    // Releasing the ring drops every reference and pools both chunks and the list.
    DisplayList ring;
    LinkDisplayList(&ring, list);
    ReleaseDisplayListRing(&ring);
    for (const cFakeRenderable& r : renderables)
        EXPECT_EQ(r.mCount, 1);
    EXPECT_EQ(ring.mpNext, &ring);
    EXPECT_EQ(ring.mpPrev, &ring);
    // The first chunk is part of the list record and travels with it, so only the two chained
    // chunks are counted.
    EXPECT_EQ(GetPoolCounts().mChunks, 2u);
    EXPECT_EQ(GetPoolCounts().mDisplayLists, 1u);
    // The same record comes back, but emptied and linked to itself, ready to be put into a ring.
    EXPECT_EQ(AllocateDisplayList(), list);
    EXPECT_EQ(list->mFirstChunk.mCount, 0);
    EXPECT_EQ(list->mpNext, list);
    FreeDisplayList(list);
}

TEST_F(DisplayListPoolsTest, RingsMoveToThePoolInOneStep)
{
    DisplayList ring;
    FreeDisplayListRing(&ring); // only its own node
    EXPECT_EQ(ring.mpNext, &ring);
    EXPECT_EQ(ring.mpPrev, &ring);
    EXPECT_EQ(GetPoolCounts().mDisplayLists, 0u);

    DisplayList* a = AllocateDisplayList();
    DisplayList* b = AllocateDisplayList();
    DisplayList* c = AllocateDisplayList();
    // With c already in the pool, the order in which records come out shows on which side of it
    // the ring is spliced.
    FreeDisplayList(c);
    LinkDisplayList(&ring, a);
    LinkDisplayList(&ring, b);
    FreeDisplayListRing(&ring);
    EXPECT_EQ(ring.mpNext, &ring);
    EXPECT_EQ(GetPoolCounts().mDisplayLists, 3u);
    // The spliced ring comes first, in its order, then the list freed before.
    EXPECT_EQ(AllocateDisplayList(), a);
    EXPECT_EQ(AllocateDisplayList(), b);
    EXPECT_EQ(AllocateDisplayList(), c);
    FreeDisplayList(a);
    FreeDisplayList(b);
    FreeDisplayList(c);
}

TEST_F(DisplayListPoolsTest, AfterDestroyPoolsRecordsAreMadeAnew)
{
    DisplayList* list = AllocateDisplayList();
    RenderableListChunk* chunk = AllocateChunk();
    FreeDisplayList(list);
    FreeChunks(chunk, nullptr);
    EXPECT_EQ(GetPoolCounts().mChunks, 1u);
    EXPECT_EQ(GetPoolCounts().mDisplayLists, 1u);
    DestroyPools();
    EXPECT_EQ(GetPoolCounts().mChunks, 0u);
    EXPECT_EQ(GetPoolCounts().mDisplayLists, 0u);
    // The new pointers are not compared with the old ones, because the heap may hand out the same
    // address again. What counts is that they are not null and that the pool stays at 0.
    DisplayList* fresh = AllocateDisplayList();
    RenderableListChunk* freshChunk = AllocateChunk();
    ASSERT_NE(fresh, nullptr);
    ASSERT_NE(freshChunk, nullptr);
    EXPECT_EQ(GetPoolCounts().mDisplayLists, 0u);
    FreeDisplayList(fresh);
    FreeChunks(freshChunk, nullptr);
}

} // namespace
} // namespace Zo::AxlWin
