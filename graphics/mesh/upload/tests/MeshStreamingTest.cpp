#include "StreamTestSupport.h"

#include "app/kernel/render/MeshData.h"
#include "graphics/mesh/upload/MeshStreaming.h"
#include "graphics/mesh/upload/MeshUpload.h"
#include "graphics/core/renderer/DrawStatistics.h"
#include "graphics/world/tests/GraphicsWorldFixture.h"
#include "platform/src/graphics/core/device/target/dx9/BufferPool.h"

namespace {

using namespace stream_test;

constexpr uint32_t kCullNone = 1;
constexpr uint32_t kCullCw = 2;
constexpr uint32_t kCullCcw = 3;

// A ring of 96 bytes: 8 vertices of positions only, so a list batch holds 6 and a strip
// batch 8.
class MeshStreamingTest : public GraphicsWorldFixture
{
protected:
    void SetUp() override
    {
        mSavedRing = tz::graphics::GetBufferPoolSettings().ringSize;
        tz::graphics::GetBufferPoolSettings().ringSize = 96;
        GraphicsWorldFixture::SetUp();
        ASSERT_EQ(mDevice->BeginScene(), D3D_OK);
        mDefault = mManager.Material(OV::kDefaultMaterialId, mBlocks.Make(kCullNone));
    }
    void TearDown() override
    {
        mDevice->EndScene();
        GraphicsWorldFixture::TearDown();
        tz::graphics::GetBufferPoolSettings().ringSize = mSavedRing;
    }

    // Positions (v, 0, 0) for vertex v; one part over the indices (none: in order).
    static cMeshData* Mesh(int32_t vertices, const std::vector<uint32_t>& indices,
                           const std::vector<MeshPrimitiveGroup>& groups)
    {
        cMeshData* mesh = cMeshData::Create();
        RefCountedArray p;
        EXPECT_TRUE(p.Allocate(vertices, 12));
        for (int32_t v = 0; v < vertices; ++v) {
            const float xyz[3] = {float(v), 0, 0};
            std::memcpy(p.At(size_t(v)), xyz, 12);
        }
        const int32_t s = mesh->AddOrReplaceStream(kUsagePosition, 0, kTypeVector3, kDomainPosition, p);
        MeshPart part;
        part.mVertexCount = vertices;
        part.mStreamRefs.push_back({uint16_t(s), MeshStreamRef::kNoSlot});
        if (!indices.empty()) {
            EXPECT_TRUE(part.mIndices.Allocate(int64_t(indices.size()), 4));
            std::memcpy(part.mIndices.mData, indices.data(), 4 * indices.size());
        }
        mesh->mParts.push_back(part);
        mesh->mPrimitiveGroups = groups;
        return mesh;
    }
    static std::vector<uint32_t> Count(uint32_t n)
    {
        std::vector<uint32_t> out(n);
        for (uint32_t i = 0; i < n; ++i)
            out[i] = i;
        return out;
    }
    static void AddMaterialIds(cMeshData* mesh, const std::vector<uint32_t>& ids)
    {
        RefCountedArray a;
        ASSERT_TRUE(a.Allocate(int64_t(ids.size()), 4));
        std::memcpy(a.mData, ids.data(), 4 * ids.size());
        mesh->AddOrReplaceStream(kUsageMaterialId, 0, kTypeInt32, kDomainSubset, a);
    }
    // The x of each drawn vertex, batch by batch (positions only).
    static std::vector<std::vector<float>> Xs()
    {
        std::vector<std::vector<float>> out;
        for (const Batch& b : DrawnBatches(12)) {
            out.emplace_back();
            for (size_t i = 0; i < b.floats.size(); i += 3)
                out.back().push_back(b.floats[i]);
        }
        return out;
    }

