// Where the stamp pass's paint lands on the diffuse target, drawn on Vulkan and read back: a
// flood over a skin whose texture coordinates cover the whole texture paints all of it, and a
// particle's stamp over a texture seam paints only the triangles under it, each in its own
// chart, and a distribute's placements paint their triangles in both charts. Skipped where the
// machine has no Vulkan device.
#include "skinner/paint/SkinPaintFlood.h"
#include "skinner/paint/SkinPainter.h"
#include "skinner/paint/StampPassJob.h"
#include "skinner/paint/tests/PaintMeshes.h"
#include "skinner/paint/tests/PaintTestSupport.h"
#include "skinner/paint/DistributePlacement.h"
#include "skinner/paint/PaintStampMesh.h"
#include "skinner/paint/SkinPaintDistribute.h"
#include "skinner/paint/SkinPaintParticle.h"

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
        // Targets without the pixel-centre offset: (u, v) is drawn on texel (u x size, v x size).
        AppPropertyList().SetBool(kPropPixelCentreOffset, false);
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
    // Texel (x, y) is drawn when the point (x, y) lies inside, or on a top or left edge. Square 1
    // is u = 0.25 to 0.5, v = 0 to 0.5 in chart A: texels x 16-31, rows 0-31. Square 2 is u = 1
    // to 0.75, v = 0.5 to 1 in chart B: texels x 48-63, rows 32-63.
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

// An ordered distribute over the two-chart strip, each placement left as a small stamp at its
// point. Triangle 2s is square s's lower right one, centroid (s + 2/3, 1/3); triangle 2s + 1 its
// upper left one, centroid (s + 1/3, 2/3). Centroids of one square lie sqrt(2)/3 (about 0.47)
// apart, of neighbouring squares at least sqrt(10)/3: spacing 0.5 covers the partner only, so
// the placements are triangles 0, 2, 4 and 6 (the first three under limit 3).
TEST_F(FloodCoveragePixelTest, AnOrderedDistributePaintsThePlacedTrianglesInBothCharts)
{
    cSkinMesh mesh;
    MakeTwoChartStrip(mesh);
    auto* particle = new SkinPaintParticleDescription();
    particle->AddRef();
    struct Case
    {
        int32_t limit;
        std::vector<int32_t> placed;
        size_t texels; // painted texels, from a rasterisation of the placed UV triangles
    };
    // Counts from a rasterisation of the placed triangles by the rules below in Python: chart
    // A's lower right triangles take 256 texels each, chart B's mirrored ones 272.
    for (const Case& c : {Case{-1, {0, 2, 4, 6}, 1056}, Case{3, {0, 2, 4}, 784}})
    {
        SkinPaintDistributeDescription distribute;
        distribute.mParticleIndex = 0;
        distribute.mSpacing = 0.5f;
        distribute.mLimit = c.limit;
        distribute.mOrdered = 1;
        cPaintStampMesh stamps;
        std::vector<int32_t> placed;
        uint32_t state = 1;
        DistributePlacementInputs in;
        in.mMesh = &mesh;
        in.mRandomState = &state;
        in.mParticle = [&](int32_t index) { return index == 0 ? particle : nullptr; };
        in.mSpawn = [&](SkinPaintParticleDescription*, int32_t t, float u, float v, uint32_t) {
            placed.push_back(t);
            // The point at (u, v) from corner 0 towards corners 1 and 2, under a brush far
            // smaller than the triangle.
            float p[3] = {};
            for (int32_t k = 0; k < 3; ++k)
            {
                const SkinVector3& q = mesh.mPositions[mesh.mCornerPosition[size_t(3 * t + k)]];
                const float w = k == 0 ? 1.0f - u - v : k == 1 ? u : v;
                p[0] += w * q.x, p[1] += w * q.y, p[2] += w * q.z;
            }
            PaintBrush brush;
            brush.Reset(0);
            brush.mSize = 0.05f;
            const float up[3] = {0, 0, 1}, tu[3] = {1, 0, 0}, tv[3] = {0, 1, 0};
            stamps.AppendStamp(brush, {}, t, p, up, tu, tv);
        };
        EXPECT_EQ(RunDistributePlacement(distribute, in), int32_t(c.placed.size())) << c.limit;
        EXPECT_EQ(placed, c.placed) << c.limit;
        for (const PaintStamp& stamp : stamps.mStamps)
            stamps.BuildStamp(mesh, stamp);
        stamps.mStamps.clear();

        const std::vector<uint32_t> texels = DrawAndRead(stamps);
        ASSERT_EQ(texels.size(), size_t(kSize) * kSize);
        // Expected: texel (x, y) is drawn when the point (x, y) lies inside the texture-space
        // image of a placed triangle, or on its top edge (level, inside below) or a left edge
        // (inside to the right).
        auto inside = [&](float x, float y) {
            for (int32_t t : c.placed)
            {
                float u[3], v[3];
                for (int32_t k = 0; k < 3; ++k)
                {
                    const SkinVector2& q = mesh.mUvs[size_t(mesh.mCornerUv[size_t(3 * t + k)])];
                    u[k] = q.x * kSize, v[k] = q.y * kSize;
                }
                bool in = true;
                for (int32_t k = 0; k < 3 && in; ++k)
                {
                    const int32_t n = (k + 1) % 3, o = (k + 2) % 3;
                    auto side = [&](float px, float py) {
                        return (u[n] - u[k]) * (py - v[k]) - (v[n] - v[k]) * (px - u[k]);
                    };
                    const float sign = side(u[o], v[o]) > 0 ? 1.0f : -1.0f;
                    const float e = sign * side(x, y);
                    const bool topOrLeft = v[n] == v[k] ? v[o] > v[k] : sign * side(u[k] + 1.0f, v[k]) > 0;
                    in = e > 0 || (e == 0 && topOrLeft);
                }
                if (in)
                    return true;
            }
            return false;
        };
        size_t wrong = 0, painted = 0;
        std::string first;
        for (int32_t y = 0; y < kSize; ++y)
            for (int32_t x = 0; x < kSize; ++x)
            {
                const bool on = (texels[size_t(y) * kSize + size_t(x)] & 0x00FFFFFFu) != 0;
                painted += on;
                if (on != inside(float(x), float(y)) && wrong++ == 0)
                    first = "(" + std::to_string(x) + ", " + std::to_string(y) + ")";
            }
        EXPECT_EQ(wrong, 0u) << "limit " << c.limit << ", first wrong texel " << first;
        EXPECT_EQ(painted, c.texels) << c.limit;
    }
    particle->Release();
}

} // namespace
