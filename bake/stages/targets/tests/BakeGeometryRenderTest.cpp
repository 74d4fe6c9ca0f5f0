// A model's render from its geometry on the headless device: the real bake renderer draws the
// holder's meshes into the bake targets, at 256 x 256 when the settings name no side, and the
// real mesh library merges the meshes (scaled) for the combined mesh. Expected positions by
// hand: the meshes' points one after the other, each coordinate times the scale.
#include "bake/BakeRequest.h"
#include "bake/stages/render/GeometryReady.h"
#include "bake/stages/targets/BakeManagerRenderer.h"
#include "bake/stages/targets/BakeMeshOps.h"
#include "bake/stages/tests/MeshStreams.h"

#include "Core/AxlKernel/text/ZoVariant.h"
#include "app/kernel/DirectPropertyList.h"
#include "app/kernel/JobManager.h"
#include "app/kernel/PropertyList.h"
#include "graphics/lighting/bake/BakeMessages.h"
#include "graphics/lighting/bake/tests/BakeTestSupport.h"
#include "platform/src/graphics/core/device/target/dx9/Raster.h"
#include "platform/src/graphics/core/device/target/dx9/tzgdrvgraph.h"

#include "graphics/mesh/MeshPruning.h"

#include "compat/d3d9/d3d9.h"
#include "compat/d3dx9/d3dx9.h"

#include <cstring>
#include <utility>

namespace {

using namespace BakeTest;
using namespace BakeRender;

constexpr Zo::ResourceKey kModel{0x5A11u, 0x2399BE55u, 0x40636200u};

// A mesh of the points as one triangle list (a last triangle left open unless whole).
cMeshData* PointsMesh(const std::vector<std::array<float, 3>>& points, bool whole = false)
{
    cMeshData* mesh = cMeshData::Create();
    mesh->mStreams.push_back(MakeStream(kUsagePosition, kTypeVector3, kDomainPosition, points));
    MeshPart part;
    part.mVertexCount = int32_t(points.size());
    part.mStreamRefs.push_back({0, MeshStreamRef::kNoSlot});
    mesh->mParts = {part};
    mesh->mPrimitiveGroups = {{kMeshTriangleList, 0, 0, int32_t(points.size()) - (whole ? 0 : 1), 0}};
    return mesh;
}

std::vector<std::array<float, 3>> Points(const cMeshData& mesh)
{
    const RefCountedArray& positions = mesh.FindStreamArray(kUsagePosition);
    std::vector<std::array<float, 3>> points(positions.mCount);
    for (size_t i = 0; i < points.size(); ++i)
        std::memcpy(points[i].data(), positions.At(i), sizeof(points[i]));
    return points;
}

class BakeGeometryRenderTest : public BakeFixture
{
protected:
    void SetUp() override
    {
        BakeFixture::SetUp();
        SetThumbnailRenderer(mManager); // as the graphics system publishes it
        Count(kMsgBakeSplatterDone);
        Count(kMsgBakeThumbnailStarted);
        mJobs.Init(0, nullptr);
        mpThread = mJobs.CreateThread(0xFFFFFFFFu, false, -1);
        mpPreviousJobs = SetJobManager(&mJobs);
        mLists.mMeshes = {PointsMesh({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}})};
        mLists.mTransforms.resize(1);
        mSettings->AddRef();
    }
    void TearDown() override
    {
        SetJobManager(mpPreviousJobs);
        mJobs.DestroyThread(mpThread);
        mJobs.Shutdown();
        mSettings->Release();
        for (cMeshData* mesh : mLists.mMeshes)
            mesh->Release();
        SetThumbnailRenderer(nullptr);
        BakeFixture::TearDown();
    }

    cJobManager mJobs;
    cJobThread* mpThread = nullptr;
    IJobManager* mpPreviousJobs = nullptr;
    cBakeManagerRenderer mRenderer;
    sBakeGeometryLists mLists;
    cPropertyList* mSettings = new cPropertyList;
};

