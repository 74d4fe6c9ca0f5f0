/*
 * Covers memory requirements, the allocator that serves them and the replaceable memory hooks. A
 * requirement holds a size and alignment for each of four kinds, and the allocator turns it into a
 * matching record of blocks. The hooks are process-wide and counted by use, so tests that replace
 * one put it back before they end.
 */
#include "platform/src/core/Allocator.h"
#include "platform/src/core/MemoryHooks.h"
#include "platform/src/core/MemoryRequirement.h"

#include <gtest/gtest.h>

#include <vector>

using namespace tz::core;

TEST(MemoryRequirementTest, AlignRoundsSizeAndRaisesAlignment)
{
    struct Case
    {
        uint32_t alignment, size, wantSize, wantAlignment;
    };
    // Size is rounded up to the requested alignment, and the stored alignment only grows: 13
    // becomes 16 for 16 and 14 for 2, where the alignment stays 4. Requests of 0 and 1 change
    // nothing.
    for (const Case& c : {Case{16, 13, 16, 16}, Case{1, 13, 13, 4}, Case{0, 13, 13, 4}, Case{2, 13, 14, 4}}) {
        MemoryRequirement r;
        r.kinds[2] = {c.size, 4};
        r.Align(2, c.alignment);
        EXPECT_EQ(r.kinds[2].size, c.wantSize) << c.alignment;
        EXPECT_EQ(r.kinds[2].alignment, c.wantAlignment) << c.alignment;
    }
}

TEST(MemoryRequirementTest, AddAllAddsEveryKindAfterAligning)
{
    MemoryRequirement a, b;
    a.kinds[0] = {5, 1};
    b.kinds[0] = {8, 8};
    b.kinds[3] = {3, 2};
    // Kind 0 is first rounded from 5 to the other side's alignment of 8, then 8 is added, giving
    // 16. Kind 3 starts empty, so it becomes just 3.
    a.AddAll(b);
    EXPECT_EQ(a.kinds[0].size, 16u);
    EXPECT_EQ(a.kinds[0].alignment, 8u);
    EXPECT_EQ(a.kinds[3].size, 3u);
    EXPECT_EQ(a.kinds[1].size, 0u);
    EXPECT_EQ(a.kinds[1].alignment, 1u);
    EXPECT_STREQ(MemoryKindName(3), "disposable uninitialized");
}

namespace {
std::vector<void*> gFreed;
// Notes every pointer, null included, and passes it on so that the blocks are really released.
void RecordingFree(void* p)
{
    gFreed.push_back(p);
    SystemAlignedFree(p);
}
} // namespace

TEST(MemoryRequirementTest, DefaultAllocatorGivesOneBlockPerSizedKind)
{
    DefaultAllocator allocator;
    MemoryRequirement r;
    r.kinds[0] = {100, 64};
    MemoryBlocks b;
    allocator.Alloc(&b, r, 0);
    ASSERT_NE(b.blocks[0], nullptr);
    EXPECT_EQ(reinterpret_cast<uintptr_t>(b.blocks[0]) % 64, 0u);
    EXPECT_EQ(b.blocks[1], nullptr);
    EXPECT_EQ(b.blocks[2], nullptr);
    EXPECT_EQ(b.blocks[3], nullptr);
    allocator.Free(&b);
}

TEST(MemoryRequirementTest, FreeDisposableFreesKindsOneAndThreeOnly)
{
    DefaultAllocator allocator;
    MemoryRequirement r;
    for (auto& k : r.kinds)
        k = {32, 16};
    MemoryBlocks b;
    allocator.Alloc(&b, r, 0);
    void* kept0 = b.blocks[0];
    void* kept2 = b.blocks[2];
    void* gone1 = b.blocks[1];
    void* gone3 = b.blocks[3];
    AlignedFreeHook previous = GetAlignedFreeHook();
    SetAlignedFreeHook(RecordingFree);
    gFreed.clear();
    allocator.FreeDisposable(&b);
    // Restored before the checks, because a failing ASSERT leaves the test at once and would
    // otherwise leave the recording hook installed.
    SetAlignedFreeHook(previous);
    EXPECT_EQ(b.blocks[0], kept0);
    EXPECT_EQ(b.blocks[2], kept2);
    EXPECT_EQ(b.blocks[1], nullptr);
    EXPECT_EQ(b.blocks[3], nullptr);
    // Free is called once per kind of the new record, null or not.
    ASSERT_EQ(gFreed.size(), 4u);
    // The calls come in kind order, so the index is the kind. Kinds 0 and 2 are kept by the
    // caller's record and reach the hook as null.
    EXPECT_EQ(gFreed[1], gone1);
    EXPECT_EQ(gFreed[3], gone3);
    EXPECT_EQ(gFreed[0], nullptr);
    allocator.Free(&b);
}

namespace {
// Serves as a recognisable address for the comparison below, not as a source of memory.
void* FakeAlloc(size_t, size_t) { return nullptr; }
} // namespace

TEST(MemoryHooksTest, FirstAcquireInstallsLastReleaseClears)
{
    // The library's own units hold the aligned set already; add and drop uses around it.
    ASSERT_NE(GetAlignedAllocHook(), nullptr);
    AcquireAlignedMemoryHooks();
    SetAlignedAllocHook(FakeAlloc);
    AcquireAlignedMemoryHooks(); // counting only: the replaced function stays
    EXPECT_EQ(GetAlignedAllocHook(), &FakeAlloc);
    ReleaseAlignedMemoryHooks();
    ReleaseAlignedMemoryHooks();
    // The releases only undid the two uses added here. The count never reached zero, so the fake
    // function is still installed and must be replaced by hand.
    SetAlignedAllocHook(SystemAlignedAlloc);

    // The plain set: nobody else uses it.
    EXPECT_EQ(GetAllocHook(), nullptr);
    {
        MemoryHooksUse first;
        ASSERT_NE(GetAllocHook(), nullptr);
        // Clearing one hook makes a second installation visible: if the nested use installed the
        // set again, this would no longer be null.
        SetFreeHook(nullptr);
        {
            MemoryHooksUse second;
            EXPECT_EQ(GetFreeHook(), nullptr); // not reinstalled
        }
        EXPECT_NE(GetAllocHook(), nullptr);
    }
    EXPECT_EQ(GetAllocHook(), nullptr);
    EXPECT_EQ(GetReallocHook(), nullptr);
    EXPECT_EQ(GetFreeHook(), nullptr);
}

TEST(MemoryHooksTest, AlignedReallocKeepsContentsAndAlignment)
{
    auto* p = static_cast<unsigned char*>(SystemAlignedAlloc(40, 32));
    ASSERT_NE(p, nullptr);
    for (int i = 0; i < 40; ++i)
        p[i] = static_cast<unsigned char>(i);
    // From here on only q is valid; the old block belongs to the reallocation.
    auto* q = static_cast<unsigned char*>(SystemAlignedRealloc(p, 4000, 256));
    ASSERT_NE(q, nullptr);
    EXPECT_EQ(reinterpret_cast<uintptr_t>(q) % 256, 0u);
    for (int i = 0; i < 40; ++i)
        EXPECT_EQ(q[i], i);
    auto* r = static_cast<unsigned char*>(SystemAlignedRealloc(q, 8, 16));
    ASSERT_NE(r, nullptr);
    // After shrinking to 8 bytes, index 7 is the last byte that must survive.
    EXPECT_EQ(r[7], 7);
    SystemAlignedFree(r);
    EXPECT_EQ(SystemAlignedAlloc(16, 24), nullptr); // not a power of two
}
