/*
 * Drives a paint target through creation, drawing, clearing, triangle reservation, a failed start
 * and a surface swap, and checks what reached the headless device. Drawing and clearing happen
 * between Begin and End, and results are read from three places: the target's own getters, the
 * device mirror's render states and textures, and pixels read back through the fixture. Materials
 * made by the fixture carry distinct source-blend tags, so one render state tells which material
 * drew.
 */
#include "skinner/paint/PaintTarget.h"

#include "skinner/paint/tests/PaintTestSupport.h"

#include "graphics/core/renderer/draw/BufferDraw.h"
#include "platform/src/graphics/core/device/target/dx9/Camera.h"

using namespace Skinner;
using namespace Skinner::Testing;

namespace {

// These index the mirror's renderStates array; 19 is also the state that MakeMaterial writes its
// tag into.
constexpr uint32_t kSourceBlend = 19;
constexpr uint32_t kColourWrite = 168;

class PaintTargetTest : public PaintGraphicsTest
{
};

TEST_F(PaintTargetTest, TheCameraLooksAtTheUnitSquareFromItsCentre)
{
    struct Case
    {
        bool offset;
        float x, y;
    };
    // With the pixel-centre offset the camera moves by half a texel: 0.5 + 0.5 / 64 and
    // 0.5 + 0.5 / 32.
    for (const Case& c : {Case{false, 0.5f, 0.5f}, Case{true, 0.5078125f, 0.515625f}})
    {
        // The property is set before a new target is created, so each case gets a camera made
        // under its own setting.
        AppPropertyList().SetBool(kPropPixelCentreOffset, c.offset);
        cPaintTarget target;
        ASSERT_TRUE(target.Create(64, 32));
        const tz::graphics::Camera& camera = *target.GetCamera();
        EXPECT_FLOAT_EQ(camera.frame.m[3][0], c.x);
        EXPECT_FLOAT_EQ(camera.frame.m[3][1], c.y);
        EXPECT_FLOAT_EQ(camera.frame.m[3][2], -2.0f);
        EXPECT_EQ(camera.frame.m[0][0], -1.0f);
        EXPECT_EQ(camera.frame.m[1][1], -1.0f);
        EXPECT_EQ(camera.frame.m[2][2], 1.0f);
        EXPECT_EQ(camera.projection, tz::graphics::kProjectionParallel);
        EXPECT_EQ(camera.viewport.Width, 64u);
        EXPECT_EQ(camera.viewport.Height, 32u);
        EXPECT_EQ(target.GetChannelMask(), kChannelAll);
        EXPECT_NE(target.GetTexture(), nullptr);
        EXPECT_EQ(target.GetWidth(), 64u);
    }
}

TEST_F(PaintTargetTest, WithoutAMaterialTheBoundTexturesChooseTheDefault)
{
    MakeMaterial(kMaterialFlatColour, 2);
    MakeMaterial(kMaterialTexturedCopy, 3, 1);
    cPaintTarget target;
    ASSERT_TRUE(target.Create(16, 16));
    ASSERT_TRUE(target.Begin());
    const float lo[2] = {0, 0}, hi[2] = {1, 1};
    target.DrawRect(lo, hi, 0xFFFFFFFF);
    EXPECT_EQ(target.GetMaterial(), kMaterialFlatColour);
    EXPECT_EQ(Mirror().renderStates[kSourceBlend], 2u);

    tz::graphics::Raster* white = Textures()->GetTexture(cTextureManager::kWhiteTexture,
                                                         cTextureManager::kPlaceholderGroup, 0)->GetRaster();
    // The first draw left the flat-colour material selected, as the check above shows. Going back
    // to 0 lets the next draw choose again, this time with a texture bound.
    target.SetMaterial(0);
    target.SetTexture(0, white);
    target.DrawRect(lo, hi, 0xFFFFFFFF);
    EXPECT_EQ(target.GetMaterial(), kMaterialTexturedCopy);
    EXPECT_EQ(Mirror().renderStates[kSourceBlend], 3u);
    EXPECT_EQ(BlockOf(kMaterialTexturedCopy)->GetTexture(0), white) << "sampler 0 gets the bound raster";
    // The draw sampled it: the device held it on stage 0, and so did the driver's record, by
    // which the shader picks its texture fragments.
    EXPECT_EQ(Mirror().textures[0], white->Texture());
    EXPECT_EQ(tz::graphics::Driver().requested.textures[0], white);
    target.End();
    EXPECT_EQ(compat::d3d9::CountCalls("DrawPrimitive"), 2u);
}

TEST_F(PaintTargetTest, AnAlphaOnlyClearKeepsColourAndEndRestoresTheDeviceMask)
{
    cPaintTarget target;
    ASSERT_TRUE(target.Create(8, 8));
    ASSERT_TRUE(target.Begin());
    // This leaves 0x00FF0000 in the target. The masked clear below asks for opaque cyan but may
    // write alpha alone, giving 0xFFFF0000; had the mask been ignored, the pixels would read
    // 0xFF00FFFF.
    target.Clear(1.0f, 0.0f, 0.0f, 0.0f); // opaque-less red everywhere
    target.SetChannelMask(false, false, false, true);
    target.Clear(0.0f, 1.0f, 1.0f, 1.0f);
    EXPECT_EQ(Mirror().renderStates[kColourWrite], kChannelAlpha);
    target.End();
    EXPECT_EQ(Mirror().renderStates[kColourWrite], kChannelAll) << "the mask saved by Begin";
    const std::vector<uint32_t> pixels = ReadPixels(target.GetHandle());
    ASSERT_EQ(pixels.size(), 64u);
    for (uint32_t p : pixels)
        ASSERT_EQ(p, 0xFFFF0000u);
}

TEST_F(PaintTargetTest, BeginTrianglesReservesAtMostAThirdOfTheStream)
{
    cPaintTarget target;
    ASSERT_TRUE(target.Create(8, 8));
    ASSERT_TRUE(target.Begin());
    const int32_t third = int32_t(Materials::kBufferDrawVertices / 3);
    // Asking for 500 more than the limit grants the limit itself, so a caller must emit no more
    // than the returned count.
    EXPECT_EQ(target.BeginTriangles(third + 500), third);
    target.Flush();
    EXPECT_EQ(target.BeginTriangles(7), 7);
    target.Flush();
    target.End();
}

TEST_F(PaintTargetTest, AFailedBeginLeavesTheDrawingCallsAndEndInert)
{
    cPaintTarget target;
    ASSERT_TRUE(target.Create(8, 8));
    // Marking the cached viewport as invalid makes Begin send SetViewport to the device, where the
    // injected failure is waiting.
    tz::graphics::Driver().camera.viewportValid = false;
    compat::d3d9::FailNth("SetViewport", 1, D3DERR_INVALIDCALL);
    EXPECT_FALSE(target.Begin());
    compat::d3d9::ClearCallLog();
    const float lo[2] = {0, 0}, hi[2] = {1, 1};
    target.SetChannelMask(false, false, false, true);
    target.Clear(1, 1, 1, 1);
    target.DrawRect(lo, hi, 0xFFFFFFFF);
    EXPECT_EQ(target.BeginTriangles(3), 0);
    target.End();
    // The log was cleared after the failed Begin, so an entry here would come from the calls
    // above. gtest evaluates the streamed message on failure alone, when the log has a front
    // element.
    EXPECT_TRUE(compat::d3d9::CallLog().empty()) << compat::d3d9::CallLog().front().name;
    // The next Begin works again.
    EXPECT_TRUE(target.Begin());
    target.End();
}

TEST_F(PaintTargetTest, SwapSurfacesExchangesTheSurfacesButNotTheDrawingState)
{
    cPaintTarget a, b;
    ASSERT_TRUE(a.Create(8, 8));
    ASSERT_TRUE(b.Create(16, 16));
    a.SetChannelMask(true, false, false, false);
    cTexture* ta = a.GetTexture();
    cTexture* tb = b.GetTexture();
    const RenderTargetHandle ha = a.GetHandle();
    cPaintTarget::SwapSurfaces(a, b);
    EXPECT_EQ(a.GetTexture(), tb);
    EXPECT_EQ(b.GetTexture(), ta);
    EXPECT_EQ(b.GetHandle(), ha);
    EXPECT_EQ(a.GetWidth(), 16u);
    // The mask stays with the object: a keeps red although it now holds the 16 by 16 surface, and
    // b keeps all channels on the surface that came from a.
    EXPECT_EQ(a.GetChannelMask(), kChannelRed);
    EXPECT_EQ(b.GetChannelMask(), kChannelAll);
}

} // namespace
