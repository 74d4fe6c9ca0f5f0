/*
 * Drives the font engine's memory context through allocation hooks that keep a balance of raw
 * blocks. Most tests create a small context, run allocations inside an armed call and then inspect
 * the context's own fields: its block table, live count, search position and seven scratch slots.
 * A failure inside an armed call abandons the rest of the body, delivers a code and destroys the
 * context together with its blocks, so the tests that expect a failure do not call
 * FontMemory_Destroy afterwards. A balance of zero at the end shows that nothing leaked on either
 * path.
 */
#include "text/engine/FontEngineExit.h"
#include "text/engine/FontMemory.h"
#include "text/engine/tests/support/EngineTestSupport.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>

using namespace ZoText;

namespace {

// Raw blocks taken and not yet given back. A reallocation swaps one block for one, so
// CountingRealloc leaves the balance alone.
int gRawBlocks = 0;
void* CountingAlloc(size_t n)
{
    ++gRawBlocks;
    return std::malloc(n);
}
void CountingFree(void* p)
{
    // Freeing null gives nothing back, so it must not lower the balance.
    if (p)
        --gRawBlocks;
    std::free(p);
}
void* CountingRealloc(void* p, size_t n) { return std::realloc(p, n); }

// Counts the raw blocks the context takes from the hooks while it lives.
class FontMemoryTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The balance restarts and the counting hooks go in before a test calls Make, so the
        // context's own block is counted too.
        gRawBlocks = 0;
        SetFontEngineMemoryHooks(&CountingAlloc, &CountingFree, &CountingRealloc);
    }
    // The hooks are shared by the whole test program, so the suite's usual ones are put back for
    // the tests that follow.
    void TearDown() override { ZoTextEngineTest::InstallHooks(); }

    FontMemory* Make(int capacity)
    {
        // Starting from -1 shows that success writes 0 to the output and does not just leave it
        // untouched.
        int error = -1;
        FontMemory* mem = FontMemory_Create(&error, capacity);
        EXPECT_EQ(error, 0);
        return mem;
    }
};

} // namespace

TEST_F(FontMemoryTest, CreateWritesStampsAndFreeSlots)
{
    FontMemory* mem = Make(16);
    ASSERT_NE(mem, nullptr);
    EXPECT_EQ(mem->stamp, 0xab1500ffu);
    EXPECT_EQ(mem->state, 0xaa005501u);
    EXPECT_EQ(mem->endStamp, 0xa5a55a5au);
    EXPECT_EQ(mem->capacity, 16);
    EXPECT_EQ(mem->liveBlocks, 0);
    for (int i = 0; i < 7; ++i) {
        EXPECT_EQ(mem->scratchBlock[i], nullptr);
        EXPECT_EQ(mem->scratchFree[i], 1);
    }
    FontMemory_Destroy(mem);
    EXPECT_EQ(gRawBlocks, 0);
}

TEST_F(FontMemoryTest, BlockCarriesHeaderAndGuardBytes)
{
    FontMemory* mem = Make(4);
    auto* p = static_cast<uint8_t*>(FontEngine_Armed(mem, nullptr, static_cast<void*>(nullptr), [&] { return FontMemory_Alloc(mem, 5); }));
    ASSERT_NE(p, nullptr);
    uint32_t magic, size, slot;
    // The header sits in the 16 bytes before the returned pointer: magic at -16, requested size at
    // -12, table slot at -8.
    std::memcpy(&magic, p - 16, 4);
    std::memcpy(&size, p - 12, 4);
    std::memcpy(&slot, p - 8, 4);
    EXPECT_EQ(magic, 0xaa53c5aau);
    EXPECT_EQ(size, 5u);
    EXPECT_EQ(slot, 0u);
    // The guard bytes follow the requested size directly, without padding: 5 bytes asked for put
    // them at offsets 5 and 6.
    EXPECT_EQ(p[5], 0x5a);
    EXPECT_EQ(p[6], 0xf0);
    EXPECT_EQ(reinterpret_cast<uintptr_t>(p) % 16, 0u);
    FontMemory_Free(mem, p);
    FontMemory_Destroy(mem);
}