    uint32_t mSavedRing = 0;
    Blocks mBlocks;
    Manager mManager;
    Materials::cMaterial* mDefault = nullptr;
};

TEST_F(MeshStreamingTest, GroupsDrawInWholeTriangleBatches)
{
    using X = std::vector<std::vector<float>>;
    struct Case
    {
        const char* name;
        int32_t type;
        uint32_t indices;
        X expect;
    };
    const Case cases[] = {
        // m = 6: a list of m + 3 draws 6 then 3.
        {"list m+3", kMeshTriangleList, 9, {{0, 1, 2, 3, 4, 5}, {6, 7, 8}}},
        // 3k + 2 indices: the last two are dropped and the loop ends.
        {"list 3k+2", kMeshTriangleList, 8, {{0, 1, 2, 3, 4, 5}}},
        // A strip repeats the last two vertices of a batch, so triangles (6, 7, 8) and on
        // are drawn, starting on an even triangle.
        {"strip 12", kMeshTriangleStrip, 12, {{0, 1, 2, 3, 4, 5, 6, 7}, {6, 7, 8, 9, 10, 11}}},
        {"strip 9", kMeshTriangleStrip, 9, {{0, 1, 2, 3, 4, 5, 6, 7}, {6, 7, 8}}},
        {"strip 2", kMeshTriangleStrip, 2, {}},
    };
    for (const Case& c : cases) {
        compat::d3d9::ClearCallLog();
        cMeshData* mesh = Mesh(int32_t(c.indices), Count(c.indices), {{c.type, 0, 0, int32_t(c.indices), 0}});
        cDrawStatistics stats;
        OV::StreamMeshToTz(mesh, &stats, nullptr, nullptr);
        EXPECT_EQ(Xs(), c.expect) << c.name;
        uint32_t vertices = 0;
        for (const auto& b : c.expect)
            vertices += uint32_t(b.size());
        EXPECT_EQ(stats.mVertices, vertices) << c.name;
        EXPECT_EQ(stats.mDrawCalls, c.expect.size()) << c.name;
        for (const Batch& b : DrawnBatches(12))
            EXPECT_EQ(b.type, c.type == kMeshTriangleStrip ? uint32_t(D3DPT_TRIANGLESTRIP) : uint32_t(D3DPT_TRIANGLELIST));
        mesh->Release();
    }
}

TEST_F(MeshStreamingTest, AFailedReservationSkipsOnlyItsBatch)
{
    cMeshData* mesh = Mesh(9, Count(9), {{kMeshTriangleList, 0, 0, 9, 0}});
    compat::d3d9::FailNth("VB.Lock", 1);
    cDrawStatistics stats;
    OV::StreamMeshToTz(mesh, &stats, nullptr, nullptr);
    EXPECT_EQ(Xs(), (std::vector<std::vector<float>>{{6, 7, 8}}));
    EXPECT_EQ(stats.mDrawCalls, 1u);
    mesh->Release();
}

TEST_F(MeshStreamingTest, VerticesFollowTheIndicesAndIndexArraysPacked)
{
    // Indices (2, 0, 1); texture coordinates numbered through an index array (5 - v).
    cMeshData* mesh = Mesh(3, {2, 0, 1}, {{kMeshTriangleList, 0, 0, 3, 0}});
    RefCountedArray uv;
    ASSERT_TRUE(uv.Allocate(6, 8));
    for (int i = 0; i < 6; ++i) {
        const float st[2] = {10.0f * float(i), -1};
        std::memcpy(uv.At(size_t(i)), st, 8);
    }
    const int32_t s = mesh->AddOrReplaceStream(kUsageTexCoord, 0, kTypeVector2, kDomainSurface, uv);
    RefCountedArray remap;
    ASSERT_TRUE(remap.Allocate(3, 2));
    const uint16_t r[3] = {5, 4, 3};
    std::memcpy(remap.mData, r, 6);
    ASSERT_TRUE(mesh->AddStreamToPart(0, s, remap));
    OV::StreamMeshToTz(mesh, nullptr, nullptr, nullptr);
    const auto batches = DrawnBatches(20);
    ASSERT_EQ(batches.size(), 1u);
    // Vertex v = (v, 0, 0, 10 * (5 - v), -1).
    EXPECT_EQ(batches[0].floats, (std::vector<float>{2, 0, 0, 30, -1, 0, 0, 0, 50, -1, 1, 0, 0, 40, -1}));

    // A part without an index list streams its vertices in order.
    compat::d3d9::ClearCallLog();
    cMeshData* plain = Mesh(6, {}, {{kMeshTriangleList, 0, 0, 6, 0}});
    OV::StreamMeshToTz(plain, nullptr, nullptr, nullptr);
    EXPECT_EQ(Xs(), (std::vector<std::vector<float>>{{0, 1, 2, 3, 4, 5}}));
    plain->Release();
    mesh->Release();
}

TEST_F(MeshStreamingTest, GroupsDrawWithTheirMaterialsState)
{
    mManager.Material(100, mBlocks.Make(kCullCw));
    mManager.Material(200, mBlocks.Make(kCullCcw));
    cMeshData* mesh = Mesh(6, Count(6), {{kMeshTriangleList, 0, 0, 3, 1}, {kMeshTriangleList, 0, 3, 6, 0}});
    AddMaterialIds(mesh, {100, 200});
    OV::StreamMeshToTz(mesh, nullptr, nullptr, nullptr);
    std::vector<uint32_t> culls;
    for (const Batch& b : DrawnBatches(12))
        culls.push_back(b.cull);
    EXPECT_EQ(culls, (std::vector<uint32_t>{kCullCcw, kCullCw})); // never the default's
    mesh->Release();

    // Without ids every group takes the default material's state.
    compat::d3d9::ClearCallLog();
    cMeshData* plain = Mesh(3, Count(3), {{kMeshTriangleList, 0, 0, 3, 0}});
    OV::StreamMeshToTz(plain, nullptr, nullptr, nullptr);
    const auto batches = DrawnBatches(12);
    ASSERT_EQ(batches.size(), 1u);
    EXPECT_EQ(batches[0].cull, kCullNone);
    plain->Release();
}

TEST_F(MeshStreamingTest, APassPairOfCountZeroDrawsWithBlockZero)
{
    struct Case
    {
        uint8_t enabled;
        uint32_t cull;
    };
    // The cache starts at CW: the pass entry case first, so that CW is set again after it.
    for (const Case c : {Case{1, kCullCcw}, Case{0, kCullCw}}) {
        compat::d3d9::ClearCallLog();
        Materials::cMaterial* m = mManager.Material(100, mBlocks.Make(kCullCw));
        m->mStates[3] = mBlocks.Make(kCullCcw);
        m->mPasses[0] = {3, c.enabled};
        cMeshData* mesh = Mesh(3, Count(3), {{kMeshTriangleList, 0, 0, 3, 0}});
        AddMaterialIds(mesh, {100});
        OV::StreamMeshToTz(mesh, nullptr, nullptr, nullptr);
        const auto batches = DrawnBatches(12);
        ASSERT_EQ(batches.size(), 1u);
        EXPECT_EQ(batches[0].cull, c.cull) << int(c.enabled);
        mesh->Release();
    }
}

// The words of each vertex of the last batch drawn (stride bytes a vertex). The whole call log
// is read: the state cache does not set the stream source again for a batch in the same buffer.
std::vector<uint32_t> LastBatchWords(uint32_t stride)
{
    const auto batches = DrawnBatches(stride);
    std::vector<uint32_t> words;
    if (batches.empty())
        return words;
    EXPECT_EQ(batches.back().primitives, 1u);
    for (float f : batches.back().floats) {
        uint32_t w;
        std::memcpy(&w, &f, 4);
        words.push_back(w);
    }
    return words;
}

uint32_t Bits(float f)
{
    uint32_t w;
    std::memcpy(&w, &f, 4);
    return w;
}

TEST_F(MeshStreamingTest, AColourSourceGivesTheVerticesItCoversTheirColour)
{
    // Indices (2, 0, 1); colours 8 bytes apart, each followed by a word that must not show.
    const uint32_t record[6] = {0xFF102030u, 0xDEADBEEFu, 0x80FFFFFFu, 0xDEADBEEFu, 0x00000001u, 0xDEADBEEFu};
    const uint32_t x1 = Bits(1.0f), x2 = Bits(2.0f);

    // A part without colours streams (x, y, z, colour): 16 bytes a vertex.
    cMeshData* mesh = Mesh(3, {2, 0, 1}, {{kMeshTriangleList, 0, 0, 3, 0}});
    const OV::VertexColours all{record, 3, 8, {}};
    OV::StreamMeshToTz(mesh, nullptr, nullptr, nullptr, &all);
    EXPECT_EQ(LastBatchWords(16),
              (std::vector<uint32_t>{x2, 0, 0, 0x00000001u, 0, 0, 0, 0xFF102030u, x1, 0, 0, 0x80FFFFFFu}));

    // A part with a colour stream: the source replaces it for vertices 0 and 1 only.
    RefCountedArray own;
    ASSERT_TRUE(own.Allocate(3, 4));
    const uint32_t ownColours[3] = {0x11111111u, 0x22222222u, 0x33333333u};
    std::memcpy(own.mData, ownColours, 12);
    const int32_t s = mesh->AddOrReplaceStream(kUsageColor, 0, kTypeColorU32, kDomainPosition, own);
    mesh->mParts[0].mStreamRefs.push_back({uint16_t(s), MeshStreamRef::kNoSlot});
    const OV::VertexColours firstTwo{record, 2, 8, {}};
    OV::StreamMeshToTz(mesh, nullptr, nullptr, nullptr, &firstTwo);
    EXPECT_EQ(LastBatchWords(16),
              (std::vector<uint32_t>{x2, 0, 0, 0x33333333u, 0, 0, 0, 0xFF102030u, x1, 0, 0, 0x80FFFFFFu}));

    // Without a source, or with an empty one, the stream's colours stand.
    const OV::VertexColours empty{};
    for (const OV::VertexColours* none : {static_cast<const OV::VertexColours*>(nullptr), &empty}) {
        OV::StreamMeshToTz(mesh, nullptr, nullptr, nullptr, none);
        EXPECT_EQ(LastBatchWords(16),
                  (std::vector<uint32_t>{x2, 0, 0, 0x33333333u, 0, 0, 0, 0x11111111u, x1, 0, 0, 0x22222222u}));
    }
    mesh->Release();
}

} // namespace
