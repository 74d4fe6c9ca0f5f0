// Where the stamp pass's paint lands on the diffuse target, drawn on Vulkan and read back: a
// flood over a skin whose texture coordinates cover the whole texture paints all of it, and a
// particle's stamp over a texture seam paints only the triangles under it, each in its own
// chart. Skipped where the machine has no Vulkan device.
#include "skinner/paint/SkinPaintFlood.h"
#include "skinner/paint/SkinPainter.h"
#include "skinner/paint/StampPassJob.h"
#include "skinner/paint/tests/PaintMeshes.h"
#include "skinner/paint/tests/PaintTestSupport.h"
#include "skinner/paint/PaintStampMesh.h"

#include <cstdlib>
#include <string>

using namespace Skinner;
using namespace Skinner::Testing;

namespace {

class FloodCoveragePixelTest : public PaintGraphicsTest
{
protected:
    void SetUp() override
    {
        // Every device of this test draws through Vulkan where there is one.
        setenv("QM_TEST_RENDERER", "vulkan", 1);
        PaintGraphicsTest::SetUp();
        mPainter = std::make_unique<cSkinPainter>(&mContext);
        mPainter->CreateTargets(kSize);
        mContext.mPainter = mPainter.get();
        if (std::string(compat::d3d9::RendererOf(Device())) != "vulkan")
            GTEST_SKIP() << "no Vulkan device";
        // The stamp pass's diffuse materials as the default material set has them: no depth,
        // both sides drawn, blended over what is there by the source's alpha.
        for (uint32_t mode = 0; mode < 5; ++mode)
            StampState(DiffuseBlendMaterial(mode));
    }
    void StampState(uint32_t id)
    {
        Made& made = mMade[id];
        made.mDescription.assign(tz::graphics::RenderStateDescription::GetSizeRequirements(0).kinds[0].size / 16 + 1,
                                 {});
        auto* d = tz::graphics::RenderStateDescription::Init(made.mDescription.data(), 0, 0);
        ASSERT_NE(d, nullptr);
        d->SetRenderState(D3DRS_ZENABLE, 0, true);
        d->SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE, true);
        d->SetRenderState(D3DRS_ALPHABLENDENABLE, 1, true);
        d->SetRenderState(D3DRS_SRCBLEND, D3DBLEND_SRCALPHA, true);
        d->SetRenderState(D3DRS_DESTBLEND, D3DBLEND_INVSRCALPHA, true);
        d->SetTexture(0, nullptr);
        made.mStorage.assign(tz::graphics::RenderStateBlock::GetSizeRequirements(d).kinds[0].size / 16 + 1, {});
        tz::graphics::RenderStateBlock* block = tz::graphics::RenderStateBlock::Compile(made.mStorage.data(), d);
        ASSERT_NE(block, nullptr);
        Materials::cMaterial* m = Materials()->GetMaterial(id);
        made.mSaved = m->mStates[0];
        m->mStates[0] = block;
        m->mLoaded = 1;
    }
    void TearDown() override
    {
        mPainter.reset();
        PaintGraphicsTest::TearDown();
        unsetenv("QM_TEST_RENDERER");
    }
    // Clears the diffuse target, draws the stamps through the stamp pass and reads it back.
    std::vector<uint32_t> DrawAndRead(cPaintStampMesh& stamps)
    {
        cPaintTarget* diffuse = mPainter->GetTarget(kTargetDiffuse);
        EXPECT_NE(diffuse, nullptr);
        if (!diffuse || !diffuse->Begin())
            return {};
        diffuse->Clear(0, 0, 0, 0);
        diffuse->End();
        auto* job = new cStampPassJob(&mContext, &stamps, false);
        job->AddRef();
        bool done = false;
        for (int i = 0; i < 100 && !done; ++i)
            done = job->StepOnce();
        job->Release();
        EXPECT_TRUE(done);
        return ReadPixels(diffuse->GetHandle());
    }
    static constexpr int32_t kSize = 64;
    cFakePaintContext mContext;
    std::unique_ptr<cSkinPainter> mPainter;
};

TEST_F(FloodCoveragePixelTest, AFloodOverAFullCoverageSkinPaintsAtLeast95PercentOfTheTexels)
{
    // One unit square of two triangles, texture coordinates (0, 0) to (1, 1): the flood's stamp
    // covers the whole texture.
    cSkinMesh mesh;
    MakeGrid(mesh, 1, 1);
    mesh.UpdateBounds();
    SkinPaintFloodDescription flood;
    cPaintStampMesh stamps;
    PaintVarInputs inputs;
    inputs.mBoundsMin = mesh.mBoundsMin;
    inputs.mBoundsMax = mesh.mBoundsMax;
    uint32_t state = 1;
    inputs.mRandomState = &state;
    const float white[3] = {0, 0, 1};
    FloodPaint(flood, white, mesh, stamps, inputs);
    ASSERT_EQ(stamps.mVertices.size(), 6u);

    const std::vector<uint32_t> texels = DrawAndRead(stamps);
    ASSERT_EQ(texels.size(), size_t(kSize) * kSize);
    // Painted: any colour channel above the cleared black. The four quarters are counted
    // apart, since a flood put through the wrong transforms paints one quarter of the texture.
    size_t painted = 0, quarter[4] = {};
    for (int32_t y = 0; y < kSize; ++y)
        for (int32_t x = 0; x < kSize; ++x)
            if (texels[size_t(y) * kSize + size_t(x)] & 0x00FFFFFFu) {
                ++painted;
                ++quarter[(y >= kSize / 2 ? 2 : 0) + (x >= kSize / 2 ? 1 : 0)];
            }
    EXPECT_GE(painted * 100, size_t(kSize) * kSize * 95) << painted << " of " << kSize * kSize;
    for (int q = 0; q < 4; ++q)
        EXPECT_GE(quarter[q] * 100, size_t(kSize / 2) * (kSize / 2) * 95) << "quarter " << q;
}