TEST_F(FontMemoryTest, SeventeenthBlockOfSixteenFailsAndDestroysTheContext)
{
    FontMemory* mem = Make(16);
    int error = -1;
    // The -1 is the result given when the body fails. The seventeenth call does not come back, so
    // the lambda's own return is not reached.
    int made = FontEngine_Armed(mem, &error, -1, [&] {
        int n = 0;
        for (; n < 17; ++n)
            FontMemory_Alloc(mem, 8);
        return n;
    });
    EXPECT_EQ(made, -1);
    EXPECT_EQ(error, 10012);
    EXPECT_EQ(gRawBlocks, 0); // the 16 blocks, the table and the context are gone
}

TEST_F(FontMemoryTest, FreeThenAllocateReusesASlot)
{
    FontMemory* mem = Make(4);
    int error = -1;
    FontEngine_ArmedVoid(mem, &error, [&] {
        void* a = FontMemory_Alloc(mem, 8);
        void* b = FontMemory_Alloc(mem, 8);
        void* c = FontMemory_Alloc(mem, 8);
        void* d = FontMemory_Alloc(mem, 8);
        EXPECT_EQ(mem->liveBlocks, 4);
        FontMemory_Free(mem, b);
        EXPECT_EQ(mem->liveBlocks, 3);
        // The four blocks fill slots 0 to 3 and freeing b empties slot 1, the one place left. The
        // new block's header and searchStart must both name it.
        void* e = FontMemory_Alloc(mem, 8); // the search wraps round to slot 1
        EXPECT_EQ(mem->liveBlocks, 4);
        uint32_t slot;
        std::memcpy(&slot, static_cast<uint8_t*>(e) - 8, 4);
        EXPECT_EQ(slot, 1u);
        EXPECT_EQ(mem->searchStart, 1);
        for (void* p : {a, c, d, e})
            FontMemory_Free(mem, p);
    });
    EXPECT_EQ(error, 0);
    FontMemory_Destroy(mem);
    EXPECT_EQ(gRawBlocks, 0);
}

TEST_F(FontMemoryTest, DamagedGuardByteFailsReallocationAndRelease)
{
    for (int guard = 0; guard < 2; ++guard) {
        for (bool release : {false, true}) {
            SCOPED_TRACE(testing::Message() << "guard " << guard << (release ? " release" : " realloc"));
            FontMemory* mem = Make(4);
            int error = -1;
            FontEngine_ArmedVoid(mem, &error, [&] {
                auto* p = static_cast<uint8_t*>(FontMemory_Alloc(mem, 10));
                // With a block of 10 bytes, guard 0 clears p[10], which held 0x5a, and guard 1
                // clears p[11], which held 0xf0. One damaged byte of the pair is enough to fail.
                p[10 + guard] = 0;
                if (release)
                    FontMemory_Free(mem, p);
                else
                    FontMemory_Realloc(mem, p, 20);
            });
            EXPECT_EQ(error, 10009);
            EXPECT_EQ(gRawBlocks, 0);
        }
    }
}

