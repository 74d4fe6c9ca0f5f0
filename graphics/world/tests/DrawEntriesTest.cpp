/*
 * Drives the draw entry points on the test device and checks what reaches it, through the call
 * log, the mirrored device state and the statistics. The fixture makes the buffers and two state
 * blocks that differ in their cull mode, then clears the log so that a test counts just its own
 * calls. Teardown expects that no faults were recorded. Shader data slots and the current pipeline
 * are global and hold plain pointers, so a test that points them at its own stack has to unset
 * them before it leaves.
 */
#include "GraphicsWorldFixture.h"

#include "compat/d3d9/D3D9Control.h"
#include "compat/d3d9/d3d9.h"
#include "graphics/core/materials/Material.h"
#include "graphics/world/DrawEntries.h"
#include "graphics/core/renderer/DrawStatistics.h"
#include "graphics/world/EngineShaderData.h"
#include "graphics/core/system/GraphicsObjects.h"
#include "graphics/core/textures/MaterialInfo.h"
#include "graphics/core/system/ShaderData.h"
#include "graphics/world/VertexFormats.h"
#include "platform/src/graphics/core/device/target/dx9/BufferPool.h"
#include "platform/src/graphics/core/device/target/dx9/IndexBuffer.h"
#include "platform/src/graphics/core/device/target/dx9/RenderStateDescription.h"
#include "platform/src/graphics/core/device/target/dx9/DriverLink.h"
#include "platform/src/graphics/core/device/target/dx9/ShaderPipeline.h"
#include "platform/src/graphics/core/device/target/dx9/VertexBuffer.h"
#include "platform/src/graphics/core/device/target/dx9/tzgdrvgraph.h"

#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

namespace {

using namespace tz::graphics;

constexpr uint32_t kCullCw = 2; // Direct3D cull modes
constexpr uint32_t kCullCcw = 3;

// Memory from std::aligned_alloc has to go back through free. The default deleter of unique_ptr
// cannot be used on void at all.
struct AlignedFree
{
    void operator()(void* p) const { std::free(p); }
};

class DrawEntriesTest : public GraphicsWorldFixture
{
protected:
    void SetUp() override
    {
        GraphicsWorldFixture::SetUp();
        mDeclaration = ParseVertexFormat("V3F");
        ASSERT_NE(mDeclaration, nullptr);
        mInstanceDeclaration = ParseVertexFormat("T4F");
        ASSERT_NE(mInstanceDeclaration, nullptr);
        mVertices = CreateVertexBuffer(mDeclaration, 300, 0);
        mInstances = CreateVertexBuffer(mInstanceDeclaration, 64, 0);
        const uint32_t format = 101;
        mTriangles = CreateIndexBuffer(&format, 0, 300, 0, D3DPT_TRIANGLELIST);
        mStrip = CreateIndexBuffer(&format, 0, 300, 0, D3DPT_TRIANGLESTRIP);
        ASSERT_TRUE(mVertices && mInstances && mTriangles && mStrip);
        mBlock = Block(kCullCw);
        mOverlayBlock = Block(kCullCcw);
        // The scene is opened before the log is cleared, so neither this call nor the buffer
        // creation shows up in a test's log.
        ASSERT_EQ(mDevice->BeginScene(), D3D_OK);
        compat::d3d9::ClearCallLog();
        compat::d3d9::ClearFaults();
    }
    void TearDown() override
    {
        EXPECT_EQ(compat::d3d9::Faults(), std::vector<std::string>{});
        mDevice->EndScene();
        // The last draw's bindings are still in place here, so they are taken off while the
        // buffers exist.
        UnbindStreams(0, kShadowStreams);
        SetIndices(nullptr);
        DestroyRenderStateBlock(mBlock);
        DestroyRenderStateBlock(mOverlayBlock);
        for (auto& d : mDescriptions)
            reinterpret_cast<RenderStateDescription*>(d.get())->Clear();
        DestroyIndexBuffer(mTriangles);
        DestroyIndexBuffer(mStrip);
        DestroyVertexBuffer(mVertices);
        DestroyVertexBuffer(mInstances);
        // The current declaration is dropped before the declarations are destroyed, so that
        // nothing remembered refers to a dead one.
        ForgetVertexDeclaration();
        DestroyVertexDeclaration(mDeclaration);
        DestroyVertexDeclaration(mInstanceDeclaration);
        GraphicsWorldFixture::TearDown();
    }

