/*
 * Checks the immediate drawer against a logged Direct3D device: the tests lock and draw through
 * cBufferDraw, then compare the recorded calls, the statistics and, where needed, the buffer
 * contents read back. They cover the slot layouts, the restart at the end of a buffer, clamping,
 * strip joining, indexed draws and the shared quad indices. Each test gets its own drawer from the
 * fixture, so its write positions start at zero.
 */
#include "graphics/core/renderer/draw/BufferDraw.h"

#include "graphics/core/renderer/draw/QuadIndexBuffer.h"
#include "platform/src/graphics/core/device/target/dx9/BufferPool.h"
#include "platform/src/graphics/core/device/target/dx9/IndexBuffer.h"
#include "platform/src/graphics/core/device/target/dx9/VertexBuffer.h"
#include "platform/src/graphics/core/device/target/dx9/VertexDeclaration.h"
#include "platform/tests/GraphicsDeviceFixture.h"

#include <vector>

using namespace Materials;

namespace {

constexpr uint64_t kDiscard = 0x2000, kNoOverwrite = 0x1000; // Direct3D's lock flags

// Owns the drawer under test. The buffer pools are set up before Create and torn down after
// Destroy, in reverse order, and each test body runs inside an open scene.
class BufferDrawTest : public GraphicsDeviceFixture
{
protected:
    void SetUp() override
    {
        GraphicsDeviceFixture::SetUp();
        ASSERT_TRUE(tz::graphics::InitDynamicVertexBuffers());
        ASSERT_TRUE(tz::graphics::InitDynamicIndexBuffers());
        ASSERT_TRUE(tz::graphics::InitIndexRangePool());
        ASSERT_TRUE(mDraw.Create());
        ASSERT_EQ(mDevice->BeginScene(), D3D_OK);
        // Clearing the log last lets the tests count calls and index locks from zero, whatever
        // set-up itself called.
        compat::d3d9::ClearCallLog();
    }
    void TearDown() override
    {
        mDevice->EndScene();
        mDraw.Destroy();
        tz::graphics::DestroyIndexRangePool();
        tz::graphics::DestroyDynamicIndexBuffers();
        tz::graphics::DestroyDynamicVertexBuffers();
        GraphicsDeviceFixture::TearDown();
    }
    // The logged vertex-buffer locks in call order; arguments 1 to 3 are the byte offset, the byte
    // size and the flags.
    std::vector<compat::d3d9::Call> Locks() { return compat::d3d9::CallsNamed("VB.Lock"); }

    cBufferDraw mDraw;
};

} // namespace

TEST_F(BufferDrawTest, TheFormatsHaveTheirStrides)
{
    // Listed in slot order, so changing a format's stride or moving a slot must be matched here.
    const uint32_t strides[kBufferDrawFormats] = {16, 20, 24, 28, 36, 20, 44, 40, 52, 112, 40, 44, 32, 36};
    for (uint32_t f = 0; f < kBufferDrawFormats; ++f)
    {
        ASSERT_NE(mDraw.Buffer(f), nullptr) << BufferDrawFormatName(f);
        EXPECT_EQ(mDraw.Buffer(f)->Declaration()->stride, strides[f]) << BufferDrawFormatName(f);
    }
}

TEST_F(BufferDrawTest, ThePaintLayoutIsPositionTwoCoordinatesAndColour)
{
    ASSERT_NE(mDraw.Buffer(kBufferDrawPaintFormat), nullptr);
    const tz::graphics::VertexDeclaration* d = mDraw.Buffer(kBufferDrawPaintFormat)->Declaration();
    ASSERT_EQ(d->count, 4u);
    // Each offset is the sum of the sizes before it: 12 bytes of position, 8 for two floats, 12
    // for three floats, then a 4-byte colour that ends the vertex at 36.
    const uint16_t offsets[4] = {0, 12, 20, 32};
    const uint8_t usages[4] = {D3DDECLUSAGE_POSITION, D3DDECLUSAGE_TEXCOORD, D3DDECLUSAGE_TEXCOORD,
                               D3DDECLUSAGE_COLOR};
    for (uint32_t i = 0; i < 4; ++i)
    {
        EXPECT_EQ(d->Elements()[i].offset, offsets[i]) << i;
        EXPECT_EQ(d->Elements()[i].usage, usages[i]) << i;
    }
    EXPECT_EQ(d->Elements()[2].usageIndex, 1u);
    EXPECT_EQ(d->Elements()[2].type, uint8_t(D3DDECLTYPE_FLOAT3));
}