TEST_F(FontMemoryTest, ReallocationMovesContentsAndKeepsTheSlot)
{
    FontMemory* mem = Make(4);
    FontEngine_ArmedVoid(mem, nullptr, [&] {
        auto* p = static_cast<uint8_t*>(FontMemory_Alloc(mem, 4));
        std::memcpy(p, "abcd", 4);
        auto* q = static_cast<uint8_t*>(FontMemory_Realloc(mem, p, 4000));
        EXPECT_EQ(std::memcmp(q, "abcd", 4), 0);
        EXPECT_EQ(q[4000], 0x5a);
        EXPECT_EQ(q[4001], 0xf0);
        // The table must follow a block that moved: slot 0 has to point at the header just before
        // the new payload, or a later release would work on the old address.
        EXPECT_EQ(mem->blocks[0], reinterpret_cast<FontBlockHeader*>(q) - 1);
        // Unlike std::realloc, a null pointer does not allocate here: the answer is null and the
        // live count stays at 1.
        EXPECT_EQ(FontMemory_Realloc(mem, nullptr, 10), nullptr);
        EXPECT_EQ(mem->liveBlocks, 1);
        FontMemory_Free(mem, q);
    });
    FontMemory_Destroy(mem);
    EXPECT_EQ(gRawBlocks, 0);
}

TEST_F(FontMemoryTest, SizeNearFourGigabytesFailsInsteadOfWrapping)
{
    // A 16-byte header and 2 guard bytes add 18. In 32 bits 0xFFFFFFF2 + 18 would wrap to 4 and
    // 0xFFFFFFFF + 18 to 17, giving a tiny block for a huge request.
    for (uint32_t size : {0xFFFFFFFFu, 0xFFFFFFF2u}) {
        FontMemory* mem = Make(4);
        int error = -1;
        FontEngine_ArmedVoid(mem, &error, [&] { FontMemory_Alloc(mem, size); });
        EXPECT_EQ(error, 10008);
        EXPECT_EQ(gRawBlocks, 0);
    }
}

TEST_F(FontMemoryTest, HandedOutScratchSlotYieldsAPlainBlock)
{
    FontMemory* mem = Make(8);
    FontEngine_ArmedVoid(mem, nullptr, [&] {
        void* held = FontMemory_GetScratch(mem, 32, 2);
        EXPECT_EQ(held, mem->scratchBlock[2]);
        EXPECT_EQ(mem->scratchFree[2], 0);
        void* plain = FontMemory_GetScratch(mem, 32, 2);
        EXPECT_NE(plain, held);
        EXPECT_EQ(mem->liveBlocks, 2);
        // Both releases name slot 2, so the pointer decides: this one is not the slot's block and
        // is freed outright, while held goes back into the slot.
        FontMemory_ReleaseScratch(mem, plain, 2);
        EXPECT_EQ(mem->liveBlocks, 1);
        EXPECT_EQ(mem->scratchFree[2], 0); // still handed out
        FontMemory_ReleaseScratch(mem, held, 2);
        EXPECT_EQ(mem->scratchFree[2], 1);
        EXPECT_EQ(mem->liveBlocks, 1); // the block stays for the next user
    });
    FontMemory_Destroy(mem);
    EXPECT_EQ(gRawBlocks, 0);
}

TEST_F(FontMemoryTest, SmallerScratchRequestReusesLargerReplaces)
{
    FontMemory* mem = Make(8);
    FontEngine_ArmedVoid(mem, nullptr, [&] {
        void* first = FontMemory_GetScratch(mem, 100, 0);
        FontMemory_ReleaseScratch(mem, first, 0);
        void* smaller = FontMemory_GetScratch(mem, 40, 0);
        EXPECT_EQ(smaller, first);
        // The recorded size remains that of the block, 100, and not of the request for 40, so a
        // later request up to 100 can still reuse it.
        EXPECT_EQ(mem->scratchSize[0], 100u);
        FontMemory_ReleaseScratch(mem, smaller, 0);
        void* larger = FontMemory_GetScratch(mem, 101, 0);
        EXPECT_EQ(mem->scratchSize[0], 101u);
        // The block of 100 bytes was given up when the one of 101 took its slot; otherwise two
        // would be live.
        EXPECT_EQ(mem->liveBlocks, 1);
        FontMemory_ReleaseScratch(mem, larger, 0);
        FontMemory_FreeAllScratch(mem);
        EXPECT_EQ(mem->liveBlocks, 0);
        EXPECT_EQ(mem->scratchBlock[0], nullptr);
        EXPECT_EQ(mem->scratchFree[0], 1);
    });
    FontMemory_Destroy(mem);
    EXPECT_EQ(gRawBlocks, 0);
}