// Four unit squares in a row over x = 0 to 4, y = 0 to 1, two triangles each as in MakeGrid, cut
// into two charts at x = 2: squares 0 and 1 map to u = x / 4, v = y / 2 (the top left quarter of
// the texture), squares 2 and 3 mirrored to u = 1 - (x - 2) / 4, v = (1 + y) / 2 (the bottom
// right quarter). The seam's positions are shared, its texture coordinates are not.
void MakeTwoChartStrip(cSkinMesh& mesh)
{
    mesh.Clear();
    for (int32_t y = 0; y <= 1; ++y)
        for (int32_t x = 0; x <= 4; ++x)
            mesh.mPositions.push_back({float(x), float(y), 0.0f});
    // Chart A at 0 to 5 (x = 0..2, y = 0..1), chart B at 6 to 11 (x = 2..4, y = 0..1).
    for (int32_t y = 0; y <= 1; ++y)
        for (int32_t x = 0; x <= 2; ++x)
            mesh.mUvs.push_back({float(x) / 4.0f, float(y) / 2.0f});
    for (int32_t y = 0; y <= 1; ++y)
        for (int32_t x = 2; x <= 4; ++x)
            mesh.mUvs.push_back({1.0f - float(x - 2) / 4.0f, float(1 + y) / 2.0f});
    mesh.mNormals.push_back({0.0f, 0.0f, 1.0f});
    for (int32_t square = 0; square < 4; ++square)
    {
        const bool chartA = square < 2;
        auto uv = [&](int32_t x, int32_t y) { return chartA ? int32_t(y * 3 + x) : int32_t(6 + y * 3 + (x - 2)); };
        const int32_t x = square;
        const int32_t corners[6][2] = {{x, 0}, {x + 1, 0}, {x + 1, 1}, {x, 0}, {x + 1, 1}, {x, 1}};
        for (const auto& c : corners)
        {
            mesh.mCornerPosition.push_back(uint32_t(c[1] * 5 + c[0]));
            mesh.mCornerUv.push_back(uv(c[0], c[1]));
            mesh.mCornerNormal.push_back(0);
        }
    }
    mesh.BuildAdjacency();
}

TEST_F(FloodCoveragePixelTest, AStampAcrossATextureSeamPaintsTheTrianglesUnderItInBothCharts)
{
    cSkinMesh mesh;
    MakeTwoChartStrip(mesh);
    // A unit brush centred at (1.9, 0.5) on triangle 2 (square 1's lower right one): its square
    // spans x = 1.4 to 2.4 over the whole height, so it lies over both triangles of squares 1
    // and 2 and clear of squares 0 (x <= 1) and 3 (x >= 3).
    PaintBrush brush;
    brush.Reset(0);
    brush.mSize = 1.0f;
    const float p[3] = {1.9f, 0.5f, 0.0f}, up[3] = {0, 0, 1}, tu[3] = {1, 0, 0}, tv[3] = {0, 1, 0};
    cPaintStampMesh stamps;
    stamps.AppendStamp(brush, {}, 2, p, up, tu, tv);
    ASSERT_EQ(stamps.mStamps.size(), 1u);
    stamps.BuildStamp(mesh, stamps.mStamps.front());
    stamps.mStamps.clear();

    const std::vector<uint32_t> texels = DrawAndRead(stamps);
    ASSERT_EQ(texels.size(), size_t(kSize) * kSize);
    // Square 1 is u = 0.25 to 0.5, v = 0 to 0.5 in chart A: texels x 16-31, rows 0-31. Square 2
    // is u = 1 to 0.75, v = 0.5 to 1 in chart B: texels x 48-63, rows 32-63. Their edges fall
    // on texel edges, so every texel centre is inside or outside without doubt.
    auto expected = [](int32_t x, int32_t y) {
        return (x >= 16 && x < 32 && y < 32) || (x >= 48 && y >= 32);
    };
    size_t wrong = 0;
    std::string first;
    for (int32_t y = 0; y < kSize; ++y)
        for (int32_t x = 0; x < kSize; ++x)
        {
            const bool painted = (texels[size_t(y) * kSize + size_t(x)] & 0x00FFFFFFu) != 0;
            if (painted != expected(x, y) && wrong++ == 0)
                first = "(" + std::to_string(x) + ", " + std::to_string(y) + ")";
        }
    EXPECT_EQ(wrong, 0u) << "first wrong texel " << first;
}

} // namespace
