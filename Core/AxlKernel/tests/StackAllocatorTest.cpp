/*
 * Checks a stack allocator that hands out memory by moving a top pointer through a chain of
 * blocks. LogAlloc and LogFree serve as its block functions and note every request, live block and
 * freed block in a BlockLog passed as the context, so growth and release can be read from the log
 * as well as from the allocator's getters. A log must be declared before the allocator that uses
 * it, because the allocator's destructor still frees blocks through it.
 */
#include "Core/AxlKernel/memory/StackAllocator.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace {

using Zo::StackAllocator;

// Integers allow the remainder tests for alignment, and give a defined order between addresses
// that may lie in different objects, which raw pointers do not.
uintptr_t Addr(const void* p)
{
    return reinterpret_cast<uintptr_t>(p);
}

// Block functions that record what they are asked for.
struct BlockLog
{
    std::vector<size_t> requested;
    // Blocks handed out and not yet freed, oldest first.
    std::vector<void*> live;
    std::vector<void*> freed;
    bool fail = false;
    size_t enlarge = 0;
};

void* LogAlloc(size_t size, size_t* obtained, void* context)
{
    auto* log = static_cast<BlockLog*>(context);
    // Recorded before the failure check, so a refused request is counted too.
    log->requested.push_back(size);
    if (log->fail)
    {
        *obtained = 0;
        return nullptr;
    }
    void* block = std::malloc(size + log->enlarge);
    *obtained = size + log->enlarge;
    log->live.push_back(block);
    return block;
}

void LogFree(void* block, void* context)
{
    auto* log = static_cast<BlockLog*>(context);
    log->freed.push_back(block);
    // The block must still be in live: erase needs a valid iterator, so each block may be freed
    // only once and only if LogAlloc made it.
    log->live.erase(std::find(log->live.begin(), log->live.end(), block));
    std::free(block);
}

TEST(StackAllocator, SmallAllocationsAreEightApart)
{
    BlockLog log;
    StackAllocator stack(nullptr, 0, LogAlloc, LogFree, &log);
    // A null buffer makes the constructor fetch a block at once, and size 0 selects the default
    // size. Comparing with a one-element vector checks the number of requests along with the size.
    ASSERT_EQ(log.requested, std::vector<size_t>{StackAllocator::kDefaultBlockSize});
    char* a = static_cast<char*>(stack.Allocate(1));
    char* b = static_cast<char*>(stack.Allocate(1));
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(b - a, 8);
    EXPECT_EQ(Addr(a) % 8, 0u);
    EXPECT_EQ(a, StackAllocator::FirstObject(stack.GetCurrentBlock()));
    char* c = static_cast<char*>(stack.Allocate(9));
    // A request for 0 bytes still returns a pointer, the place right after c's 16 bytes.
    char* d = static_cast<char*>(stack.Allocate(0));
    EXPECT_EQ(c - b, 8);
    EXPECT_EQ(d - c, 16); // 9 rounds up to 16
}

TEST(StackAllocator, AlignmentAndOffset)
{
    BlockLog log;
    StackAllocator stack(nullptr, 0, LogAlloc, LogFree, &log);
    // Moves the top off the start of the block, so the cases do not begin at an address that
    // happens to be well aligned.
    stack.Allocate(3);
    struct Case
    {
        size_t alignment;
        size_t offset;
        size_t expect; // (address + offset) % expect == 0
    };
    // The offset names the byte to align, not the start: with {64, 8} the address plus 8 is a
    // multiple of 64, so the address itself leaves 56. Alignments 0 and 1 fall back to 8, and 24
    // goes up to the next power of two, 32.
    const Case cases[] = {{64, 8, 64}, {64, 0, 64}, {16, 0, 16}, {0, 0, 8}, {1, 0, 8}, {24, 0, 32}, {256, 24, 256}};
    for (const Case& c : cases)
    {
        void* p = stack.Allocate(5, c.alignment, c.offset);
        ASSERT_NE(p, nullptr);
        EXPECT_EQ((Addr(p) + c.offset) % c.expect, 0u) << c.alignment << "/" << c.offset;
        std::memset(p, 0xEE, 5);
    }
}