TEST_F(FontMemoryTest, FailureMarksTheContextAndNestedEntriesLeaveTheLandingToTheOuter)
{
    FontMemory* mem = Make(4);
    int outer = -1;
    int inner = -1;
    bool resumed = false;
    FontEngine_ArmedVoid(mem, &outer, [&] {
        FontMemory_Alloc(mem, 8);
        // The inner call is not the landing point. Control passes straight to the outer one, so
        // the line after it does not run and outer receives the code.
        FontEngine_ArmedVoid(mem, &inner, [&] { FontMemory_Fail(mem, 10025); });
        resumed = true;
    });
    EXPECT_FALSE(resumed);
    EXPECT_EQ(outer, 10025);
    EXPECT_EQ(gRawBlocks, 0);
    FontMemory_Fail(nullptr, 10025); // returns
}

TEST_F(FontMemoryTest, CreateFailureIsReturnedDirectly)
{
    // The very first allocation fails, so there is no context to arm or destroy, and the code can
    // arrive only through the output.
    SetFontEngineMemoryHooks([](size_t) -> void* { return nullptr; }, &CountingFree, &CountingRealloc);
    int error = -1;
    EXPECT_EQ(FontMemory_Create(&error, 16), nullptr);
    EXPECT_EQ(error, 10008);
}

TEST_F(FontMemoryTest, DamagedBookkeepingFailsWithItsCode)
{
    struct Case
    {
        const char* what;
        int code;
    };
    for (Case c : {Case{"live count", 10013}, Case{"slot", 10015}, Case{"no empty slot", 10017}, Case{"magic", 10009}}) {
        SCOPED_TRACE(c.what);
        FontMemory* mem = Make(2);
        int error = -1;
        FontEngine_ArmedVoid(mem, &error, [&] {
            auto* p = static_cast<uint8_t*>(FontMemory_Alloc(mem, 8));
            const std::string what = c.what;
            if (what == "live count") {
                // One block is live while the count claims none, a contradiction the reallocation
                // reports.
                mem->liveBlocks = 0;
                FontMemory_Realloc(mem, p, 16);
            } else if (what == "slot") {
                // The table has two slots, so 99 lies outside it.
                const uint32_t wrong = 99;
                std::memcpy(p - 8, &wrong, 4);
                FontMemory_Free(mem, p);
            } else if (what == "no empty slot") {
                FontMemory_Alloc(mem, 8);
                // With a true count of 2 the third request would fail as a full table, 10012. A
                // count of 0 lets it go on to search, and the search finds no empty slot.
                mem->liveBlocks = 0; // both slots hold blocks
                FontMemory_Alloc(mem, 8);
            } else {
                p[-16] ^= 1;
                FontMemory_Free(mem, p);
            }
        });
        EXPECT_EQ(error, c.code);
        // The landing returns the raw blocks even when the live count or a header is damaged.
        EXPECT_EQ(gRawBlocks, 0);
    }
}

TEST_F(FontMemoryTest, FailedReallocationKeepsTheBlockForTheLanding)
{
    FontMemory* mem = Make(2);
    // A failed reallocation leaves the old block allocated. The table must go on holding it, or
    // the landing could not free it and the balance would stay above zero.
    SetFontEngineMemoryHooks(&CountingAlloc, &CountingFree, [](void*, size_t) -> void* { return nullptr; });
    int error = -1;
    FontEngine_ArmedVoid(mem, &error, [&] { FontMemory_Realloc(mem, FontMemory_Alloc(mem, 8), 64); });
    EXPECT_EQ(error, 10014);
    EXPECT_EQ(gRawBlocks, 0);
}
