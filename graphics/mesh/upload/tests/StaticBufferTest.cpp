/*
 * Exercises the static vertex builder against a Direct3D 9 layer that can log calls and make a
 * chosen one fail. The fixture tests take a buffer from StaticBufferDraw, request vertex or index
 * room, call Flush before inspecting or dispatching the result, and Release it last. Capacity and
 * use are read through StaticBufferDraw's static functions, so that state is shared rather than
 * held per buffer. The manager test runs outside the fixture because it checks who creates and
 * destroys the builder.
 */
#include "graphics/mesh/upload/StaticBuffer.h"

#include "compat/d3d9/D3D9Control.h"
#include "graphics/core/system/ShaderData.h"
#include "graphics/world/VertexFormats.h"
#include "platform/src/graphics/core/device/target/dx9/DeviceLifetime.h"
#include "platform/src/graphics/core/device/target/dx9/IndexBuffer.h"
#include "platform/src/graphics/core/device/target/dx9/VertexBuffer.h"

#include <gtest/gtest.h>

#include <cstring>
#include <tuple>

namespace {

class StaticBufferTest : public ::testing::Test
{
protected:
    // Order matters: the configuration is reset first so that nothing set by an earlier test
    // carries over, and the builder comes after the device. A failed ASSERT here skips the test
    // body, but TearDown still runs.
    void SetUp() override
    {
        compat::d3d9::ResetConfig();
        ASSERT_EQ(tz::graphics::Initialize(), 1);
        tz::graphics::DeviceSettings settings{};
        settings.InitForResolution(4);
        ASSERT_EQ(tz::graphics::CreateDevice(settings), 1);
        ASSERT_TRUE(StaticBufferDraw::CreateStaticBufferDraw());
    }
    // Undoes SetUp in reverse: the builder and the cached vertex declarations go before the
    // graphics system shuts down.
    void TearDown() override
    {
        StaticBufferDraw::DestroyStaticBufferDraw();
        ClearVertexDeclarationCache();
        tz::graphics::Shutdown();
    }
    // Uses EXPECT because ASSERT macros need a function returning void; a null buffer is therefore
    // reported and still returned.
    cStaticBuffer* Begin(int32_t kind, int32_t minimum = 0)
    {
        cStaticBuffer* b = StaticBufferDraw::Begin(0, kind, 0, minimum);
        EXPECT_NE(b, nullptr);
        return b;
    }
};

TEST_F(StaticBufferTest, PlainBatchesInOneBufferMergeAndIndexedOnesNever)
{
    cStaticBuffer* b = Begin(kStaticTriangles, 100);
    void* v = nullptr;
    uint32_t stride = 0;
    ASSERT_EQ(b->AllocVertices(6, &v, &stride), 6);
    EXPECT_EQ(stride, 16u); // "V3FC4B"
    std::memset(v, 0x11, 6 * stride);
    b->CloseBatch();
    ASSERT_EQ(b->AllocVertices(3, &v, &stride), 3);
    b->CloseBatch();
    uint16_t* indices = nullptr;
    ASSERT_TRUE(b->AllocIndexed(3, &v, &stride, 3, &indices));
    indices[0] = 0, indices[1] = 1, indices[2] = 2;
    b->CloseBatch();
    // The index buffer was sized to its first request: the next one starts new buffers.
    ASSERT_TRUE(b->AllocIndexed(3, &v, &stride, 3, &indices));
    // The last indexed batch has no CloseBatch of its own; Flush still has to deliver it as the
    // third batch.
    b->Flush();
    ASSERT_EQ(b->Batches().size(), 3u);
    const StaticBufferBatch& plain = b->Batches()[0];
    // The two plain requests, 6 + 3 vertices, became one batch although CloseBatch was called
    // between them.
    EXPECT_EQ(plain.vertexCount, 9);
    EXPECT_EQ(plain.indexBuffer, -1);
    // An indexed request with no index room flushes: it starts a vertex buffer of its own.
    EXPECT_EQ(b->Batches()[1].vertexBuffer, 1);
    EXPECT_EQ(b->Batches()[1].firstVertex, 0);
    EXPECT_EQ(b->Batches()[1].indexBuffer, 0);
    EXPECT_EQ(b->Batches()[1].indexCount, 3);
    EXPECT_EQ(b->Batches()[2].vertexBuffer, 2);
    EXPECT_EQ(b->Batches()[2].indexBuffer, 1);
    EXPECT_EQ(b->Batches()[2].firstIndex, 0);
    // One vertex buffer for the plain batch plus one for each indexed request; index buffers are
    // numbered separately, so there are two.
    EXPECT_EQ(b->VertexBuffers().size(), 3u);
    EXPECT_EQ(b->IndexBuffers().size(), 2u);
    b->Release();
}

TEST_F(StaticBufferTest, RequestsAreCutToTheKind)
{
    struct Case
    {
        int32_t kind, asked, granted;
    };
    // Grants round down to whole primitives: quads to a multiple of 4, triangles of 3, lines and
    // strips of 2, while points and fans pass unchanged. 10000 is already a multiple of 4, so 8184
    // shows a size limit and not rounding.
    const Case cases[] = {{kStaticQuads, 10000, 8184}, {kStaticQuads, 10, 8},   {kStaticTriangles, 10, 9},
                          {kStaticLines, 7, 6},        {kStaticTriangleStrip, 5, 4}, {kStaticPoints, 7, 7},
                          {kStaticTriangleFan, 7, 7}};
    for (const Case& c : cases) {
        cStaticBuffer* b = Begin(c.kind);
        void* v = nullptr;
        uint32_t stride = 0;
        EXPECT_EQ(b->AllocVertices(c.asked, &v, &stride), c.granted) << c.kind << " " << c.asked;
        b->Flush();
        b->Release();
    }
}

TEST_F(StaticBufferTest, AMinimumCapacityGrantsTheRestOnlyAboveFortyEight)
{
    // With 30 vertices left, the request for 50 moves to a second buffer and is granted whole.
    // With 60 left, the request for 100 is cut to those 60 and stays in the first buffer.
    for (const auto& [left, asked, granted, buffers] : {std::tuple{30, 50, 50, 2u}, std::tuple{60, 100, 60, 1u}}) {
        cStaticBuffer* b = Begin(kStaticPoints, 1000);
        void* v = nullptr;
        uint32_t stride = 0;
        // Points are not rounded, so this leaves exactly the wanted remainder: 970 used leaves 30,
        // 940 leaves 60.
        ASSERT_EQ(b->AllocVertices(1000 - left, &v, &stride), 1000 - left);
        EXPECT_EQ(StaticBufferDraw::VertexCapacity(), 1000);
        EXPECT_EQ(b->AllocVertices(asked, &v, &stride), granted) << left;
        b->Flush();
        EXPECT_EQ(b->VertexBuffers().size(), buffers) << left;
        b->Release();
    }
}

TEST_F(StaticBufferTest, OversizedOrShortIndexedRequestsAreRefused)
{
    cStaticBuffer* b = Begin(kStaticTriangles);
    void* v = nullptr;
    uint32_t stride = 0;
    uint16_t* indices = nullptr;
    // Each of these two calls keeps its other count small, so the refusal can be put down to one
    // limit.
    EXPECT_FALSE(b->AllocIndexed(32768, &v, &stride, 3, &indices));
    EXPECT_FALSE(b->AllocIndexed(3, &v, &stride, 65537, &indices));
    // A vertex lock that fails grants nothing: the indexed request fails and reserves nothing.
    compat::d3d9::FailNth("VB.Lock", 1);
    EXPECT_FALSE(b->AllocIndexed(3, &v, &stride, 3, &indices));
    EXPECT_EQ(StaticBufferDraw::VerticesUsed(), 0);
    // Four triangle vertices round down to three: fewer than asked, refused, nothing kept.
    EXPECT_FALSE(b->AllocIndexed(4, &v, &stride, 6, &indices));
    EXPECT_EQ(StaticBufferDraw::VerticesUsed(), 0);
    b->Flush();
    EXPECT_TRUE(b->Batches().empty());
    b->Release();
}

TEST_F(StaticBufferTest, DispatchWithoutAStateOpensNoScope)
{
    for (int32_t kind : {kStaticQuads, kStaticTriangles}) {
        cStaticBuffer* b = Begin(kind);
        void* v = nullptr;
        uint32_t stride = 0;
        // 12 divides by both 4 and 3, so either kind is granted in full: three quads or four
        // triangles.
        ASSERT_EQ(b->AllocVertices(12, &v, &stride), 12);
        std::memset(v, 0, 12 * stride);
        b->Flush();
        const int32_t depth = GetShaderDataScopeDepth();
        // Cleared after Flush so that the counts below cover Dispatch alone.
        compat::d3d9::ClearCallLog();
        b->Dispatch(0, nullptr);
        EXPECT_EQ(GetShaderDataScopeDepth(), depth);
        // Quads through the shared quad indices, triangles unindexed: one draw each.
        EXPECT_EQ(compat::d3d9::CountCalls("DrawIndexedPrimitive"), kind == kStaticQuads ? 1u : 0u);
        EXPECT_EQ(compat::d3d9::CountCalls("DrawPrimitive"), kind == kStaticQuads ? 0u : 1u);
        b->Release();
    }
}

} // namespace