// Two locks of 8000 need 16000 vertices, more than the 8184 a slot holds, so the second cannot
// follow the first.
TEST_F(BufferDrawTest, ALockPastTheEndRestartsWithADiscard)
{
    void* data = nullptr;
    uint32_t stride = 0;
    ASSERT_TRUE(mDraw.LockVertices(0, 8000, &data, &stride));
    EXPECT_EQ(stride, 16u);
    mDraw.DrawPlain(kDrawPoints, nullptr);
    ASSERT_TRUE(mDraw.LockVertices(0, 8000, &data, &stride));
    mDraw.Unlock();
    const auto locks = Locks();
    ASSERT_EQ(locks.size(), 2u);
    EXPECT_EQ(locks[0].args[1], 0u);
    // The first lock of an unused buffer discards as well.
    EXPECT_EQ(locks[0].args[3] & kDiscard, kDiscard);
    EXPECT_EQ(locks[1].args[1], 0u);           // restarted at vertex 0
    EXPECT_EQ(locks[1].args[2], 8000u * 16u);
    EXPECT_EQ(locks[1].args[3] & kDiscard, kDiscard);

    // A lock that fits follows on without overwriting.
    mDraw.DrawPlain(kDrawPoints, nullptr);
    // 8000 + 100 still fits in 8184, so this lock starts at byte 128000, right after the vertices
    // already written.
    ASSERT_TRUE(mDraw.LockVertices(0, 100, &data, &stride));
    mDraw.Unlock();
    EXPECT_EQ(Locks()[2].args[1], 8000u * 16u);
    EXPECT_EQ(Locks()[2].args[3] & (kDiscard | kNoOverwrite), kNoOverwrite);
}

TEST_F(BufferDrawTest, ATooLargeLockIsClamped)
{
    void* data = nullptr;
    uint32_t stride = 0;
    // LockVertices is all or nothing, while LockMore below reports the clamped number and leaves
    // the caller to write no more than that.
    EXPECT_FALSE(mDraw.LockVertices(1, 9000, &data, &stride)); // not all granted
    // LockMore takes no format, so the batch selects slot 1 for it.
    mDraw.BeginBatch(kDrawTriangles, 1);
    EXPECT_EQ(mDraw.LockMore(9000, &data, &stride, nullptr), kBufferDrawVertices);
    mDraw.EndBatch(nullptr);

    uint16_t* indices = nullptr;
    mDraw.BeginBatch(kDrawTriangles, 1);
    // Neither count is clamped here: one vertex or index request that is too large fails the whole
    // lock, even when the other would fit.
    EXPECT_FALSE(mDraw.LockWithIndices(9000, &data, &stride, 3, &indices, nullptr));
    EXPECT_FALSE(mDraw.LockWithIndices(3, &data, &stride, kBufferDrawIndices + 1, &indices, nullptr));
    mDraw.EndBatch(nullptr);
}

// Two strips of 4 vertices plus the 2 joining ones make 10, and a strip of 10 vertices is 8
// primitives.
TEST_F(BufferDrawTest, StripsInABatchJoinWithTwoDegenerateVertices)
{
    cDrawStatistics statistics;
    mDraw.BeginBatch(kDrawStrip, 0);
    for (uint32_t strip = 0; strip < 2; ++strip)
    {
        void* data = nullptr;
        uint32_t stride = 0;
        ASSERT_EQ(mDraw.LockMore(4, &data, &stride, &statistics), 4u);
        auto* vertices = static_cast<float*>(data);
        // Slot 0 has a 16-byte stride, or four floats, so v * 4 is the x of vertex v. The strips
        // get 0 to 3 and 10 to 13, which tells them apart in the read-back.
        for (uint32_t v = 0; v < 4; ++v)
            vertices[v * 4] = float(strip * 10 + v); // x
        mDraw.Unlock();
    }
    mDraw.EndBatch(&statistics);
    EXPECT_EQ(statistics.mVertices, 10u);
    EXPECT_EQ(statistics.mDrawCalls, 1u);
    const auto draws = compat::d3d9::CallsNamed("DrawPrimitive");
    ASSERT_EQ(draws.size(), 1u);
    EXPECT_EQ(draws[0].args, (std::vector<uint64_t>{D3DPT_TRIANGLESTRIP, 0, 8}));

    // The joined strip reads 0 1 2 3 3 10 10 11 12 13 in x.
    void* data = nullptr;
    IDirect3DVertexBuffer9* buffer = mDraw.Buffer(0)->D3DBuffer();
    // Locks the Direct3D buffer directly, so the drawer's own positions stay as they are.
    ASSERT_EQ(buffer->Lock(0, 10 * 16, &data, D3DLOCK_READONLY), D3D_OK);
    std::vector<float> xs;
    for (uint32_t v = 0; v < 10; ++v)
        xs.push_back(static_cast<float*>(data)[v * 4]);
    buffer->Unlock();
    // Repeating 3 and 10 gives four triangles without area between the strips. The second strip
    // then starts at position 6, an even one, so its triangles keep their winding.
    EXPECT_EQ(xs, (std::vector<float>{0, 1, 2, 3, 3, 10, 10, 11, 12, 13}));
}