TEST(StackAllocator, GrowingMovesTheObjectBeingBuilt)
{
    BlockLog log;
    StackAllocator stack(nullptr, 0, LogAlloc, LogFree, &log);
    // Puts a finished allocation in front of the object, so the first block stays in use when the
    // object moves away.
    stack.Allocate(16);
    auto* firstBlock = stack.GetCurrentBlock();

    unsigned char* bytes = static_cast<unsigned char*>(stack.ExtendObject(100));
    ASSERT_NE(bytes, nullptr);
    // Multiples of 7 do not repeat modulo 256 within 100 steps, so a copy that is shifted by some
    // bytes would show.
    for (int i = 0; i < 100; ++i)
        bytes[i] = uint8_t(i * 7);
    ASSERT_EQ(stack.GetObjectSize(), 100u);

    // More than the block has left: the object moves.
    const size_t left = size_t(stack.GetCurrentBlockEnd() - stack.GetTop());
    unsigned char* more = static_cast<unsigned char*>(stack.ExtendObject(left + 1));
    ASSERT_NE(more, nullptr);
    ASSERT_EQ(log.requested.size(), 2u);
    EXPECT_GE(log.requested[1], 8192u);
    // The new block must hold the whole object, the 100 bytes already built plus the new ones, not
    // just the extension.
    EXPECT_GE(log.requested[1], 100 + left + 1);
    EXPECT_NE(stack.GetCurrentBlock(), firstBlock);
    EXPECT_EQ(stack.GetCurrentBlock()->mpPrevBlock, firstBlock);
    auto* moved = reinterpret_cast<unsigned char*>(stack.GetObjectStart());
    EXPECT_EQ(moved, reinterpret_cast<unsigned char*>(StackAllocator::FirstObject(stack.GetCurrentBlock())));
    // ExtendObject returns the start of the added bytes; the start of the object has to be fetched
    // again, as the move made the old bytes pointer stale.
    EXPECT_EQ(more, moved + 100);
    for (int i = 0; i < 100; ++i)
        ASSERT_EQ(moved[i], uint8_t(i * 7)) << i;
    std::memset(more, 0, left + 1);
    // Finishing returns the object's start and leaves an empty object, ready for the next one.
    EXPECT_EQ(stack.FinishObject(), moved);
    EXPECT_EQ(stack.GetObjectSize(), 0u);
}

TEST(StackAllocator, NoGrowthWhenNotAllowedOrWhenAllocationFails)
{
    BlockLog log;
    StackAllocator stack(nullptr, 256, LogAlloc, LogFree, &log);
    char* top = stack.GetTop();
    // The last argument forbids a new block, and 1024 bytes cannot fit into one requested with
    // 256. The top must not move on failure.
    EXPECT_EQ(stack.Allocate(1024, 8, 0, false), nullptr);
    EXPECT_EQ(stack.GetTop(), top);
    EXPECT_EQ(log.requested.size(), 1u);

    log.fail = true;
    EXPECT_EQ(stack.Allocate(1024), nullptr);
    EXPECT_EQ(stack.GetTop(), top);
    EXPECT_EQ(stack.Allocate(size_t(-1) / 2), nullptr); // absurd sizes never reach the function
    log.fail = false;
    // A failed request leaves the allocator usable: once the block function works again, the same
    // request gets a second block.
    EXPECT_NE(stack.Allocate(1024), nullptr);
    EXPECT_EQ(log.live.size(), 2u);
}

TEST(StackAllocator, FreeToReturnsToTheMarkerBlock)
{
    BlockLog log;
    StackAllocator stack(nullptr, 0, LogAlloc, LogFree, &log);
    auto* firstBlock = stack.GetCurrentBlock();
    stack.Allocate(64);
    char* marker = static_cast<char*>(stack.Allocate(8));
    stack.Allocate(6000);
    stack.Allocate(6000); // second block
    stack.Allocate(9000); // third block
    // Three blocks for five allocations: the first 6000 bytes still fit behind the two small ones.
    ASSERT_EQ(log.live.size(), 3u);

    // Frees the blocks newer than the one holding the marker, then puts the top on the marker
    // itself. The marker's own 8 bytes are released too, so the next allocation returns the same
    // address.
    stack.FreeTo(marker);
    EXPECT_EQ(log.freed.size(), 2u);
    EXPECT_EQ(log.live, std::vector<void*>{firstBlock});
    EXPECT_EQ(stack.GetCurrentBlock(), firstBlock);
    EXPECT_EQ(stack.GetTop(), marker);
    EXPECT_EQ(stack.GetObjectStart(), marker);
    EXPECT_EQ(stack.Allocate(8), marker);

    int elsewhere = 0;
    stack.FreeTo(&elsewhere); // in no block: everything goes
    EXPECT_TRUE(log.live.empty());
    EXPECT_EQ(stack.GetCurrentBlock(), nullptr);
    EXPECT_EQ(stack.GetTop(), nullptr);

    // An empty allocator makes a block on demand.
    EXPECT_NE(stack.Allocate(8), nullptr);
    stack.Reset();
    EXPECT_TRUE(log.live.empty());
}

