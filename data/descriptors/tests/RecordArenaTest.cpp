// The record arena: reuse, clean failures, immortal blocks, threads and poisoning.

#include "data/descriptors/RecordArena.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <set>
#include <thread>
#include <vector>

#if defined(__has_feature)
#if __has_feature(address_sanitizer)
#define ARENA_TEST_ASAN 1
#endif
#endif
#if defined(__SANITIZE_ADDRESS__)
// GCC announces the sanitizer through this macro instead of __has_feature. Where both apply, the
// repeated definition is identical and therefore legal.
#define ARENA_TEST_ASAN 1
#endif
#if defined(ARENA_TEST_ASAN)
#include <sanitizer/asan_interface.h>
#endif

namespace OV {
namespace {

TEST(RecordArena, BlocksAreUsableAlignedAndNeverAtOffsetZero)
{
    cRecordArena arena(1 << 20, 4096);
    ASSERT_TRUE(arena.IsValid());
    // Offset 0 doubles as the null block: a request for zero bytes yields it, and Resolve turns it
    // into a null pointer.
    EXPECT_EQ(arena.Allocate(0), 0u);
    EXPECT_EQ(arena.Resolve(0), nullptr);
    std::vector<uint32_t> blocks;
    // 8 and 9 lie on either side of the alignment step, and 5000 is larger than the 4096 given to
    // the constructor.
    for (size_t size : {1, 8, 9, 100, 1000, 5000}) {
        const uint32_t offset = arena.Allocate(size);
        ASSERT_NE(offset, 0u);
        EXPECT_EQ(offset % 8, 0u);
        EXPECT_GE(arena.BlockSize(offset), size);
        // Filling the whole requested size touches the last byte, so memory handed out but not
        // usable would fault here.
        std::memset(arena.Resolve(offset), 0xAB, size);
        EXPECT_EQ(arena.OffsetOf(arena.Resolve(offset)), offset);
        blocks.push_back(offset);
    }
    // A set drops duplicates, so equal sizes mean that no offset was handed out twice.
    std::set<uint32_t> distinct(blocks.begin(), blocks.end());
    EXPECT_EQ(distinct.size(), blocks.size());
    EXPECT_EQ(arena.OffsetOf(&blocks), 0u); // not in the arena
}

TEST(RecordArena, FreedBlocksAreReusedAndFreeingTwiceIsRefused)
{
    cRecordArena arena(1 << 20);
    const uint32_t a = arena.Allocate(24);
    ASSERT_TRUE(arena.Free(a));
    EXPECT_FALSE(arena.Free(a));
    EXPECT_EQ(arena.BlockSize(a), 0u);
    // The block was asked for with 24 bytes and comes back for 20, so reuse goes by size class and
    // not by exact size.
    EXPECT_EQ(arena.Allocate(20), a); // same size class
    EXPECT_FALSE(arena.Free(0));
    EXPECT_FALSE(arena.Free(a + 16));  // not a block's start
    EXPECT_FALSE(arena.Free(0x7FFFFFF0u)); // beyond the used range
}

TEST(RecordArena, CommitsAsItFillsAndFailsCleanlyWhenFull)
{
    cRecordArena arena(256 * 1024, 4096);
    EXPECT_EQ(arena.Committed(), 0u);
    ASSERT_NE(arena.Allocate(100), 0u);
    EXPECT_EQ(arena.Committed(), 4096u);
    std::vector<uint32_t> blocks;
    for (;;) {
        const uint32_t offset = arena.Allocate(1000);
        if (!offset)
            break;
        blocks.push_back(offset);
        // 262144 / 1000 allows at most 262 blocks, so this bound is reached only if the arena does
        // not report that it is full.
        ASSERT_LT(blocks.size(), 1000u);
    }
    // More than 200 of the possible 262 leaves room for what each block costs beyond its 1000
    // bytes.
    EXPECT_GT(blocks.size(), 200u);
    EXPECT_LE(arena.Committed(), arena.Reserved());
    EXPECT_EQ(arena.Allocate(1u << 30), 0u);
    EXPECT_EQ(arena.AllocateImmortal(4096), 0u);
    // A full arena still serves a request that fits a freed block.
    ASSERT_TRUE(arena.Free(blocks.back()));
    EXPECT_EQ(arena.Allocate(1000), blocks.back());
}

TEST(RecordArena, ImmortalTextsStayAndCannotBeFreed)
{
    cRecordArena arena(1 << 20);
    const uint32_t text = arena.NewImmortalText("processed");
    ASSERT_NE(text, 0u);
    EXPECT_STREQ(static_cast<const char*>(arena.Resolve(text)), "processed");
    EXPECT_FALSE(arena.Free(text));
    EXPECT_STREQ(static_cast<const char*>(arena.Resolve(text)), "processed");
    // Three characters are copied, and the string comparison also proves that a terminator follows
    // them.
    const uint32_t copy = arena.NewText("abcdef", 3);
    EXPECT_STREQ(static_cast<const char*>(arena.Resolve(copy)), "abc");
    EXPECT_EQ(arena.NewText(nullptr), 0u);
}

TEST(RecordArena, ThreadsAllocateAndFreeTogether)
{
    cRecordArena arena(64u << 20);
    constexpr int kThreads = 4;
    // Each thread appends to its own inner vector, so the threads need no lock for it.
    std::vector<std::vector<uint32_t>> kept(kThreads);
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t)
        threads.emplace_back([&arena, &kept, t] {
            for (int i = 0; i < 5000; ++i) {
                // Sizes run from 8 to 152 bytes in steps of 24.
                const size_t size = 8 + size_t(i % 7) * 24;
                const uint32_t offset = arena.Allocate(size);
                ASSERT_NE(offset, 0u);
                std::memset(arena.Resolve(offset), t + 1, size);
                // One block in three, 1667 of 5000, stays allocated for the check after the join.
                // The others go back at once, so the threads reuse blocks while they compete.
                if (i % 3 == 0)
                    kept[t].push_back(offset);
                else
                    ASSERT_TRUE(arena.Free(offset));
            }
        });
    for (auto& th : threads)
        th.join();
    std::set<uint32_t> all;
    for (int t = 0; t < kThreads; ++t)
        for (uint32_t offset : kept[t]) {
            // A failed insert means that two live blocks share an offset. The tag checked next
            // would differ if another thread had written into the block.
            EXPECT_TRUE(all.insert(offset).second);
            EXPECT_EQ(*static_cast<uint8_t*>(arena.Resolve(offset)), uint8_t(t + 1));
        }
}

#if defined(ARENA_TEST_ASAN)
TEST(RecordArena, FreedBlocksArePoisoned)
{
    cRecordArena arena(1 << 20);
    const uint32_t offset = arena.Allocate(40);
    char* p = static_cast<char*>(arena.Resolve(offset));
    EXPECT_EQ(__asan_address_is_poisoned(p), 0);
    ASSERT_TRUE(arena.Free(offset));
    EXPECT_NE(__asan_address_is_poisoned(p), 0);
    // p + 39 is the last of the 40 requested bytes, so the poison reaches the end of the payload.
    EXPECT_NE(__asan_address_is_poisoned(p + 39), 0);
    // An offset inside the freed payload is refused, not read.
    const uint32_t big = arena.Allocate(200);
    ASSERT_TRUE(arena.Free(big));
    EXPECT_FALSE(arena.Free(big + 64));
    // Handing the block out again has to lift the poison, or its new owner's first write would be
    // reported.
    EXPECT_EQ(arena.Allocate(40), offset);
    EXPECT_EQ(__asan_address_is_poisoned(p + 39), 0);
}
#endif

} // namespace
} // namespace OV

