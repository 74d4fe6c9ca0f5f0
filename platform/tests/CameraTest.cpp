/*
 * Checks how a camera turns its frame and lens settings into view and projection matrices, and how
 * it binds targets, viewport and clears on the device. Matrix tests only read the returned values,
 * while the others compare the device call log and the driver's shared state. BeginUpdate makes a
 * camera current and skips device calls whose values are already set, and EndUpdate leaves no
 * camera current.
 */
#include "GraphicsFixture.h"

#include <cmath>

using namespace tz::graphics;
using compat::d3d9::CallsNamed;

namespace {

class CameraTest : public GraphicsFixture
{
protected:
    void SetUp() override
    {
        // The base set-up has to run first, because the driver's back buffer and depth buffer are
        // used as targets right below. Slot 0 takes colour and slot 4 takes depth.
        GraphicsFixture::SetUp();
        Camera::Init(&mCamera);
        mCamera.SetTarget(0, &Driver().backBuffer);
        mCamera.SetTarget(4, &Driver().depthBuffer);
        mCamera.viewport = {0, 0, 64, 32, 0.0f, 1.0f};
    }
    Camera mCamera;
};

TEST_F(CameraTest, ParallelProjection)
{
    mCamera.projection = kProjectionParallel;
    mCamera.farPlane = 11.0f;
    mCamera.offsetX = 0.5f;
    mCamera.scaleX = 2.0f;
    D3DMATRIX view, p;
    mCamera.ComputeMatrices(&view, &p);
    // The near plane is 1 here, so the depth range is 11 - 1 = 10. Parallel depth is (z - 1) / 10,
    // giving 0.1 and -0.1; perspective below gives 11 / 10 = 1.1 and -1.1.
    EXPECT_FLOAT_EQ(p.m[2][2], 0.1f);
    EXPECT_FLOAT_EQ(p.m[3][2], -0.1f);
    EXPECT_EQ(p.m[2][3], 0.0f);
    EXPECT_EQ(p.m[3][3], 1.0f);
    // Offset 0.5 times scale 2 gives a shear of 1 per unit of depth. The translation of -1 cancels
    // it at z = 1, the near plane.
    EXPECT_EQ(p.m[2][0], 1.0f);
    EXPECT_EQ(p.m[3][0], -1.0f);
    mCamera.projection = kProjectionPerspective;
    mCamera.ComputeMatrices(&view, &p);
    EXPECT_FLOAT_EQ(p.m[2][2], 1.1f);
    EXPECT_FLOAT_EQ(p.m[3][2], -1.1f);
    EXPECT_EQ(p.m[2][3], 1.0f);
    mCamera.projection = kProjectionInfiniteFar;
    mCamera.ComputeMatrices(&view, &p);
    // As the far plane grows, far / (far - near) tends to 1, so the stored far plane of 11 no
    // longer has any effect.
    EXPECT_EQ(p.m[2][2], 1.0f);
    EXPECT_EQ(p.m[3][2], -1.0f);
}

TEST_F(CameraTest, ViewIsTheMirroredInverseOfTheFrame)
{
    // A camera at (1, 2, 3) looking down -x: right = z, up = y, at = -x.
    mCamera.frame = {{{0, 0, 1, 0}, {0, 1, 0, 0}, {-1, 0, 0, 0}, {1, 2, 3, 1}}};
    D3DMATRIX v, p;
    mCamera.ComputeMatrices(&v, &p);
    // The camera position maps to the origin; a point one unit along "at" to (0, 0, 1).
    auto apply = [&](float x, float y, float z, float out[3]) {
        // Points are row vectors, so the translation sits in row 3.
        for (int j = 0; j < 3; ++j)
            out[j] = x * v.m[0][j] + y * v.m[1][j] + z * v.m[2][j] + v.m[3][j];
    };
    float o[3];
    apply(1, 2, 3, o);
    // EXPECT_FLOAT_EQ allows only a few units in the last place, which is almost nothing near
    // zero. Adding 1 to both sides lets ordinary rounding pass.
    EXPECT_FLOAT_EQ(o[0] + 1.0f, 1.0f);
    EXPECT_FLOAT_EQ(o[2] + 1.0f, 1.0f);
    apply(0, 2, 3, o);
    EXPECT_FLOAT_EQ(o[2], 1.0f);
    apply(1, 2, 4, o);
    EXPECT_FLOAT_EQ(o[0], -1.0f) << "x is mirrored";
    EXPECT_EQ(v.m[3][3], 1.0f);
    EXPECT_EQ(v.m[0][3], 0.0f);
}

TEST_F(CameraTest, BeginUpdateCachesTargetsAndViewport)
{
    compat::d3d9::ClearCallLog();
    ASSERT_EQ(mCamera.BeginUpdate(), 1);
    EXPECT_EQ(GetCurrentCamera(), &mCamera);
    EXPECT_EQ(Driver().changed & kChangedCamera, kChangedCamera);
    ASSERT_EQ(mCamera.BeginUpdate(), 1);
    // So small a change in depth range counts as no change, so this third update sends no
    // viewport.
    mCamera.viewport.MinZ = 1e-8f;
    ASSERT_EQ(mCamera.BeginUpdate(), 1);
    EXPECT_EQ(Calls("SetViewport"), 1u);
    EXPECT_EQ(Calls("SetRenderTarget"), 0u) << "the back buffer is already target 0";
    EXPECT_EQ(Calls("SetDepthStencilSurface"), 0u);
    mCamera.viewport.Width = 1000; // the device refuses it
    EXPECT_EQ(mCamera.BeginUpdate(), 0);
    mCamera.viewport.Width = 64;
    EXPECT_EQ(mCamera.BeginUpdate(), 1);
    // The three calls are the first viewport, the refused one and the 64-wide one sent again.
    // After a refusal the earlier viewport is not assumed to be still set.
    EXPECT_EQ(Calls("SetViewport"), 3u) << "the refused viewport was not kept as current";
    EXPECT_EQ(mCamera.EndUpdate(), 1);
    EXPECT_EQ(GetCurrentCamera(), nullptr);
}

TEST_F(CameraTest, RenderTextureTargetsUseTheirLevelSurfaceAndStoredFace)
{
    Raster target{}, cube{};
    ASSERT_NE(Raster::Init(&target, 64, 32, 1, kRasterRenderTexture, D3DFMT_A8R8G8B8), nullptr);
    ASSERT_NE(Raster::Init(&cube, 16, 16, 1, kRasterRenderTexture | kRasterCube, D3DFMT_A8R8G8B8), nullptr);
    mCamera.SetTarget(0, &target);
    ASSERT_EQ(mCamera.BeginUpdate(), 1);
    IDirect3DSurface9* level = nullptr;
    static_cast<IDirect3DTexture9*>(target.Resource())->GetSurfaceLevel(0, &level);
    EXPECT_EQ(Mirror().renderTargets[0], level);
    // GetSurfaceLevel added a reference, which has to be given back once the pointer has been
    // compared.
    level->Release();
    ASSERT_EQ(mCamera.BeginUpdate(), 1);
    EXPECT_EQ(Calls("SetRenderTarget"), 1u);
    cube.face = 3;
    mCamera.SetTarget(0, &cube);
    // The viewport must shrink with the target, since 64 by 32 does not fit a 16 by 16 cube face.
    mCamera.viewport = {0, 0, 16, 16, 0.0f, 1.0f};
    ASSERT_EQ(mCamera.BeginUpdate(), 1);
    EXPECT_EQ(CallsNamed("GetCubeMapSurface").back().args[1], 3u);
    // Puts the back buffer back before the rasters are released, so the device no longer has their
    // surfaces bound.
    mCamera.SetTarget(0, &Driver().backBuffer);
    mCamera.viewport = {0, 0, 64, 32, 0.0f, 1.0f};
    ASSERT_EQ(mCamera.BeginUpdate(), 1);
    target.Release();
    cube.Release();
}

TEST_F(CameraTest, ClearConvertsTheColourAndClearsStencilOnlyWithAStencilFormat)
{
    const float colour[4] = {1.0f, 0.5f, 0.0f, 1.0f};
    mCamera.stencilClear = 9;
    ASSERT_EQ(mCamera.Clear(colour, kClearColour | kClearDepth | kClearStencil), 1);
    auto clear = CallsNamed("Clear").back();
    EXPECT_EQ(clear.args[2], uint64_t(D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER | D3DCLEAR_STENCIL));
    // The colour is packed as ARGB and truncated: 0.5 * 255 = 127.5 becomes 127, or 0x7F.
    EXPECT_EQ(clear.args[3], 0xFFFF7F00u);
    EXPECT_EQ(clear.args[5], 9u);
    std::vector<uint32_t> pixels(64 * 32);
    ASSERT_EQ(Driver().backBuffer.GetPixels(pixels.data(), 0), 1);
    EXPECT_EQ(pixels[100], 0xFFFF7F00u);
    mCamera.SetTarget(4, nullptr);
    ASSERT_EQ(mCamera.Clear(colour, kClearDepth), 1);
    EXPECT_EQ(CallsNamed("Clear").back().args[2], 0u) << "no depth target, nothing to clear";
}

class CameraD16Test : public CameraTest
{
    void Configure() override { depthFormat = D3DFMT_D16; }
};

TEST_F(CameraD16Test, StencilIsNotClearedWithoutStencilBits)
{
    // D16 has no stencil bits, and Direct3D 9 rejects a stencil clear without them, so the flag
    // must be dropped. The colour may be null because no colour clear is asked for.
    ASSERT_EQ(mCamera.Clear(nullptr, kClearDepth | kClearStencil), 1);
    EXPECT_EQ(CallsNamed("Clear").back().args[2], uint64_t(D3DCLEAR_ZBUFFER));
}

} // namespace