TEST_F(BakeGeometryRenderTest, WithoutASideInTheSettingsTheModelRendersAt256)
{
    mSystem->SetBakeSize(64); // what an earlier bake left
    mSettings->SetProperty(kPropBakeMode, ZoVariant(int32_t(0)));
    cBakeMeshHolder* holder = nullptr;
    ASSERT_TRUE(StartGeometryReady(mJobs, MeshLibraryOps(), mRenderer, kModel, mLists, mSettings, &holder));
    ASSERT_NE(holder, nullptr);
    while (mJobs.RunJobs(mpThread, nullptr, true))
    {
    }
    FramesUntil(kMsgBakeSplatterDone);
    EXPECT_EQ(mCounter.Count(kMsgBakeThumbnailStarted), 1);
    EXPECT_EQ(mCounter.Count(kMsgBakeSplatterDone), 1);
    EXPECT_EQ(mSystem->GetBakeSize(), 256u);
    EXPECT_TRUE(mManager->HasQueuedRequest());
    // The combined mesh: the one mesh as it is (scale 1 without the App's setting).
    ASSERT_NE(holder->GetCombinedMesh(), nullptr);
    EXPECT_EQ(Points(*holder->GetCombinedMesh()), (std::vector<std::array<float, 3>>{{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}));
    holder->Release();
}

// Bake mode 3 draws nothing, so no texture stage would ever end the bake: the render job tells
// the queue instead, once; a mode that draws does not.
TEST_F(BakeGeometryRenderTest, AModeThatDrawsNothingTellsTheQueueOnce)
{
    Count(Bake::kMsgBakeRenderedNothing);
    for (int32_t mode : {3, 0})
    {
        SCOPED_TRACE(mode);
        mCounter.mCounts.clear();
        mSettings->SetProperty(kPropBakeMode, ZoVariant(mode));
        ASSERT_TRUE(StartGeometryReady(mJobs, MeshLibraryOps(), mRenderer, kModel, mLists, mSettings));
        while (mJobs.RunJobs(mpThread, nullptr, true))
        {
        }
        for (int frame = 0; frame < 3; ++frame)
            Frame();
        EXPECT_EQ(mCounter.Count(Bake::kMsgBakeRenderedNothing), mode == 3 ? 1 : 0);
        EXPECT_EQ(mCounter.Count(kMsgBakeSplatterDone), mode == 3 ? 0 : 1);
    }
}

// Without the program's bake renderer published the draw into the bake targets is refused, and
// no reply would ever come: the render job tells the queue that nothing was drawn, once.
TEST_F(BakeGeometryRenderTest, ADrawTheBakeRendererRefusesTellsTheQueueOnce)
{
    Count(Bake::kMsgBakeRenderedNothing);
    SetThumbnailRenderer(nullptr);
    mSettings->SetProperty(kPropBakeMode, ZoVariant(int32_t(0)));
    ASSERT_TRUE(StartGeometryReady(mJobs, MeshLibraryOps(), mRenderer, kModel, mLists, mSettings));
    while (mJobs.RunJobs(mpThread, nullptr, true))
    {
    }
    for (int frame = 0; frame < 3; ++frame)
        Frame();
    EXPECT_EQ(mCounter.Count(Bake::kMsgBakeRenderedNothing), 1);
    EXPECT_EQ(mCounter.Count(kMsgBakeSplatterDone), 0);
    EXPECT_FALSE(mManager->HasQueuedRequest());
}

TEST_F(BakeGeometryRenderTest, TheMeshLibraryMergesTheMeshesThenScalesThem)
{
    cMeshData* second = PointsMesh({{2, 3, 4}, {-1, 0.5f, 0}, {0, 0, 1}});
    cMeshData* merged = MeshLibraryOps().mMerge({mLists.mMeshes[0], nullptr, second}, 2.0f);
    ASSERT_NE(merged, nullptr);
    EXPECT_EQ(Points(*merged), (std::vector<std::array<float, 3>>{
                                   {0, 0, 0}, {2, 0, 0}, {0, 2, 0}, {4, 6, 8}, {-2, 1, 0}, {0, 0, 2}}));
    merged->Release();
    second->Release();
    EXPECT_EQ(MeshLibraryOps().mMerge({nullptr}, 2.0f), nullptr);
}

TEST_F(BakeGeometryRenderTest, PlacingACopyOfAPartsMeshLeavesThePartsOwnMeshWhereItWas)
{
    // The part batches place copies: the model's own mesh, which others draw, keeps its points.
    cMeshData* copy = new cMeshData(*mLists.mMeshes[0]);
    copy->AddRef();
    Transform placement;
    const float position[3] = {5, 0, 2};
    placement.SetPosition(position);
    MeshLibraryOps().mPlace(placement, *copy);
    EXPECT_EQ(Points(*copy), (std::vector<std::array<float, 3>>{{5, 0, 2}, {6, 0, 2}, {5, 1, 2}}));
    EXPECT_EQ(Points(*mLists.mMeshes[0]), (std::vector<std::array<float, 3>>{{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}));
    copy->Release();
}

// The render on the device that draws through Vulkan.
class BakeGeometryPixelTest : public BakeGeometryRenderTest
{
protected:
    BakeGeometryPixelTest() { mDrawsPixels = true; }

    // The pixels of the final colour target after the model's render of the one mesh placed.
    std::vector<uint32_t> RenderedPixels(cMeshData* mesh, const Transform& placement, uint32_t side)
    {
        mSystem->SetBakeSize(side);
        mRenderer.SetModelMeshes({mesh}, {placement});
        std::vector<uint32_t> pixels(size_t(side) * side, 0xDEADu);
        if (!mRenderer.RenderToFinalTarget(kMsgBakeDrawn, 1.0f))
            return pixels;
        FramesUntil(kMsgBakeDrawn);
        const RenderTargetHandle key = mSystem->GetTargetHandle(cGraphicsSystem::kFinalBakedRTT);
        if (tz::graphics::Raster* raster = Targets()->GetTargetRaster(key.mPage, key.mSlot))
            raster->GetPixels(pixels.data(), 0);
        return pixels;
    }
};

// The model's render is framed as its sprites are: the orthographic view from -y of the
// half-extent t of its bounds (x and y reach either way, half its height), from height t, so
// that x and z in [-t, t] and [0, 2t] fill the target. Worked by hand for a 64 x 64 target:
// column c sees x = (c + 0.5) / 32 t - t, row r sees z = 2t - (r + 0.5) / 32 t. The triangle
// (-1, 0, 0), (1, 0, 0), (0, 0, 2) is (2 - z) / 2 wide either side at height z. Drawn pixels
// are opaque, the rest keeps the clear (0).
TEST_F(BakeGeometryPixelTest, TheModelIsDrawnInTheColourTargetAsItsSpritesViewItFromMinusY)
{
    constexpr uint32_t kSide = 64;
    Count(kMsgBakeDrawn);
    cMeshData* triangle = PointsMesh({{-1, 0, 0}, {1, 0, 0}, {0, 0, 2}}, true);
    cMeshData* aside = PointsMesh({{4, 0, 0}, {6, 0, 0}, {5, 0, 2}}, true);
    struct Probe
    {
        uint32_t mColumn, mRow;
        bool mDrawn;
    };
    const struct
    {
        cMeshData* mMesh;
        std::vector<Probe> mProbes;
    } cases[] = {
        // t = 1: the apex at the top middle, the base along the bottom.
        {triangle,
         {{32, 8, true}, {40, 8, false}, {4, 60, true}, {60, 60, true}, {2, 4, false}, {61, 4, false}}},
        // The same at x = 5: t = 6, the triangle at x 4..6, z 0..2 in the bottom right corner
        // (columns 53..64, rows 53..64).
        {aside, {{58, 62, true}, {32, 32, false}, {58, 40, false}, {32, 62, false}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.mMesh == triangle ? "at the middle" : "aside");
        mCounter.mCounts.clear();
        mSystem->SetBakeSize(kSide);
        mRenderer.SetModelMeshes({c.mMesh}, {Transform()});
        ASSERT_TRUE(mRenderer.RenderToFinalTarget(kMsgBakeDrawn, 1.0f));
        FramesUntil(kMsgBakeDrawn);
        ASSERT_EQ(mCounter.Count(kMsgBakeDrawn), 1);
        const RenderTargetHandle key = mSystem->GetTargetHandle(cGraphicsSystem::kFinalBakedRTT);
        tz::graphics::Raster* raster = Targets()->GetTargetRaster(key.mPage, key.mSlot);
        ASSERT_NE(raster, nullptr);
        ASSERT_EQ(raster->width, kSide);
        std::vector<uint32_t> pixels(size_t(kSide) * kSide, 0xDEADu);
        ASSERT_EQ(raster->GetPixels(pixels.data(), 0), 1);
        for (const Probe& p : c.mProbes) {
            const uint32_t got = pixels[size_t(p.mRow) * kSide + p.mColumn];
            EXPECT_EQ(p.mDrawn ? got >> 24 : got, p.mDrawn ? 0xFFu : 0u)
                << (p.mDrawn ? "drawn" : "clear") << " at (" << p.mColumn << ", " << p.mRow << "): " << std::hex << got;
        }
    }
    triangle->Release();
    aside->Release();
}

// A layer's placement moves its mesh: the triangle of the test above, made at the middle and
// placed at x = 5, lands where the one made at x = 5 does (t = 6 as its bounds are the same).
TEST_F(BakeGeometryPixelTest, TheLayersPlacementMovesItsMesh)
{
    constexpr uint32_t kSide = 64;
    Count(kMsgBakeDrawn);
    cMeshData* triangle = PointsMesh({{-1, 0, 0}, {1, 0, 0}, {0, 0, 2}}, true);
    Transform placement;
    const float position[3] = {5, 0, 0};
    placement.SetPosition(position);
    const std::vector<uint32_t> pixels = RenderedPixels(triangle, placement, kSide);
    EXPECT_EQ(pixels[size_t(62) * kSide + 58] >> 24, 0xFFu) << "the placed triangle, at (58, 62)";
    for (const auto& [column, row] : {std::pair{32u, 62u}, std::pair{32u, 32u}, std::pair{58u, 40u}})
        EXPECT_EQ(pixels[size_t(row) * kSide + column], 0u) << "clear at (" << column << ", " << row << ")";
    triangle->Release();
}

// A vertex shader some other drawing left bound on the device behind the driver's back (its
// record says none) does not draw the model: one that sends every vertex out of the view
// would leave the target clear.
TEST_F(BakeGeometryPixelTest, AShaderLeftBoundBehindTheDriversBackDoesNotDrawTheModel)
{
    constexpr uint32_t kSide = 64;
    Count(kMsgBakeDrawn);
    IDirect3DDevice9* device = tz::graphics::Driver().device;
    ASSERT_NE(device, nullptr);
    const char* const text = "float4 main(float3 p : POSITION) : POSITION { return float4(2, 2, 0, 1); }\n";
    ID3DXBuffer* code = nullptr;
    ASSERT_EQ(D3DXCompileShader(text, uint32_t(std::strlen(text)), nullptr, nullptr, "main", "vs_2_0", 0, &code,
                                nullptr, nullptr),
              S_OK);
    IDirect3DVertexShader9* away = nullptr;
    ASSERT_EQ(device->CreateVertexShader(static_cast<const uint32_t*>(code->GetBufferPointer()), &away), D3D_OK);
    code->Release();
    device->SetVertexShader(away);
    ASSERT_EQ(tz::graphics::Driver().shadow.vertexShader, nullptr);
    cMeshData* triangle = PointsMesh({{-1, 0, 0}, {1, 0, 0}, {0, 0, 2}}, true);
    const std::vector<uint32_t> pixels = RenderedPixels(triangle, Transform(), kSide);
    // As the first test's t = 1 triangle: the apex at the top middle, the base along the bottom.
    for (const auto& [column, row] : {std::pair{32u, 8u}, std::pair{4u, 60u}, std::pair{60u, 60u}})
        EXPECT_EQ(pixels[size_t(row) * kSide + column] >> 24, 0xFFu) << "drawn at (" << column << ", " << row << ")";
    device->SetVertexShader(nullptr);
    away->Release();
    triangle->Release();
}

// Each part's mesh names its material for its batch, and the placed parts merged into the one
// mesh the final draw takes keep them: two triangles, one a part, naming two materials that
// draw unlit in one colour each (the texture factor selected by stage 0), come out in those
// colours (A8R8G8B8 words as the target holds them). Framed by hand as above: the parts reach
// x = -3 and 3, so t = 3; column c sees x = ((c + 0.5) / 32 - 1) 3, row r sees
// z = 6 - (r + 0.5) / 32 x 3.
TEST_F(BakeGeometryPixelTest, MergedPartsAreDrawnEachInItsOwnMaterialsColour)
{
    constexpr uint32_t kSide = 64;
    constexpr uint32_t kLeftMaterial = 0x7A4B147Eu, kRightMaterial = 0x27B5DEBDu;
    constexpr uint32_t kLeftColour = 0xFFC8643Cu, kRightColour = 0xFF3C50B4u;
    constexpr uint32_t kSelectFirst = 2, kTextureFactor = 3; // stage operation and argument
    Count(kMsgBakeDrawn);
    for (const auto& [id, colour] : {std::pair{kLeftMaterial, kLeftColour}, std::pair{kRightMaterial, kRightColour}})
        MakeMaterial(id, 0, {{D3DRS_LIGHTING, 0}, {D3DRS_TEXTUREFACTOR, colour}},
                     {{D3DTSS_COLOROP, kSelectFirst},
                      {D3DTSS_COLORARG1, kTextureFactor},
                      {D3DTSS_ALPHAOP, kSelectFirst},
                      {D3DTSS_ALPHAARG1, kTextureFactor}});
    std::vector<const cMeshData*> parts;
    for (const auto& [x, material] : {std::pair{-2.0f, kLeftMaterial}, std::pair{2.0f, kRightMaterial}})
    {
        cMeshData* part = PointsMesh({{x - 1, 0, 0}, {x + 1, 0, 0}, {x, 0, 2}}, true);
        RefCountedArray ids;
        ASSERT_TRUE(ids.Allocate(1, 4));
        std::memcpy(ids.mData, &material, 4);
        part->AddOrReplaceStream(kUsageMaterialId, 0, kTypeInt32, kDomainSubset, ids);
        parts.push_back(part);
    }
    cMeshData* merged = cMeshData::Create();
    ASSERT_TRUE(MergeMeshes(parts, *merged));
    const std::vector<uint32_t> pixels = RenderedPixels(merged, Transform(), kSide);
    // (-2, 0.5) and (2, 0.5) inside the triangles; (0, 0.5) between them, (-2, 3) above.
    const struct
    {
        uint32_t mColumn, mRow, mWord;
    } probes[] = {{10, 58, kLeftColour}, {53, 58, kRightColour}, {32, 58, 0u}, {10, 31, 0u}};
    for (const auto& p : probes)
        EXPECT_EQ(pixels[size_t(p.mRow) * kSide + p.mColumn], p.mWord)
            << "at (" << p.mColumn << ", " << p.mRow << "): " << std::hex << pixels[size_t(p.mRow) * kSide + p.mColumn];
    merged->Release();
    for (const cMeshData* part : parts)
        const_cast<cMeshData*>(part)->Release();
}

} // namespace
