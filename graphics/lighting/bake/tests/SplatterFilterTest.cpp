// The splatter bake, the filter chains over the bake targets and the tile capture.
#include "graphics/lighting/bake/tests/BakeTestSupport.h"

#include "app/kernel/render/MeshData.h"
#include "graphics/lighting/bake/BakeMessages.h"
#include "graphics/lighting/bake/SplatterJob.h"
#include "graphics/lighting/bake/TargetRenderLayer.h"

namespace {

using namespace BakeTest;
using namespace Bake;

// Drives splatter bakes, filter chains and tile captures through the bake manager, checking how
// many frames they take and which messages they post. The fixture acquires three 16 x 16 targets
// and counts the step and done messages, and Request describes a bake over those targets. A test
// hands its request to the manager, runs frames until the queued jobs have finished, then reads
// the counters and the jobs' state. Counts add up over a test, so they are cleared where a second
// run is to be counted exactly.
constexpr uint32_t kDone = 0xF1;
// While true, this property makes the filter chain one frame longer.
constexpr uint32_t kPropSmallCopy = 0x1A91189C;

class SplatterFilterTest : public BakeFixture
{
protected:
    void SetUp() override
    {
        BakeFixture::SetUp();
        Count(kDone);
        Count(kMsgBakeSplatterStepDone);
        for (int i = 0; i < 3; ++i)
            mTargets[i] = Targets()->Acquire(16, 16, 21, 0, -1, 0);
    }
    void TearDown() override
    {
        // Releases each mesh once, whether Request created it or a test pushed its own.
        for (cMeshData* mesh : mMeshes)
            mesh->Release();
        for (const RenderTargetHandle& t : mTargets)
            Targets()->ReleaseTarget(t.mPage, t.mSlot);
        // Removed even when the test did not set it, so that no value carries over into the next
        // test.
        AppPropertyList().RemoveProperty(kPropSmallCopy);
        BakeFixture::TearDown();
    }
    // targets is how many target slots are filled; extra is the count the request states beyond
    // the first. They are separate so that a test can make them disagree.
    SplatterRequest Request(uint32_t layers, uint32_t targets, uint32_t extra)
    {
        SplatterRequest r;
        for (uint32_t i = 0; i < targets; ++i)
            r.targets[i] = mTargets[i];
        // Meshes are made on demand and shared between requests: after a request for 10 layers,
        // one for 3 takes the first three and creates none.
        while (mMeshes.size() < layers)
            mMeshes.push_back(cMeshData::Create());
        r.meshes.assign(mMeshes.begin(), mMeshes.begin() + layers);
        // Keeps one transform for each mesh.
        r.transforms.resize(layers);
        r.doneId = kDone;
        r.extraTargets = extra;
        return r;
    }
    RenderTargetHandle mTargets[3];
    // Holds the references. Requests carry only copies of the pointers, so the meshes stay here
    // until TearDown.
    std::vector<cMeshData*> mMeshes;
};

TEST_F(SplatterFilterTest, FortyLayersAtSixteenAFrameClearOnlyFirst)
{
    ASSERT_NE(mManager->BakeSplatter(Request(40, 1, 0)), 0u);
    cBESplatterJob* job = mManager->GetSplatterJob(0);
    EXPECT_EQ(job->GetLayersPerFrame(), 16u);
    // 40 = 16 + 16 + 8, which puts the done message in the third frame. A clear in the second or
    // third would wipe the layers drawn before it.
    const uint32_t drawn[3] = {16, 16, 8};
    for (int frame = 0; frame < 3; ++frame) {
        Frame();
        EXPECT_EQ(job->GetLastDrawn(), drawn[frame]) << frame;
        EXPECT_EQ(job->LastCleared(), frame == 0) << frame;
        EXPECT_EQ(mCounter.Count(kDone), frame == 2 ? 1 : 0) << frame;
    }
    EXPECT_FALSE(job->IsPrepared());
}

TEST_F(SplatterFilterTest, NoLayersRunsThePostListAndPostsInTheFirstFrame)
{
    // With no mesh there is nothing to draw, yet both messages must still come, or a caller
    // waiting for kDone would wait for ever.
    mManager->BakeSplatter(Request(0, 1, 0));
    Frame();
    EXPECT_EQ(mCounter.Count(kMsgBakeSplatterStepDone), 1);
    EXPECT_EQ(mCounter.Count(kDone), 1);
}

TEST_F(SplatterFilterTest, TheExtraTargetsDecideTheLastJob)
{
    struct Case
    {
        // {3, 2, 3} runs all three jobs. {2, 2, 2} states two extra targets but fills only one, so
        // it ends after two steps and still posts kDone once.
        uint32_t targets, extra;
        int32_t steps;
    };
    // A count naming an absent target ends at the last present one.
    for (const Case& c : {Case{1, 0, 1}, Case{2, 1, 2}, Case{3, 2, 3}, Case{2, 2, 2}, Case{1, 1, 1}}) {
        mCounter.mCounts.clear();
        mManager->BakeSplatter(Request(2, c.targets, c.extra));
        FramesUntil(kDone);
        EXPECT_EQ(mCounter.Count(kMsgBakeSplatterStepDone), c.steps) << c.targets << " " << c.extra;
        EXPECT_EQ(mCounter.Count(kDone), 1);
        for (uint32_t j = 0; j < 3; ++j)
            EXPECT_FALSE(mManager->GetSplatterJob(j)->IsPrepared());
    }
    // The second and third targets are grown by their dilation chains.
    mManager->BakeSplatter(Request(1, 3, 2));
    // Read before any frame runs, while the job still has its chain.
    ASSERT_NE(mManager->GetSplatterJob(2)->GetPostList(), nullptr);
    const auto& passes = mManager->GetSplatterJob(2)->GetPostList()->GetPasses();
    ASSERT_EQ(passes.size(), 4u);
    // The last of the four passes writes to the job's own target. The chains of jobs 1 and 2 are
    // told apart here by that pass's material, 210 against 211.
    EXPECT_EQ(passes[3]->GetMaterial(), 211u);
    EXPECT_EQ(passes[3]->GetDestination(), mTargets[2]);
    EXPECT_EQ(mManager->GetSplatterJob(1)->GetPostList()->GetPasses()[3]->GetMaterial(), 210u);
    // Runs the bake to its end, so that no job is in flight when TearDown releases the targets.
    FramesUntil(kDone);
}

TEST_F(SplatterFilterTest, AStartLayerLeavesTheTargetUncleared)
{
    SplatterRequest r = Request(10, 1, 0);
    // Layers 5 to 9 remain, five in all, which fits in one frame. Clearing would lose what the
    // target already holds from the skipped layers.
    r.startLayer = 5;
    mManager->BakeSplatter(r);
    Frame();
    EXPECT_EQ(mManager->GetSplatterJob(0)->GetLastDrawn(), 5u);
    EXPECT_FALSE(mManager->GetSplatterJob(0)->LastCleared());
}

// The vertices of each triangle drawn since the log was cleared, as words, with the stride
// of the stream they were drawn from.
std::vector<std::vector<uint32_t>> DrawnTriangles()
{
    std::vector<std::vector<uint32_t>> out;
    IDirect3DVertexBuffer9* stream0 = nullptr;
    uint32_t stride = 0;
    // A copy, so device calls logged by the Lock and Unlock below cannot change the vector during
    // the loop.
    const std::vector<compat::d3d9::Call> calls = compat::d3d9::CallLog();
    for (const compat::d3d9::Call& call : calls) {
        // A draw call does not name its buffer, so the latest stream 0 binding is remembered for
        // the draws that follow.
        if (call.name == "SetStreamSource" && call.args[0] == 0) {
            stream0 = reinterpret_cast<IDirect3DVertexBuffer9*>(uintptr_t(call.args[1]));
            stride = uint32_t(call.args[3]);
        } else if (call.name == "DrawPrimitive" && call.args[0] == D3DPT_TRIANGLELIST && call.args[2] == 1 && stream0) {
            void* data = nullptr;
            // Counted in 4-byte words: a stride of 16 gives 12 words, a stride of 12 gives 9. The
            // entry is added before the lock, so a failed lock leaves zeros and the draw order is
            // kept.
            out.emplace_back(3 * stride / 4);
            // args[1] is the first vertex, hence the byte offset of args[1] x stride. This reads
            // what the buffer holds now, so the vertices must not have been overwritten since the
            // draw.
            if (stream0->Lock(uint32_t(call.args[1]) * stride, 3 * stride, &data, D3DLOCK_READONLY) == D3D_OK) {
                std::memcpy(out.back().data(), data, 3 * stride);
                stream0->Unlock();
            }
        }
    }
    return out;
}

// Each layer's vertex-colour record reaches the mesh streaming: the layer's vertices take its
// colours; a layer with an empty record, or none, draws its own vertices only.
TEST_F(SplatterFilterTest, EachLayerDrawsWithItsVertexColours)
{
    SplatterRequest r = Request(0, 1, 0);
    for (int layer = 0; layer < 3; ++layer) {
        cMeshData* mesh = cMeshData::Create();
        RefCountedArray p;
        ASSERT_TRUE(p.Allocate(3, 12));
        for (int v = 0; v < 3; ++v) {
            // x is the vertex number and y the layer number, so each triangle in the log shows
            // which layer it came from.
            const float xyz[3] = {float(v), float(layer), 0};
            std::memcpy(p.At(size_t(v)), xyz, 12);
        }
        // The returned index is what the part's stream reference has to name.
        const int32_t s = mesh->AddOrReplaceStream(kUsagePosition, 0, kTypeVector3, kDomainPosition, p);
        MeshPart part;
        part.mVertexCount = 3;
        part.mStreamRefs.push_back({uint16_t(s), MeshStreamRef::kNoSlot});
        mesh->mParts.push_back(part);
        // One triangle for each mesh gives a draw of one primitive, the only kind that
        // DrawnTriangles collects.
        mesh->mPrimitiveGroups = {{kMeshTriangleList, 0, 0, 3, 0}};
        mMeshes.push_back(mesh);
        r.meshes.push_back(mesh);
    }
    r.transforms.resize(3);
    const uint32_t colours[3] = {0xFF0000FFu, 0x8000FF00u, 0x01020304u};
    // Two records for three layers: layer 0 has three colours of 4 bytes, layer 1 an empty record
    // and layer 2 none.
    r.vertexColours = {{colours, 3, 4, {}}, {}};
    // Cleared right before the bake, so that the layers' triangles come first in the log.
    compat::d3d9::ClearCallLog();
    mManager->BakeSplatter(r);
    Frame();
    const auto triangles = DrawnTriangles();
    ASSERT_GE(triangles.size(), 3u);
    // Positions and colours share one array of words, so floats are compared by their bits; memcpy
    // reads those without breaking the aliasing rules.
    auto bits = [](float f) {
        uint32_t w;
        std::memcpy(&w, &f, 4);
        return w;
    };
    const uint32_t one = bits(1.0f), two = bits(2.0f);
    // Layer 0: (x, y, z, colour) a vertex; layers 1 and 2: (x, y, z).
    EXPECT_EQ(triangles[0], (std::vector<uint32_t>{0, 0, 0, 0xFF0000FFu, one, 0, 0, 0x8000FF00u, two, 0, 0, 0x01020304u}));
    // Nine words instead of twelve: without colours the stride is 12, and layer 0's colours must
    // not carry over.
    EXPECT_EQ(triangles[1], (std::vector<uint32_t>{0, one, 0, one, one, 0, two, one, 0}));
    EXPECT_EQ(triangles[2], (std::vector<uint32_t>{0, two, 0, one, two, 0, two, two, 0}));
}

TEST_F(SplatterFilterTest, TheLayersPerFramePropertyIsAtLeastOne)
{
    // A limit of 0 would never draw a layer, so the bake would never end. Raised to 1, it takes
    // three frames for three layers.
    AppPropertyList().SetProperty(cBESplatterJob::kPropLayersPerFrame, ZoVariant(int32_t(0)));
    mManager->BakeSplatter(Request(3, 1, 0));
    EXPECT_EQ(mManager->GetSplatterJob(0)->GetLayersPerFrame(), 1u);
    EXPECT_EQ(FramesUntil(kDone), 3);
    // TearDown does not remove this property, and the forty-layer test expects 16 without it.
    AppPropertyList().RemoveProperty(cBESplatterJob::kPropLayersPerFrame);
}

TEST_F(SplatterFilterTest, FilteringTakesSevenFramesOrSixWithoutTheSmallCopy)
{
    AppPropertyList().SetBool(kPropSmallCopy, true);
    mManager->FilterBakeTargets(kDone);
    EXPECT_EQ(FramesUntil(kDone), 7);
    // Keeps the first chain's message from being taken for the second's.
    mCounter.mCounts.clear();
    AppPropertyList().SetBool(kPropSmallCopy, false);
    mManager->FilterBakeTargets(kDone);
    EXPECT_EQ(FramesUntil(kDone), 6);
}

TEST_F(SplatterFilterTest, TwoFilterChainsInterleaveAndEachPostsItsOwnMessage)
{
    Count(kDone + 1);
    mManager->FilterBakeTargets(kDone);
    mManager->FilterBakeTargets(kDone + 1);
    // A chain without the small copy takes six frames. Both must post in the sixth, so they
    // advance side by side; run one after the other, the second would need twelve.
    for (int frame = 0; frame < 5; ++frame)
        Frame();
    EXPECT_EQ(mCounter.Count(kDone), 0);
    Frame();
    EXPECT_EQ(mCounter.Count(kDone), 1);
    EXPECT_EQ(mCounter.Count(kDone + 1), 1);
}

TEST_F(SplatterFilterTest, TheSplatterFilterRequestDrawsInOneFrame)
{
    // The slot comes before the page here, the reverse of ReleaseTarget's order. Both are cast to
    // uint32_t, so swapping them would still compile.
    OV::MessageBasicRC* request =
        FilterSplatterMessage{kDone, uint32_t(mTargets[0].mSlot), uint32_t(mTargets[0].mPage)}.Make();
    EXPECT_TRUE(mManager->HandleMessage(kMsgBakeFilterSplatter, request));
    // Released before the frame runs, so the manager must have taken what it needs while handling
    // the message.
    request->Release();
    EXPECT_EQ(FramesUntil(kDone), 1);
    EXPECT_FALSE(mManager->IsBusy());
}

TEST(TileRectTest, TilesOfTheAtlas)
{
    int32_t rect[4];
    // Tile 5 at four a row is column 5 % 4 = 1, row 5 / 4 = 1, so its corner is (64, 64); the last
    // two values are its size.
    cTargetRenderLayer::TileRect(5, 4, 64, rect);
    EXPECT_EQ(rect[0], 64);
    EXPECT_EQ(rect[1], 64);
    EXPECT_EQ(rect[2], 64);
    EXPECT_EQ(rect[3], 64);
    // No tiles per row would divide by zero: one per row.
    cTargetRenderLayer::TileRect(3, 0, 32, rect);
    EXPECT_EQ(rect[0], 0);
    // Tile 3 at one a row is in row 3, and 3 x 32 = 96.
    EXPECT_EQ(rect[1], 96);
}

TEST_F(SplatterFilterTest, ALayerToATileSendsItsMessageAtOnceAfterDrawing)
{
    constexpr uint32_t kTileDone = 0xF7;
    Count(kTileDone);
    // Zero takes the capture through the one-per-row fallback as well: tile 2 of size 16 then
    // starts at y = 2 x 16 = 32.
    AppPropertyList().SetProperty(cTargetRenderLayer::kPropTilesPerRow, ZoVariant(uint32_t(0)));
    AppPropertyList().SetProperty(cTargetRenderLayer::kPropTileSize, ZoVariant(uint32_t(16)));
    cViewer viewer;
    viewer.Initialize(false);
    viewer.SetDepthTarget(nullptr);
    auto* models = static_cast<cModelWorldManager*>(GetModelManager());
    cModelWorld* world = models->CreateWorld(0x71, "tiles", true);
    EXPECT_EQ(mManager->RenderLayerToTarget(world, &viewer, 2, 0, kTileDone), 2); // the queue and the message
    Frame();
    EXPECT_EQ(mCounter.Count(kTileDone), 1);
    int32_t rect[4];
    // The viewer keeps the tile's viewport after the frame, which is what lets the position be
    // read here.
    viewer.GetViewportRect(rect);
    EXPECT_EQ(rect[1], 32); // tile 2 of one per row
    // The layer has drawn by now, so the world and the viewer it used can go.
    models->DestroyWorld(0x71);
    viewer.Shutdown();
    AppPropertyList().RemoveProperty(cTargetRenderLayer::kPropTilesPerRow);
    AppPropertyList().RemoveProperty(cTargetRenderLayer::kPropTileSize);
}

} // namespace