TEST(StackAllocator, MarkersRestorePositionsAcrossBlocks)
{
    BlockLog log;
    StackAllocator stack(nullptr, 0, LogAlloc, LogFree, &log);
    EXPECT_FALSE(stack.PopMarker());
    char* start = static_cast<char*>(stack.Allocate(32));
    char* top = stack.GetTop();
    // The marker's record takes space on the stack itself, so top is read before the push: that is
    // the position a pop must restore.
    ASSERT_TRUE(stack.PushMarker());
    stack.Allocate(100);
    char* innerTop = stack.GetTop();
    ASSERT_TRUE(stack.PushMarker());
    stack.Allocate(20000); // into a new block
    EXPECT_EQ(log.live.size(), 2u);

    // Pops run in reverse order of the pushes. This one also frees the block made for the 20000
    // bytes.
    ASSERT_TRUE(stack.PopMarker());
    EXPECT_EQ(stack.GetTop(), innerTop);
    EXPECT_EQ(log.live.size(), 1u);
    ASSERT_TRUE(stack.PopMarker());
    EXPECT_EQ(stack.GetTop(), top);
    EXPECT_FALSE(stack.PopMarker());
    // Getting the old top back shows that the space of the marker records was reclaimed as well.
    EXPECT_EQ(stack.Allocate(1), top);
    (void)start;
}

TEST(StackAllocator, FreeToBelowMarkersDropsTheirRecords)
{
    BlockLog log;
    StackAllocator stack(nullptr, 0, LogAlloc, LogFree, &log);
    char* low = static_cast<char*>(stack.Allocate(8));
    ASSERT_TRUE(stack.PushMarker());
    stack.Allocate(20000);
    ASSERT_TRUE(stack.PushMarker()); // its record lives in the second block
    // Here low lies beneath both records, and the second one sits in a block that this call frees.
    stack.FreeTo(low);
    // Both records lay above the new top; popping must not read them.
    EXPECT_EQ(stack.GetMarkerList(), nullptr);
    EXPECT_FALSE(stack.PopMarker());
}

TEST(StackAllocator, CallerBufferStaysTheCallers)
{
    BlockLog log;
    alignas(16) static unsigned char buffer[512];
    {
        // The buffer is aligned to 16, so one byte further is misaligned. The allocator has to
        // move its header up to a suitable address and still end within the remaining 511 bytes.
        StackAllocator stack(buffer + 1, sizeof buffer - 1, LogAlloc, LogFree, &log);
        ASSERT_NE(stack.GetCurrentBlock(), nullptr);
        EXPECT_GE(Addr(stack.GetCurrentBlock()), Addr(buffer + 1));
        EXPECT_EQ(Addr(stack.GetCurrentBlock()) % alignof(StackAllocator::BlockHeader), 0u);
        EXPECT_LE(Addr(stack.GetCurrentBlockEnd()), Addr(buffer + sizeof buffer));
        void* p = stack.Allocate(100);
        EXPECT_GE(Addr(p), Addr(buffer));
        EXPECT_LT(Addr(p), Addr(buffer + sizeof buffer));
        stack.Allocate(1000); // grows into an allocated block
        // Only the block from LogAlloc is logged; the caller's buffer never appears there.
        EXPECT_EQ(log.live.size(), 1u);
    }
    // The destructor freed the allocated block but not the buffer.
    EXPECT_EQ(log.freed.size(), 1u);
    EXPECT_TRUE(log.live.empty());

    // A buffer too small for a header is not used.
    StackAllocator tiny(buffer, 4, LogAlloc, LogFree, &log);
    // No replacement block is fetched at construction, although LogAlloc would succeed.
    EXPECT_EQ(tiny.GetCurrentBlock(), nullptr);
}

TEST(StackAllocator, DelayedInitAndDefaultFunctions)
{
    StackAllocator later; // no block until Init or the first allocation
    EXPECT_EQ(later.GetCurrentBlock(), nullptr);
    later.Init(nullptr, 5); // below the minimum: raised
    ASSERT_NE(later.GetCurrentBlock(), nullptr);
    char* p = static_cast<char*>(later.Allocate(40000));
    ASSERT_NE(p, nullptr);
    std::memset(p, 0x11, 40000);
    later.Init(nullptr, 0); // a block exists: nothing happens
    later.Reset();
    EXPECT_EQ(later.GetCurrentBlock(), nullptr);

    BlockLog log;
    log.fail = true;
    StackAllocator failing(nullptr, 0, LogAlloc, LogFree, &log);
    // A failed first block leaves an empty allocator, and a later allocation that fails as well
    // returns null.
    EXPECT_EQ(failing.GetCurrentBlock(), nullptr);
    EXPECT_EQ(failing.Allocate(8), nullptr);
}

} // namespace
