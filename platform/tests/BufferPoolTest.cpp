/*
 * Drives the vertex and index range pools, the reusable dynamic buffers, the per-frame vertex ring
 * and the fixed-size record pool. Most tests run on the fixture's device, whose call log shows
 * which Direct3D calls were made and with what arguments. Ranges are asked for in bytes and come
 * back as a buffer plus the index of the first element, while freeing takes a byte offset. The
 * pool settings are global, so a test that changes them must put them back.
 */
#include "GraphicsFixture.h"

#include "platform/src/graphics/core/device/target/dx9/RecordPool.h"
#include "platform/src/graphics/core/device/target/dx9/VertexBuffer.h"

#include <cstring>
#include <vector>

using namespace tz::graphics;
using compat::d3d9::CallsNamed;

namespace {

using BufferPoolTest = GraphicsFixture;

TEST_F(BufferPoolTest, SharedRangesComeFromOneChunkAndMergeBack)
{
    IDirect3DVertexBuffer9 *a = nullptr, *b = nullptr;
    uint32_t firstA = 99, firstB = 99;
    ASSERT_EQ(AllocateVertexRange(32, D3DUSAGE_WRITEONLY, 96, true, &a, &firstA), D3D_OK);
    ASSERT_EQ(AllocateVertexRange(32, D3DUSAGE_WRITEONLY, 64, true, &b, &firstB), D3D_OK);
    EXPECT_EQ(a, b);
    EXPECT_EQ(firstA, 0u);
    // The first range fills bytes 0 to 95, so the second starts at byte 96, which is vertex 96 /
    // 32 = 3.
    EXPECT_EQ(firstB, 3u);
    D3DVERTEXBUFFER_DESC desc;
    a->GetDesc(&desc);
    EXPECT_EQ(desc.Size, 131072u);
    EXPECT_EQ(desc.Pool, uint32_t(D3DPOOL_MANAGED));
    FreeVertexRange(32, D3DUSAGE_WRITEONLY, 96, a, 0);
    // Bytes 96 to 159 are still taken, so the freed 0 to 95 cannot join the tail that starts at
    // 160, and two free ranges remain.
    EXPECT_EQ(CountFreeVertexRanges(32, D3DUSAGE_WRITEONLY), 2u);
    // The offset is in bytes: vertex 3 times the stride of 32. Freeing this middle piece joins
    // both neighbours into one range.
    FreeVertexRange(32, D3DUSAGE_WRITEONLY, 64, b, 96);
    uint32_t offset = 1, size = 0;
    EXPECT_EQ(CountFreeVertexRanges(32, D3DUSAGE_WRITEONLY, &offset, &size), 1u);
    EXPECT_EQ(offset, 0u);
    EXPECT_EQ(size, 131072u);
    // The whole chunk is reused: no second buffer.
    IDirect3DVertexBuffer9* c = nullptr;
    ASSERT_EQ(AllocateVertexRange(32, D3DUSAGE_WRITEONLY, 32, true, &c, &firstA), D3D_OK);
    EXPECT_EQ(c, a);
    EXPECT_EQ(Calls("CreateVertexBuffer"), 4u + 1) << "the four ring buffers and one chunk";
}

TEST_F(BufferPoolTest, RangesStayOnWholeVertices)
{
    IDirect3DVertexBuffer9* vb = nullptr;
    uint32_t first = 0;
    ASSERT_EQ(AllocateVertexRange(32, 0, 100, true, &vb, &first), D3D_OK); // three vertices and a bit
    ASSERT_EQ(AllocateVertexRange(32, 0, 32, true, &vb, &first), D3D_OK);
    // 100 / 32 is 3.125, so four vertices (128 bytes) are used up. Starting at byte 100 could not
    // be expressed as a whole vertex index.
    EXPECT_EQ(first, 4u) << "the next range starts after the partly used vertex";
}

TEST_F(BufferPoolTest, UnsharedRangesOwnTheirBufferAndFreeIt)
{
    IDirect3DVertexBuffer9 *a = nullptr, *b = nullptr;
    uint32_t first = 9;
    ASSERT_EQ(AllocateVertexRange(12, 0, 120, false, &a, &first), D3D_OK);
    ASSERT_EQ(AllocateVertexRange(12, 0, 120, false, &b, &first), D3D_OK);
    EXPECT_NE(a, b);
    EXPECT_EQ(first, 0u);
    // Counted after both allocations, so a drop of one can only come from the free below.
    const size_t live = compat::d3d9::LiveObjectCount(Device());
    GetBufferPoolSettings().vertexChunkSize = 0;
    FreeVertexRange(12, 0, 120, a, 0);
    EXPECT_EQ(compat::d3d9::LiveObjectCount(Device()), live - 1);
    // Restores the defaults for later tests. The check above is an EXPECT, which does not leave
    // the test, so this still runs when it fails.
    GetBufferPoolSettings() = BufferPoolSettings{};
}

TEST_F(BufferPoolTest, ARangeWhoseBufferCannotBeMadeFails)
{
    // Only the first creation fails. The same request then succeeds, so a failed chunk leaves the
    // pool usable.
    compat::d3d9::FailNth("CreateIndexBuffer", 1, D3DERR_OUTOFVIDEOMEMORY);
    IDirect3DIndexBuffer9* ib = nullptr;
    uint32_t first = 0;
    EXPECT_EQ(AllocateIndexRange(2, 0, 600, true, &ib, &first), D3DERR_OUTOFVIDEOMEMORY);
    ASSERT_EQ(AllocateIndexRange(2, 0, 600, true, &ib, &first), D3D_OK);
    EXPECT_EQ(CallsNamed("CreateIndexBuffer").back().args[2], uint64_t(D3DFMT_INDEX16));
    // A stride of 2 gives 16-bit indices. Direct3D 9 has only 16-bit and 32-bit index formats, so
    // a stride of 3 is refused.
    EXPECT_EQ(AllocateIndexRange(3, 0, 600, true, &ib, &first), D3DERR_INVALIDCALL);
}

TEST_F(BufferPoolTest, DynamicBuffersAreReusedBySize)
{
    IDirect3DVertexBuffer9 *small = nullptr, *large = nullptr, *again = nullptr;
    ASSERT_EQ(ObtainDynamicVertexBuffer(500, &small, nullptr), D3D_OK);
    ASSERT_EQ(ObtainDynamicVertexBuffer(2000, &large, nullptr), D3D_OK);
    ReturnDynamicVertexBuffer(small);
    ReturnDynamicVertexBuffer(large);
    // The 2,000-byte buffer is free too and would be big enough, but the exact size match is
    // chosen.
    ASSERT_EQ(ObtainDynamicVertexBuffer(500, &again, nullptr), D3D_OK);
    EXPECT_EQ(again, small) << "the same size is handed out again";
    ReturnDynamicVertexBuffer(again);
    const size_t created = Calls("CreateVertexBuffer");
    // Free nodes of 500 then 2,000 (newest first in the list): the 2,000 one is remade.
    IDirect3DVertexBuffer9* remade = nullptr;
    ASSERT_EQ(ObtainDynamicVertexBuffer(1000, &remade, nullptr), D3D_OK);
    EXPECT_EQ(Calls("CreateVertexBuffer"), created + 1);
    EXPECT_EQ(CallsNamed("CreateVertexBuffer").back().args[0], 1000u);
    D3DVERTEXBUFFER_DESC desc;
    remade->GetDesc(&desc);
    EXPECT_EQ(desc.Usage, uint32_t(D3DUSAGE_DYNAMIC | D3DUSAGE_WRITEONLY));
    IDirect3DVertexBuffer9* stillSmall = nullptr;
    // The 1,000-byte request used up the 2,000 node, so the 500-byte buffer is still there to be
    // found.
    ASSERT_EQ(ObtainDynamicVertexBuffer(500, &stillSmall, nullptr), D3D_OK);
    EXPECT_EQ(stillSmall, small);
}

TEST_F(BufferPoolTest, TheRingHandsOutVerticesForOneFrame)
{
    IDirect3DVertexBuffer9* vb = nullptr;
    void* data = nullptr;
    uint32_t first = 99;
    compat::d3d9::ClearCallLog();
    ASSERT_EQ(LockDynamicVertices(24, 10, &vb, &data, &first), D3D_OK);
    EXPECT_EQ(first, 0u);
    // The first lock of a slot discards the old contents. Later locks in the same slot use
    // NOOVERWRITE, which promises to leave alone the vertices already handed out.
    EXPECT_EQ(CallsNamed("VB.Lock").back().args[3], uint64_t(D3DLOCK_DISCARD));
    UnlockDynamicVertices(vb);
    ASSERT_EQ(LockDynamicVertices(32, 2, &vb, &data, &first), D3D_OK);
    // The offset must be a multiple of the new stride for a whole first index: 10 * 24 = 240 goes
    // up to 256, and 256 / 32 = 8.
    EXPECT_EQ(first, 8u) << "240 bytes used, rounded up to 256";
    EXPECT_EQ(CallsNamed("VB.Lock").back().args[1], 256u);
    EXPECT_EQ(CallsNamed("VB.Lock").back().args[3], uint64_t(D3DLOCK_NOOVERWRITE));
    UnlockDynamicVertices(vb);
    // Larger than a ring buffer: the next slot grows to exactly that size.
    ASSERT_EQ(LockDynamicVertices(16, 10000, &vb, &data, &first), D3D_OK);
    EXPECT_EQ(GetCurrentRingSlot(), 1u);
    EXPECT_EQ(GetRingSlot(1).capacity, 160000u);
    EXPECT_EQ(CallsNamed("VB.Lock").back().args[3], uint64_t(D3DLOCK_DISCARD));
    UnlockDynamicVertices(vb);
    AdvanceDynamicVertexRing();
    EXPECT_EQ(GetCurrentRingSlot(), 2u);
    // Slot 0 had taken 256 + 64 = 320 bytes. Its count is back at zero, so it can be filled from
    // the start again.
    EXPECT_EQ(GetRingSlot(0).used, 0u);
}

TEST(RecordPool, GrowsToTheLimitThenFails)
{
    RecordPool pool;
    ASSERT_EQ(pool.Init(8, 4), 1);
    EXPECT_EQ(pool.Alloc(), pool.base) << "record 0 first";
    std::vector<void*> records(RecordPool::kMaxRecords);
    // Record 0 was already taken by the check above, so the loop starts at 1 and the vector ends
    // up holding every record.
    records[0] = pool.base;
    for (uint32_t i = 1; i < RecordPool::kMaxRecords; ++i) {
        records[i] = pool.Alloc();
        ASSERT_NE(records[i], nullptr) << i;
    }
    EXPECT_EQ(pool.committed, RecordPool::kMaxRecords);
    EXPECT_EQ(records[4], pool.base + 4 * 8) << "the lowest new record after growth";
    EXPECT_EQ(pool.Alloc(), nullptr);
    pool.Free(records[77]);
    // With all other records in use, the one just freed is the only possible answer.
    EXPECT_EQ(pool.Alloc(), records[77]);
    pool.Destroy();
    EXPECT_EQ(pool.base, nullptr);
}

TEST_F(BufferPoolTest, ASecondInitialisationFails)
{
    // Zero means failure for these functions, unlike the range calls above, where D3D_OK is also
    // zero but means success.
    EXPECT_EQ(InitVertexRangePool(), 0);
    EXPECT_EQ(InitIndexRangePool(), 0);
    EXPECT_EQ(InitDynamicVertexBuffers(), 0);
    EXPECT_EQ(InitDynamicIndexBuffers(), 0);
}

} // namespace