#include "graphics/core/system/services/GraphicsManagers.h"

namespace {

TEST(StaticBufferDrawManagerTest, TheManagerKindStartsAndStopsTheBuilder)
{
    // Registering returns the previous creator, which is put back at the end. Starting from null
    // proves that the creator found below came from RegisterStaticBufferDrawManager.
    const GraphicsManagerCreator before = RegisterGraphicsManagerCreator(eGraphicsManager::kStaticBufferDraw, nullptr);
    RegisterStaticBufferDrawManager();
    GraphicsManagerCreator creator = FindGraphicsManagerCreator(eGraphicsManager::kStaticBufferDraw);
    ASSERT_NE(creator, nullptr);
    IGraphicsManager* manager = creator();
    ASSERT_NE(manager, nullptr);
    // Making the manager must not start the builder; Initialize does that, and Shutdown ends it
    // before the manager is released.
    EXPECT_FALSE(StaticBufferDraw::Exists());
    EXPECT_TRUE(manager->Initialize());
    EXPECT_TRUE(StaticBufferDraw::Exists());
    EXPECT_TRUE(manager->Shutdown());
    EXPECT_FALSE(StaticBufferDraw::Exists());
    manager->Release();
    RegisterGraphicsManagerCreator(eGraphicsManager::kStaticBufferDraw, before);
}

} // namespace
