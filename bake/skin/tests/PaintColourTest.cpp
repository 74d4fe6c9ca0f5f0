// Paint colours and their one-pixel textures: RGB and HSV (expected values from Python's
// colorsys, scripts/paint_colours.py), the sRGB bytes, and the placeholder maker installed over
// a texture manager on the recording device.
#include "bake/skin/SolidColourTextures.h"

#include "bake/BakePlaceholders.h"
#include "compat/d3d9/D3D9Control.h"
#include "graphics/core/textures/Texture.h"
#include "graphics/core/textures/TextureManager.h"
#include "graphics/mesh/InputState.h"
#include "platform/src/graphics/core/device/target/dx9/DeviceLifetime.h"
#include "platform/src/graphics/core/device/target/dx9/Raster.h"

#include <gtest/gtest.h>

#include <vector>

namespace Skinner {
namespace {

TEST(PaintColourTest, RgbToHsvAndBack)
{
    // Each row is used in both directions on its own: RgbToHsv gets the rgb column and HueToRgb
    // the expected hsv column, so an error in one can't cancel an error in the other. Hue is in
    // degrees. For 0.2, 0.7, 0.4 green is largest and the spread is 0.5, so the hue is 60 x (2 +
    // (0.4 - 0.2) / 0.5) = 144 and the saturation 0.5 / 0.7.
    struct Case
    {
        float rgb[3];
        float hsv[3];
    } cases[] = {
        {{1, 0, 0}, {0, 1, 1}},
        {{0, 0, 1}, {240, 1, 1}},
        {{0.5f, 0.5f, 0.5f}, {0, 0, 0.5f}},
        {{1, 0, 0.5f}, {330, 1, 1}}, // red largest, green below blue
        {{0.2f, 0.7f, 0.4f}, {144, 0.7142857f, 0.7f}},
        {{0.9f, 0.3f, 0.6f}, {330, 0.6666667f, 0.9f}},
    };
    for (const Case& c : cases)
    {
        float hsv[3];
        RgbToHsv(hsv, c.rgb[0], c.rgb[1], c.rgb[2]);
        float rgb[3];
        HueToRgb(rgb, c.hsv[0], c.hsv[1], c.hsv[2]);
        for (int i = 0; i < 3; ++i)
        {
            // Floats near 330 are about 0.00003 apart, so the hue needs a wider tolerance than the
            // colour channels.
            EXPECT_NEAR(hsv[i], c.hsv[i], 1e-4f) << c.rgb[0] << " " << c.rgb[1] << " " << c.rgb[2];
            EXPECT_NEAR(rgb[i], c.rgb[i], 1e-5f) << c.hsv[0];
        }
    }
}

// Reads into a single word, so it suits 1 x 1 textures only; a larger one needs a buffer of its
// full size. A missing texture or raster records a failure and yields 0.
uint32_t Pixel(cTexture* texture)
{
    uint32_t pixel = 0;
    EXPECT_TRUE(texture && texture->GetRaster() && texture->GetRaster()->GetPixels(&pixel, 0));
    return pixel;
}

class SolidTexturesTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        compat::d3d9::ResetConfig();
        ASSERT_EQ(tz::graphics::Initialize(), 1);
        tz::graphics::DeviceSettings settings{};
        settings.InitForResolution(4);
        ASSERT_EQ(tz::graphics::CreateDevice(settings), 1);
        ASSERT_TRUE(mManager.Initialize());
    }
    void TearDown() override
    {
        // The slot and the stored manager pointer are global while the manager dies with the
        // fixture, so they are cleared first. The textures handed out are released next, before
        // the manager and then the device shut down.
        InstallSolidColourTextureMaker(nullptr);
        for (cTexture* t : {mDiffuse, mNormal, mSpecular})
            if (t)
                TexturePtrAssign(t, nullptr);
        EXPECT_TRUE(mManager.Shutdown());
        tz::graphics::Shutdown();
    }

    cTextureManager mManager;
    cTexture* mDiffuse = nullptr;
    cTexture* mNormal = nullptr;
    cTexture* mSpecular = nullptr;
};

