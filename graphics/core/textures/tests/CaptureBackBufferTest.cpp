// The back buffer's pixels: read straight when it has the asked size and format 21 (or 22,
// with alpha 255), else through a stretch onto the scratch texture.
#include "graphics/core/textures/Texture.h"
#include "graphics/core/textures/TextureManager.h"
#include "graphics/core/textures/TextureUtilities.h"

#include "compat/d3d9/D3D9Control.h"
#include "compat/d3d9/d3d9.h"
#include "platform/src/graphics/core/device/target/dx9/Camera.h"
#include "platform/src/graphics/core/device/target/dx9/DeviceLifetime.h"
#include "platform/src/graphics/core/device/target/dx9/Raster.h"
#include "platform/src/graphics/core/device/target/dx9/tzgdrvgraph.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

using OV::Graphics::CaptureBackBuffer;

class CaptureBackBufferTest : public ::testing::TestWithParam<D3DFORMAT>
{
protected:
    void SetUp() override
    {
        compat::d3d9::ResetConfig();
        compat::d3d9::GetConfig().adapters[0].displayMode.Format = GetParam();
        ASSERT_EQ(tz::graphics::Initialize(), 1);
        tz::graphics::DeviceSettings settings{};
        settings.InitForResolution(4); // 640 x 480
        ASSERT_EQ(tz::graphics::CreateDevice(settings), 1);
        ASSERT_TRUE(mTextures.Initialize());
        // The back buffer cleared to one colour.
        tz::graphics::Camera camera;
        tz::graphics::Camera::Init(&camera);
        camera.SetTarget(0, &tz::graphics::Driver().backBuffer);
        camera.viewport = {0, 0, 640, 480, 0.0f, 1.0f};
        const float colour[4] = {1.0f, 0.0f, 1.0f, 1.0f};
        ASSERT_NE(camera.BeginUpdate(), 0);
        camera.Clear(colour, tz::graphics::kClearColour);
        camera.EndUpdate();
    }
    void TearDown() override
    {
        mTextures.Shutdown();
        tz::graphics::DestroyDevice();
        tz::graphics::Shutdown();
        for (const std::string& fault : compat::d3d9::Faults())
            ADD_FAILURE() << "device fault: " << fault;
    }
    cTextureManager mTextures;
};

TEST_P(CaptureBackBufferTest, TheBackBufferIsReadStraightOrThroughTheScratchTexture)
{
    const bool straight = GetParam() == D3DFMT_A8R8G8B8;
    ASSERT_EQ(tz::graphics::Driver().backBuffer.format, uint32_t(GetParam()));
    // Magenta with alpha 255 at the back buffer's size, with no scratch texture and no stretch.
    const uint32_t magenta = 0xFFFF00FFu;
    std::vector<uint32_t> full(640 * 480, 0);
    compat::d3d9::ClearCallLog();
    ASSERT_TRUE(CaptureBackBuffer(&mTextures, 640, 480, full.data(), nullptr));
    EXPECT_EQ(full.front(), magenta);
    EXPECT_EQ(full.back(), magenta);
    EXPECT_EQ(compat::d3d9::CountCalls("StretchRect"), 0u);

    // Another size: through the scratch texture of that size, which must be format 21.
    cTexture* scratch = mTextures.CreateTexture(64, 48, 1, tz::graphics::kRasterRenderTexture, 21, 0);
    cTexture* wrongSize = mTextures.CreateTexture(32, 48, 1, tz::graphics::kRasterRenderTexture, 21, 0);
    ASSERT_TRUE(scratch && wrongSize);
    std::vector<uint32_t> small(64 * 48, 0);
    EXPECT_FALSE(CaptureBackBuffer(&mTextures, 64, 48, small.data(), nullptr));
    EXPECT_FALSE(CaptureBackBuffer(&mTextures, 64, 48, small.data(), wrongSize));
    compat::d3d9::ClearCallLog();
    // The headless device stretches only between equal formats: from X8R8G8B8 it refuses.
    ASSERT_EQ(CaptureBackBuffer(&mTextures, 64, 48, small.data(), scratch), straight);
    if (straight) {
        const std::vector<compat::d3d9::Call> stretches = compat::d3d9::CallsNamed("StretchRect");
        ASSERT_EQ(stretches.size(), 1u);
        EXPECT_EQ(stretches[0].args.back(), 2u) << "D3DTEXF_LINEAR";
        EXPECT_EQ(small.front(), magenta);
        EXPECT_EQ(small.back(), magenta);
    }
    EXPECT_FALSE(CaptureBackBuffer(&mTextures, 64, 48, nullptr, scratch));
}

INSTANTIATE_TEST_SUITE_P(BackBufferFormats, CaptureBackBufferTest,
                         ::testing::Values(D3DFMT_A8R8G8B8, D3DFMT_X8R8G8B8));

} // namespace
