/*
 * Copies small pixel patterns between rasters and to and from colour target 0, then reads them
 * back to check every pixel. Each texture and target is created on the fixture's device, and one
 * pattern is carried from step to step, so a later check depends on the copies before it. Sizes
 * and formats that do not match are tried as well and must be refused.
 */
#include "GraphicsDeviceFixture.h"

#include "platform/src/graphics/core/device/target/dx9/Raster.h"
#include "platform/src/graphics/core/device/target/dx9/RasterCopy.h"

#include <vector>

using namespace tz::graphics;

namespace {

using RasterCopyTest = GraphicsDeviceFixture;

// Reads level 0 as 32-bit pixels, so it suits four-byte formats; a 4x2 raster gives 32 / 4 = 8
// words.
std::vector<uint32_t> Read(Raster& raster)
{
    std::vector<uint32_t> pixels(raster.GetLevelSize(0) / 4);
    EXPECT_TRUE(raster.GetPixels(pixels.data(), 0));
    return pixels;
}

} // namespace

TEST_F(RasterCopyTest, CopiesBetweenTargetsAndTheColourTarget)
{
    Raster a{}, b{}, plain{}, small{};
    ASSERT_NE(Raster::Init(&a, 4, 2, 1, kRasterRenderTexture, D3DFMT_A8R8G8B8), nullptr);
    ASSERT_NE(Raster::Init(&b, 4, 2, 1, kRasterRenderTexture, D3DFMT_A8R8G8B8), nullptr);
    ASSERT_NE(Raster::Init(&plain, 4, 2, 1, kRasterTexture, D3DFMT_A8R8G8B8), nullptr);
    ASSERT_NE(Raster::Init(&small, 2, 1, 1, kRasterRenderTexture, D3DFMT_A8R8G8B8), nullptr);
    const std::vector<uint32_t> pattern = {1, 2, 3, 4, 5, 6, 7, 8};
    ASSERT_TRUE(plain.SetPixels(pattern.data(), 0));

    // Between targets; a half-size target takes every other pixel.
    ASSERT_TRUE(CopyRenderTarget(&plain, &a));
    EXPECT_EQ(Read(a), pattern);
    // The 2x1 target samples columns 0 and 2 of row 0, giving 1 and 3; row 1 is skipped.
    ASSERT_TRUE(CopyRenderTarget(&a, &small));
    EXPECT_EQ(Read(small), (std::vector<uint32_t>{1, 3}));
    // A plain copy reads the target back into a texture; sizes must agree.
    Raster copy{};
    ASSERT_NE(Raster::Init(&copy, 4, 2, 1, kRasterTexture, D3DFMT_A8R8G8B8), nullptr);
    ASSERT_TRUE(CopyRaster(&a, &copy));
    EXPECT_EQ(Read(copy), pattern);
    // A 2x1 source into a 4x2 raster is refused here, although CopyRenderTarget scales.
    EXPECT_FALSE(CopyRaster(&small, &copy));
    copy.Release();

    // Onto the colour target and back: a target of the same format is made colour target 0.
    IDirect3DSurface9* backBuffer = nullptr;
    // GetRenderTarget and GetSurfaceLevel both add a reference, hence the two surface releases at
    // the end.
    ASSERT_EQ(mDevice->GetRenderTarget(0, &backBuffer), D3D_OK);
    Raster target{};
    ASSERT_NE(Raster::Init(&target, 8, 4, 1, kRasterRenderTexture, D3DFMT_A8R8G8B8), nullptr);
    IDirect3DSurface9* surface = nullptr;
    ASSERT_EQ(static_cast<IDirect3DTexture9*>(target.Resource())->GetSurfaceLevel(0, &surface), D3D_OK);
    ASSERT_EQ(mDevice->SetRenderTarget(0, surface), D3D_OK);
    ASSERT_TRUE(CopyRasterToColourTarget(&small));
    // Going from 2x1 to 8x4, each source pixel fills a 4x4 block.
    EXPECT_EQ(Read(target), (std::vector<uint32_t>{1, 1, 1, 1, 3, 3, 3, 3, 1, 1, 1, 1, 3, 3, 3, 3,
                                                   1, 1, 1, 1, 3, 3, 3, 3, 1, 1, 1, 1, 3, 3, 3, 3}));
    ASSERT_TRUE(CopyRasterToColourTarget(&plain));
    // The 4x2 pattern was doubled to 8x4 and is now halved again, so it comes back unchanged.
    ASSERT_TRUE(CopyColourTargetToRaster(&b));
    EXPECT_EQ(Read(b), pattern);

    // The back buffer's format (X8R8G8B8) differs: refused.
    ASSERT_EQ(mDevice->SetRenderTarget(0, backBuffer), D3D_OK);
    EXPECT_FALSE(CopyColourTargetToRaster(&b));
    backBuffer->Release();
    surface->Release();
    target.Release();
    a.Release();
    b.Release();
    plain.Release();
    small.Release();
}