TEST_F(SolidTexturesTest, InstalledMakerMakesTheThreeKeyedTextures)
{
    // Holds only because each TearDown uninstalls the maker.
    ASSERT_EQ(BakePlaceholderMakerSlot().mMake, nullptr);
    InstallSolidColourTextureMaker(&mManager);
    ASSERT_NE(BakePlaceholderMakerSlot().mMake, nullptr);
    // Linear 1, 0.5 and 0.0002 encode to 255, 188 and 1.
    const float colour[3] = {1.0f, 0.5f, 0.0002f};
    const uint32_t groups[3] = {0x42622900u, 0x42622901u, 0x42622902u};
    BakePlaceholderMakerSlot().mMake(0x1234u, groups, &mDiffuse, &mNormal, &mSpecular, colour, nullptr, 0);
    for (uint32_t group : groups)
        EXPECT_TRUE(mManager.TextureExists(0x1234u, group)) << std::hex << group;
    ASSERT_NE(mDiffuse, nullptr);
    ASSERT_NE(mNormal, nullptr);
    ASSERT_NE(mSpecular, nullptr);
    // Alpha 0 is the top byte, followed by red FF, green BC (188) and blue 01.
    EXPECT_EQ(Pixel(mDiffuse), 0x00FFBC01u);
    EXPECT_EQ(Pixel(mNormal), 0x80408010u);
    EXPECT_EQ(Pixel(mSpecular), 0x00001000u);
}

// The diffuse placeholder of painted parts, 128 texels a side: the colour all over (linear 1,
// 0.5 and 0.0002 encode to 255, 188 and 1) and a part's rectangle (0.25, 0.5)-(0.5, 0.75) in its
// blue, on the texels whose centre ((x + 0.5) / 128, (y + 0.5) / 128) lies within the rectangle
// grown by a texel: worked by hand, x from 31 to 64 and y from 63 to 96.
TEST_F(SolidTexturesTest, ThePaintedPartsTextureShowsEachPartsRectangleInItsColour)
{
    InstallSolidColourTextureMaker(&mManager);
    ASSERT_NE(BakePlaceholderMakerSlot().mMake, nullptr);
    const float colour[3] = {1.0f, 0.5f, 0.0002f};
    const BakePlaceholderPart part{{0.25f, 0.5f, 0.5f, 0.75f}, {0.0f, 0.0f, 1.0f}};
    // The third group is 0, so mSpecular stays null and TearDown skips it.
    const uint32_t groups[3] = {0x42622900u, 0x42622901u, 0};
    BakePlaceholderMakerSlot().mMake(0x1234u, groups, &mDiffuse, &mNormal, &mSpecular, colour, &part, 1);
    ASSERT_NE(mDiffuse, nullptr);
    EXPECT_TRUE(mManager.TextureExists(0x1234u, 0x42622900u));
    ASSERT_NE(mDiffuse->GetRaster(), nullptr);
    // The sizes are asserted before the read because the buffer below holds exactly 128 x 128
    // pixels.
    ASSERT_EQ(mDiffuse->GetRaster()->width, 128u);
    ASSERT_EQ(mDiffuse->GetRaster()->height, 128u);
    std::vector<uint32_t> pixels(128 * 128);
    ASSERT_TRUE(mDiffuse->GetRaster()->GetPixels(pixels.data(), 0));
    for (uint32_t y = 0; y < 128; ++y)
        for (uint32_t x = 0; x < 128; ++x)
        {
            // In texels the rectangle's left edge is 0.25 x 128 = 32, grown to 31: centre 31.5 is
            // inside, 30.5 is not. Its right edge is 64, grown to 65: centre 64.5 is inside, 65.5
            // is not.
            const bool inside = x >= 31 && x <= 64 && y >= 63 && y <= 96;
            ASSERT_EQ(pixels[y * 128 + x], inside ? 0x000000FFu : 0x00FFBC01u) << x << ", " << y;
        }
}

TEST_F(SolidTexturesTest, GroupZeroMakesNothingAndLeavesItsOutAlone)
{
    const float colour[3] = {0.25f, 0.25f, 0.25f};
    // Calls the functions directly, with no maker installed. The alpha byte outlives the test, so
    // it goes back to 0 straight after the call; otherwise tests expecting alpha 0 could fail.
    PaintAlphaByte() = 0x7F;
    EXPECT_TRUE(MakeSolidColourTextures(mManager, 0x99u, 0x10u, 0x11u, 0, &mDiffuse, &mNormal, &mSpecular, colour));
    PaintAlphaByte() = 0;
    // Linear 0.25 encodes to about 0.537, and 0.537 x 255 rounds to 137, which is 0x89 in each
    // channel under the alpha 0x7F.
    EXPECT_EQ(Pixel(mDiffuse), 0x7F898989u);
    EXPECT_EQ(mSpecular, nullptr);
    EXPECT_FALSE(mManager.TextureExists(0x99u, 0));
    EXPECT_FALSE(MakeSolidTexture(mManager, 0x99u, 0, 0xFFFFFFFFu, &mSpecular));
    EXPECT_EQ(mSpecular, nullptr);
}

} // namespace
} // namespace Skinner
