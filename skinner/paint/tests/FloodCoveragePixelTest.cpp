// A flood over a skin whose texture coordinates cover the whole texture paints the whole
// diffuse target: the flood's stamps drawn by the stamp pass on Vulkan, the target read back.
// Skipped where the machine has no Vulkan device.
#include "skinner/paint/SkinPaintFlood.h"
#include "skinner/paint/SkinPainter.h"
#include "skinner/paint/StampPassJob.h"
#include "skinner/paint/tests/PaintMeshes.h"
#include "skinner/paint/tests/PaintTestSupport.h"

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

    cPaintTarget* diffuse = mPainter->GetTarget(kTargetDiffuse);
    ASSERT_NE(diffuse, nullptr);
    ASSERT_TRUE(diffuse->Begin());
    diffuse->Clear(0, 0, 0, 0);
    diffuse->End();

    auto* job = new cStampPassJob(&mContext, &stamps, false);
    job->AddRef();
    bool done = false;
    for (int i = 0; i < 100 && !done; ++i)
        done = job->StepOnce();
    job->Release();
    ASSERT_TRUE(done);

    const std::vector<uint32_t> texels = ReadPixels(diffuse->GetHandle());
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

} // namespace