// Neither a plain draw without a lock nor an empty batch may reach the device or count as a draw
// call.
TEST_F(BufferDrawTest, NothingPendingDrawsNothing)
{
    cDrawStatistics statistics;
    mDraw.DrawPlain(kDrawTriangles, &statistics);
    mDraw.BeginBatch(kDrawTriangles, 2);
    mDraw.EndBatch(&statistics);
    EXPECT_EQ(statistics.mDrawCalls, 0u);
    EXPECT_EQ(compat::d3d9::CountCalls("DrawPrimitive") + compat::d3d9::CountCalls("DrawIndexedPrimitive"), 0u);
}

TEST_F(BufferDrawTest, QuadsAndIndexedDrawsUseTheirIndexBuffers)
{
    cDrawStatistics statistics;
    void* data = nullptr;
    uint32_t stride = 0;
    // Eight vertices are two quads, hence 4 triangles and 12 indices in the first draw.
    ASSERT_TRUE(mDraw.LockVertices(2, 8, &data, &stride));
    mDraw.DrawPlain(kDrawQuads, &statistics);
    uint16_t* indices = nullptr;
    mDraw.BeginBatch(kDrawTriangles, 2);
    ASSERT_TRUE(mDraw.LockWithIndices(4, &data, &stride, 6, &indices, &statistics));
    const uint16_t quad[6] = {0, 1, 2, 0, 2, 3};
    std::copy(quad, quad + 6, indices);
    mDraw.EndBatch(&statistics);
    const auto draws = compat::d3d9::CallsNamed("DrawIndexedPrimitive");
    ASSERT_EQ(draws.size(), 2u);
    // (type, base vertex, min vertex, vertices, first index, primitives)
    EXPECT_EQ(draws[0].args, (std::vector<uint64_t>{D3DPT_TRIANGLELIST, 0, 0, 8, 0, 4}));
    // The base vertex is 8 because the first draw used eight vertices of the same slot. That is
    // why the indices written above can start at 0.
    EXPECT_EQ(draws[1].args, (std::vector<uint64_t>{D3DPT_TRIANGLELIST, 8, 0, 4, 0, 2}));
    EXPECT_EQ(statistics.mIndices, 12u + 6u);
}

TEST_F(BufferDrawTest, TheSharedQuadIndicesCoverEveryQuad)
{
    // Takes a use of its own, which the Release at the end gives back.
    tz::graphics::IndexBuffer* quads = SharedQuadIndexBuffer().Acquire();
    ASSERT_NE(quads, nullptr);
    void* data = nullptr;
    // Offset 0 with size 0 locks the whole buffer in Direct3D.
    ASSERT_EQ(quads->D3DBuffer()->Lock(0, 0, &data, D3DLOCK_READONLY), D3D_OK);
    const auto* indices = static_cast<const uint16_t*>(data);
    EXPECT_EQ(std::vector<uint16_t>(indices, indices + 12), (std::vector<uint16_t>{0, 1, 2, 0, 2, 3, 4, 5, 6, 4, 6, 7}));
    // The last quad is number 2045: its indices start at 2045 * 6 = 12270 and its vertices at 2045
    // * 4 = 8180. It ends at 8183, the last vertex of a full slot.
    EXPECT_EQ(std::vector<uint16_t>(indices + 12270, indices + 12276),
              (std::vector<uint16_t>{8180, 8181, 8182, 8180, 8182, 8183}));
    quads->D3DBuffer()->Unlock();
    SharedQuadIndexBuffer().Release();
}

// There is no Unlock between the two locks: the second one must end the first and keep its three
// vertices pending, so that both go out in one draw of six.
TEST_F(BufferDrawTest, ASecondLockFinishesTheFirst)
{
    cDrawStatistics statistics;
    mDraw.BeginBatch(kDrawTriangles, 0);
    void* data = nullptr;
    uint32_t stride = 0;
    ASSERT_EQ(mDraw.LockMore(3, &data, &stride, &statistics), 3u);
    ASSERT_EQ(mDraw.LockMore(3, &data, &stride, &statistics), 3u);
    mDraw.EndBatch(&statistics);
    EXPECT_EQ(compat::d3d9::CountCalls("VB.Unlock"), 2u);
    EXPECT_EQ(statistics.mVertices, 6u);
    EXPECT_EQ(statistics.mDrawCalls, 1u);
}