    // A block that sets the cull mode.
    RenderStateBlock* Block(uint32_t cull)
    {
        const uint32_t size = RenderStateDescription::GetSizeRequirements(2).kinds[0].size;
        // The size is rounded up because aligned_alloc wants a multiple of the alignment: 40 bytes
        // would become 48. The memory is kept in mDescriptions, since teardown still calls Clear
        // on the description after its block is destroyed.
        mDescriptions.emplace_back(std::aligned_alloc(16, (size + 15) & ~15u));
        RenderStateDescription* d = RenderStateDescription::Init(mDescriptions.back().get(), 0, 2);
        d->SetRenderState(D3DRS_CULLMODE, cull, false);
        return CreateRenderStateBlock(d);
    }

    // Reads the state that arrived at the device, so a cull mode that was merely requested does
    // not satisfy a test.
    uint32_t DeviceCull() const { return compat::d3d9::Mirror(mDevice).renderStates[D3DRS_CULLMODE]; }

    VertexDeclaration* mDeclaration = nullptr;
    VertexDeclaration* mInstanceDeclaration = nullptr;
    VertexBuffer* mVertices = nullptr;
    VertexBuffer* mInstances = nullptr;
    IndexBuffer* mTriangles = nullptr;
    IndexBuffer* mStrip = nullptr;
    RenderStateBlock* mBlock = nullptr;
    RenderStateBlock* mOverlayBlock = nullptr;
    std::vector<std::unique_ptr<void, AlignedFree>> mDescriptions;
};

// A list divides the vertex count and drops the remainder, so 7 vertices make 3 lines. A strip or
// fan subtracts the vertices its first primitive needs beyond one, so 300 make 298 triangles. Type
// 7 gives 0, and a count too short for one primitive gives 0 instead of wrapping below zero.
TEST(PrimitiveCountTest, FollowsThePrimitiveType)
{
    struct Case
    {
        uint32_t type, n, expected;
    } cases[] = {{1, 7, 7}, {2, 7, 3}, {3, 7, 6}, {4, 300, 100}, {5, 300, 298}, {6, 300, 298}, {7, 300, 0}, {5, 1, 0}, {3, 0, 0}};
    for (const Case& c : cases)
        EXPECT_EQ(PrimitiveCount(c.type, c.n), c.expected) << c.type << " " << c.n;
}

TEST_F(DrawEntriesTest, IndexBufferTypeGivesThePrimitiveCount)
{
    // The two draws differ in the index buffer alone, and no primitive type is passed. 300 indices
    // give 300 / 3 = 100 triangles as a list and 300 - 2 = 298 as a strip.
    OV::Draw1(mBlock, mVertices, mTriangles, nullptr, 0, 0, 300, nullptr);
    OV::Draw1(mBlock, mVertices, mStrip, nullptr, 0, 0, 300, nullptr);
    const auto draws = compat::d3d9::CallsNamed("DrawIndexedPrimitive");
    ASSERT_EQ(draws.size(), 2u);
    EXPECT_EQ(draws[0].args[0], uint64_t(D3DPT_TRIANGLELIST));
    EXPECT_EQ(draws[0].args[5], 100u);
    EXPECT_EQ(draws[1].args[0], uint64_t(D3DPT_TRIANGLESTRIP));
    EXPECT_EQ(draws[1].args[5], 298u);
    EXPECT_EQ(draws[1].args[3], 300u); // the vertex buffer's vertex count
}

TEST_F(DrawEntriesTest, OverlayStateOfTheCurrentPassFollowsTheBlock)
{
    OV::Draw1(mBlock, mVertices, mTriangles, nullptr, 0, 0, 3, nullptr);
    EXPECT_EQ(DeviceCull(), uint32_t(kCullCw)) << "without id 600 only the block";

    Materials::cMaterial overlay;
    // Pass 2 is the one pass given an entry, and it leads to mStates[1]. The record in slot 513
    // tells the draw which pass is current.
    overlay.mPasses[2] = {1, 1};
    overlay.mStates[1] = mOverlayBlock;
    ShaderPassRecord pass{0, {}, 2};
    SetShaderData(kShaderDataOverlayMaterial, &overlay);
    SetShaderData(513, &pass);
    OV::Draw1(mBlock, mVertices, mTriangles, nullptr, 0, 0, 3, nullptr);
    EXPECT_EQ(DeviceCull(), uint32_t(kCullCcw));

    pass.pass = 3; // a pass the overlay leaves alone
    OV::Draw1(mBlock, mVertices, mTriangles, nullptr, 0, 0, 3, nullptr);
    // The block's own cull mode is back, so the overlay's state from the draw before does not
    // linger.
    EXPECT_EQ(DeviceCull(), uint32_t(kCullCw));
    // Both slots point at locals of this test and are emptied before those go out of scope.
    SetShaderData(kShaderDataOverlayMaterial, nullptr);
    SetShaderData(513, nullptr);
}

TEST_F(DrawEntriesTest, InstancedDrawResetsTheFrequencies)
{
    OV::Draw3(mBlock, nullptr, mDeclaration, mVertices, mTriangles, 0, 30, mInstances, 0, 64, nullptr);
    const auto freqs = compat::d3d9::CallsNamed("SetStreamSourceFreq");
    ASSERT_GE(freqs.size(), 2u);
    // Stream 0 carries the indexed-data flag 0x40000000 plus the instance count, 64 or 0x40.
    // Stream 1 carries the instance-data flag 0x80000000 plus 1, so it steps one record per
    // instance.
    EXPECT_EQ(freqs[0].args, (std::vector<uint64_t>{0, 0x40000040u}));
    EXPECT_EQ(freqs[1].args, (std::vector<uint64_t>{1, 0x80000001u}));
    EXPECT_EQ(compat::d3d9::Mirror(mDevice).lastDrawInstances, 64u);
    EXPECT_EQ(compat::d3d9::Mirror(mDevice).streams[1].stride, 16u);
    // Stream frequencies stay on the device until they are changed. Both have to read 1 again
    // after the draw, or the next plain draw would still be treated as instanced.
    for (uint32_t s : {0u, 1u}) {
        uint32_t setting = 0;
        mDevice->GetStreamSourceFreq(s, &setting);
        EXPECT_EQ(setting, 1u) << s;
    }
    OV::Draw1(mBlock, mVertices, mTriangles, nullptr, 0, 0, 3, nullptr);
    EXPECT_EQ(compat::d3d9::Mirror(mDevice).lastDrawInstances, 1u);
    // The plain draw also takes the instance buffer off stream 1.
    EXPECT_EQ(compat::d3d9::Mirror(mDevice).streams[1].buffer, nullptr);
}

TEST_F(DrawEntriesTest, AnInstancedDeclarationsGeometryStreamKeepsItsOwnStride)
{
    // Positions (12 bytes) on stream 0, a four-float record (16 bytes) per instance on stream 1:
    // the declaration's own stride ends with the instance stream's element.
    VertexDeclaration* twoStreams = ParseVertexFormat("V3FSTRT4F");
    ASSERT_NE(twoStreams, nullptr);
    OV::Draw3(mBlock, nullptr, twoStreams, mVertices, mTriangles, 0, 30, mInstances, 0, 64, nullptr);
    EXPECT_EQ(compat::d3d9::CallsNamed("DrawIndexedPrimitive").size(), 1u);
    // Three floats make 12 bytes. With the instance record's 16 as stride, the second vertex would
    // be read 4 bytes too late.
    EXPECT_EQ(compat::d3d9::Mirror(mDevice).streams[0].stride, 12u);
    EXPECT_EQ(compat::d3d9::Mirror(mDevice).streams[1].stride, 16u);
    DestroyVertexDeclaration(twoStreams);
}

TEST_F(DrawEntriesTest, RepeatedDrawsOfOneBufferSetItsStateOnce)
{
    OV::Draw1(mBlock, mVertices, mTriangles, nullptr, 0, 0, 3, nullptr);
    // Just the start index changes, from 0 to 3, so the declaration, stream 0 and the index buffer
    // need no second call.
    OV::Draw1(mBlock, mVertices, mTriangles, nullptr, 0, 3, 3, nullptr);
    EXPECT_EQ(compat::d3d9::CallsNamed("SetVertexDeclaration").size(), 1u);
    size_t stream0 = 0;
    // Calls for other streams may be in the log too, so only those whose first argument is stream
    // 0 are counted.
    for (const auto& c : compat::d3d9::CallsNamed("SetStreamSource"))
        stream0 += c.args[0] == 0;
    EXPECT_EQ(stream0, 1u);
    EXPECT_EQ(compat::d3d9::CallsNamed("SetIndices").size(), 1u);
    EXPECT_EQ(compat::d3d9::CallsNamed("DrawIndexedPrimitive").back().args[4], 3u); // start index
}

TEST_F(DrawEntriesTest, MaterialInfoIsUndoneAfterTheDraw)
{
    cMaterialInfo info;
    const float select[4] = {1, 2, 3, 4};
    info.AddData(new cMIDataBlock(kShaderDataMaterialSelect, 16, select));
    const int earlier = 5;
    // The slot points at this stack while the test runs: it gets its old value back however
    // the test leaves.
    struct SlotReset
    {
        // Read when reset is declared, so the declaration has to stay above the call that points
        // the slot at the local.
        const void* previous = GetShaderData(kShaderDataMaterialSelect);
        ~SlotReset() { SetShaderData(kShaderDataMaterialSelect, previous); }
    } reset;
    SetShaderData(kShaderDataMaterialSelect, &earlier);
    // Taken after the slot is set and before the draws. A draw that opened a scope for the
    // material info without closing it would leave the depth higher.
    const int32_t depth = GetShaderDataScopeDepth();
    OV::Draw3(mBlock, &info, mDeclaration, mVertices, mTriangles, 0, 3, nullptr, 0, 0, nullptr);
    // The pointer itself is compared: the slot must lead to the same object again, and an equal
    // value elsewhere would not do.
    EXPECT_EQ(GetShaderData(kShaderDataMaterialSelect), &earlier);
    OV::Draw5(mBlock, &info, mVertices, mTriangles, 0, 3, nullptr);
    EXPECT_EQ(GetShaderData(kShaderDataMaterialSelect), &earlier);
    EXPECT_EQ(GetShaderDataScopeDepth(), depth);
}

TEST_F(DrawEntriesTest, StatisticsAddUpOverAFrame)
{
    cDrawStatistics stats;
    // A vertex count of 0 makes the call do nothing, even though 3 indices are given, and the
    // statistics stay untouched.
    DrawBuffers(D3DPT_TRIANGLELIST, mDeclaration, mVertices, 0, 0, mTriangles, 0, 3, &stats);
    EXPECT_TRUE(compat::d3d9::CallsNamed("DrawIndexedPrimitive").empty());
    EXPECT_EQ(stats.mDrawCalls, 0u);

    OV::Draw1(mBlock, mVertices, mTriangles, nullptr, 0, 0, 300, &stats);
    OV::Draw4(0, mBlock, mDeclaration, mVertices, mTriangles, 0, 30, mInstances, 0, 64, nullptr, 0, &stats);
    DrawBuffers(D3DPT_TRIANGLELIST, mDeclaration, mVertices, 6, 12, nullptr, 0, 0, &stats);
    DrawBuffersInstanced(D3DPT_TRIANGLELIST, mDeclaration, mVertices, 0, 3, mTriangles, 0, 3, mInstances, 0, 4, &stats);
    // Instanced draws count once per instance: 30 * 64 = 1920 for the second draw and 3 * 4 = 12
    // for the last. The draw without an index buffer adds 12 vertices and no indices. The empty
    // draw above is not among the 4 calls.
    EXPECT_EQ(stats.mVertices, 300u + 30 * 64 + 12 + 3 * 4);
    EXPECT_EQ(stats.mIndices, 300u + 30 * 64 + 0 + 3 * 4);
    EXPECT_EQ(stats.mDrawCalls, 4u);
    const auto plain = compat::d3d9::CallsNamed("DrawPrimitive");
    ASSERT_EQ(plain.size(), 1u);
    // The unindexed draw starts at vertex 6, and its 12 vertices make 4 triangles.
    EXPECT_EQ(plain[0].args[1], 6u);
    EXPECT_EQ(plain[0].args[2], 4u);
}

TEST_F(DrawEntriesTest, DynamicVerticesDrawFromTheRing)
{
    EXPECT_EQ(GetDynamicVertexCapacity(12), GetBufferPoolSettings().ringSize / 12);
    DynamicVertices record{};
    void* data = BeginDynamicVertices(12, 6, &record);
    ASSERT_NE(data, nullptr);
    std::memset(data, 0, 72);
    // Neither the begin nor the end call takes a declaration, so the matching one has to be
    // current by the time EndDynamicVertices draws.
    SetVertexDeclaration(mDeclaration);
    cDrawStatistics stats;
    EndDynamicVertices(&record, &stats);
    const auto plain = compat::d3d9::CallsNamed("DrawPrimitive");
    ASSERT_EQ(plain.size(), 1u);
    // The position in the ring depends on what was written before, so the start is compared with
    // the record and not with 0.
    EXPECT_EQ(plain[0].args[1], record.firstVertex);
    EXPECT_EQ(plain[0].args[2], 2u);
    EXPECT_EQ(stats.mVertices, 6u);
    EXPECT_EQ(stats.mDrawCalls, 1u);
}

// The draws made at the prepare of the current shader program, one entry per prepare.
std::vector<size_t> gDrawsAtPrepare;
// What RecordingPrepare returns: 1 lets the draw go ahead, 0 refuses it.
int gPrepareAnswer = 1;

// Notes how many plain draws are in the log when it is called. An entry of 0 means the prepare
// came before the draw, and the length of the list is the number of prepares. It is called through
// a plain function pointer, so its results go through globals.
int RecordingPrepare(Geometry*)
{
    gDrawsAtPrepare.push_back(compat::d3d9::CallsNamed("DrawPrimitive").size());
    return gPrepareAnswer;
}

TEST_F(DrawEntriesTest, DynamicVerticesDrawWithTheCurrentShaderProgramBound)
{
    Pipeline pipeline{};
    pipeline.prepare = RecordingPrepare;
    tz::graphics::link::SetCurrentPipeline(&pipeline);
    // The pipeline lives on this stack: it is unset however the test leaves.
    struct PipelineReset
    {
        ~PipelineReset() { tz::graphics::link::SetCurrentPipeline(nullptr); }
    } reset;
    SetVertexDeclaration(mDeclaration);
    struct Case
    {
        int answer;
        size_t draws;
    };
    for (const Case c : {Case{1, 1}, Case{0, 0}})
    {
        // RecordingPrepare counts from the log, so a draw left over from the first case would turn
        // the second case's 0 into 1.
        compat::d3d9::ClearCallLog();
        gDrawsAtPrepare.clear();
        gPrepareAnswer = c.answer;
        DynamicVertices record{};
        void* data = BeginDynamicVertices(12, 3, &record);
        ASSERT_NE(data, nullptr);
        std::memset(data, 0, 36);
        cDrawStatistics stats;
        EndDynamicVertices(&record, &stats);
        // The program is prepared once, before the draw; one it refuses draws nothing.
        EXPECT_EQ(gDrawsAtPrepare, std::vector<size_t>{0u}) << c.answer;
        EXPECT_EQ(compat::d3d9::CallsNamed("DrawPrimitive").size(), c.draws) << c.answer;
        EXPECT_EQ(stats.mDrawCalls, uint32_t(c.draws)) << c.answer;
        // The record gives up its buffer in both cases, also when the program refuses and nothing
        // is drawn.
        EXPECT_EQ(record.buffer, nullptr);
    }
}

} // namespace
