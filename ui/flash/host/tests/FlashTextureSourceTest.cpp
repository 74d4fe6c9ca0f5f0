/*
 * Checks that the texture manager, seen through the source interface, hands out a device texture
 * with its size. The fixture needs graphics first, then a device, then the manager, because the
 * placeholder textures looked up here live on that device.
 */
#include "ui/flash/host/FlashTextureSource.h"

#include "compat/d3d9/D3D9Control.h"
#include "graphics/core/textures/TextureManager.h"
#include "platform/src/graphics/core/device/target/dx9/DeviceLifetime.h"

#include <gtest/gtest.h>

namespace {

// The texture manager on a device, with only its placeholders.
class FlashTextureSourceTest : public ::testing::Test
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
        // The manager goes down before the graphics it was initialized on.
        EXPECT_TRUE(mManager.Shutdown());
        tz::graphics::Shutdown();
    }
    cTextureManager mManager;
};

TEST_F(FlashTextureSourceTest, AGameTextureIsHandedOverAsItsDeviceTextureAndSize)
{
    cTextureManagerSource source(&mManager);
    cFlashGameTexture found;
    ASSERT_TRUE(source.FindTexture(cTextureManager::kWhiteTexture, cTextureManager::kPlaceholderGroup, found));
    EXPECT_NE(found.mpDeviceTexture, nullptr);
    EXPECT_GT(found.mWidth, 0);
    EXPECT_GT(found.mHeight, 0);

    // A failed search must leave the result without a device texture.
    cFlashGameTexture none;
    EXPECT_FALSE(source.FindTexture(0x12345678, 0x9ABC, none));
    EXPECT_EQ(none.mpDeviceTexture, nullptr);
    // A source without a manager is allowed and answers false, even for a texture that exists.
    cTextureManagerSource nothing(nullptr);
    EXPECT_FALSE(nothing.FindTexture(cTextureManager::kWhiteTexture, cTextureManager::kPlaceholderGroup, none));
}

} // namespace