namespace OV {
namespace {

// The process-wide arena: a thread's freed blocks come back to it first, and what a thread
// kept returns to the shared lists when it ends.
TEST(RecordArena, GlobalArenaReusesAThreadsBlocks)
{
    cRecordArena& arena = cRecordArena::Global();
    const uint32_t a = arena.Allocate(48);
    ASSERT_NE(a, 0u);
    ASSERT_TRUE(arena.Free(a));
    EXPECT_FALSE(arena.Free(a));
    EXPECT_EQ(arena.Allocate(40), a);
    EXPECT_TRUE(arena.Free(a));

    uint32_t fromThread = 0;
    // Joining at once orders the write of fromThread before the reads below and makes sure the
    // thread has ended.
    std::thread([&] {
        fromThread = arena.Allocate(200);
        arena.Free(fromThread);
    }).join();
    ASSERT_NE(fromThread, 0u);
    EXPECT_EQ(arena.BlockSize(fromThread), 0u); // free
    std::vector<uint32_t> taken;
    bool found = false;
    // Other free blocks of this size may be handed out first, so up to 64 are taken before the
    // test gives up.
    for (int i = 0; i < 64 && !found; ++i) {
        taken.push_back(arena.Allocate(200));
        found = taken.back() == fromThread;
    }
    EXPECT_TRUE(found);
    for (uint32_t offset : taken)
        arena.Free(offset);
}

} // namespace
} // namespace OV
