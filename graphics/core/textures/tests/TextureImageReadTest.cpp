// The texture manager's image reads: level 0 of a texture's raster as an image, at once or
// through an operation the renderer runs before the layers of the next frame, whose message
// carries the image, the key and the raster.
#include "graphics/core/textures/TextureManager.h"

#include "Core/AxlKernel/messaging/MessageBasicRC.h"
#include "Core/AxlKernel/messaging/MessageServer.h"
#include "app/kernel/AppServiceTables.h"
#include "compat/d3d9/D3D9Control.h"
#include "graphics/core/renderer/Renderer.h"
#include "graphics/core/renderer/tests/support/TestViewer.h"
#include "graphics/core/textures/Texture.h"
#include "graphics/core/textures/ImageData.h"
#include "platform/src/graphics/core/device/target/dx9/Raster.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// Stored low byte first, these codes spell D, X, T and 1 or 5.
constexpr uint32_t kDXT1 = 0x31545844, kDXT5 = 0x35545844;

// What reached the handler of one message id.
struct Received
{
    std::vector<uint8_t> pixels;
    // No image uses -100, while -1 is a real format value, so this shows that no image arrived.
    int32_t format = -100;
    uint32_t width = 0, height = 0, group = 0, instance = 0;
    void* raster = nullptr;
    int32_t count = 0;
};

// Keeps copies of what a message carried, because the image belongs to the message and may be gone
// when the test looks at it.
class cRecordingHandler final : public Zo::Messaging::IHandler
{
public:
    bool HandleMessage(uint32_t, Zo::Messaging::IMessageRC* message) override
    {
        // The cast is unchecked, so this handler may only be registered for ids whose messages are
        // of this class.
        auto* basic = static_cast<OV::MessageBasicRC*>(message);
        // Counted before the image is looked at, so a message without one is still noticed.
        ++mReceived.count;
        if (const cImageData* image = basic->GetObjectParam<cImageData>(0)) {
            mReceived.pixels = image->mPixels;
            mReceived.format = image->mFormat;
            mReceived.width = image->mWidth;
            mReceived.height = image->mHeight;
        }
        mReceived.group = basic->GetUInt32(1);
        mReceived.instance = basic->GetUInt32(2);
        mReceived.raster = basic->GetPointer(3);
        return true;
    }
    Received mReceived;
};

class TextureImageReadTest : public ::testing::Test
{
protected:
    // The order matters: the renderer is initialised with the message server, and the texture
    // manager starts once the renderer is current and has a device. The previous globals are kept
    // so that TearDown can put them back.
    void SetUp() override
    {
        compat::d3d9::ResetConfig();
        ASSERT_TRUE(mServer.Init());
        mPreviousServer = GetMessageManager();
        SetMessageManager(&mServer);
        ASSERT_TRUE(mRenderer.Initialize(&mServer));
        ASSERT_TRUE(mRenderer.CreateDevice(64, 32, false));
        mPreviousRenderer = GetRenderer();
        SetRenderer(&mRenderer);
        ASSERT_TRUE(mTextures.Initialize());
        mRenderer.SetViewer(0, &mViewer);
    }
    // Undoes SetUp from the end: textures go while the renderer still exists, and the message
    // server goes last. Device faults are collected after all of that, so those raised during
    // shutdown fail the test too.
    void TearDown() override
    {
        mRenderer.SetViewer(0, nullptr);
        mTextures.Shutdown();
        SetRenderer(mPreviousRenderer);
        mRenderer.Shutdown();
        SetMessageManager(mPreviousServer);
        mServer.Shutdown();
        for (const std::string& fault : compat::d3d9::Faults())
            ADD_FAILURE() << "device fault: " << fault;
    }
    // A texture of the size and format whose level 0 holds bytes 1, 2, 3, ...
    cTexture* Filled(uint32_t width, uint32_t height, uint32_t format, std::vector<uint8_t>& bytes)
    {
        cTexture* texture = mTextures.CreateTexture(width, height, 1, 8, format, 0);
        EXPECT_NE(texture, nullptr);
        // An ASSERT cannot be used in a function that returns a value, so failure is handed back
        // as null and the caller asserts.
        if (!texture)
            return nullptr;
        // The raster gives the size, so block-compressed formats are filled to their real length
        // and not to width x height.
        bytes.resize(texture->GetRaster()->GetLevelSize(0));
        for (size_t i = 0; i < bytes.size(); ++i)
            bytes[i] = uint8_t(i + 1);
        EXPECT_NE(texture->GetRaster()->SetPixels(bytes.data(), 0), 0);
        return texture;
    }

    Zo::Messaging::MessageServer mServer;
    Zo::Messaging::MessageServer* mPreviousServer = nullptr;
    cRenderer mRenderer;
    void* mPreviousRenderer = nullptr;
    cTextureManager mTextures;
    cTestViewer mViewer;
};

// The formats with four bytes per texel come back as image format 2 (3 x 2 x 4 = 24 bytes) and
// those with one byte as 1 (5 x 3 = 15).
TEST_F(TextureImageReadTest, LevelZeroBecomesAnImageOfTheFormatsKind)
{
    struct Case
    {
        uint32_t format, width, height;
        int32_t imageFormat; // -100: refused
        size_t bytes;
    } cases[] = {
        {21, 3, 2, 2, 24}, {22, 2, 2, 2, 16}, {28, 5, 3, 1, 15}, {50, 4, 1, 1, 4},
        {kDXT1, 8, 4, 4, 16}, // two 8-byte blocks
        {kDXT5, 4, 8, 6, 32}, // two 16-byte blocks
        {23, 2, 2, -100, 0},  // 16-bit R5G6B5: no image holds it
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.format);
        std::vector<uint8_t> bytes;
        cTexture* texture = Filled(c.width, c.height, c.format, bytes);
        ASSERT_NE(texture, nullptr);
        cImageData* image = nullptr;
        const bool read = mTextures.ReadTextureImage(texture, image, false, 0);
        EXPECT_EQ(read, c.imageFormat != -100);
        if (!read) {
            // A refused read leaves the pointer null, so there is nothing to release on this path.
            EXPECT_EQ(image, nullptr);
            EXPECT_FALSE(mTextures.ReadRasterImage(texture->GetRaster(), image, false, 0));
            continue;
        }
        ASSERT_NE(image, nullptr);
        EXPECT_EQ(image->mFormat, c.imageFormat);
        EXPECT_EQ(image->mWidth, c.width);
        EXPECT_EQ(image->mHeight, c.height);
        // Equal bytes also mean that rows are packed: at width 3 a row is 12 bytes with nothing
        // between rows.
        EXPECT_EQ(image->mPixels, bytes);
        EXPECT_EQ(image->mPixels.size(), c.bytes);
        // An immediate read passes a reference to the caller, who has to release it.
        image->Release();
    }
    cImageData* none = nullptr;
    EXPECT_FALSE(mTextures.ReadRasterImage(nullptr, none, false, 0));
    EXPECT_FALSE(mTextures.ReadTextureImage(nullptr, none, true, 0));
}

TEST_F(TextureImageReadTest, DeferredReadsPostTheirImageAfterTheNextFrame)
{
    std::vector<uint8_t> bytes;
    // The first two arguments are the key: 0x1234 arrives as the instance and 0x00ABC000 as the
    // group.
    cTexture* texture = mTextures.CreateTexture(0x1234, 0x00ABC000, 2, 2, 1, 8, 21, 0);
    ASSERT_NE(texture, nullptr);
    bytes.resize(16);
    for (size_t i = 0; i < bytes.size(); ++i)
        bytes[i] = uint8_t(0xA0 + i);
    ASSERT_NE(texture->GetRaster()->SetPixels(bytes.data(), 0), 0);
    cRecordingHandler ready, custom;
    ASSERT_TRUE(mServer.AddHandler(&ready, cTextureManager::kMsgTextureImageReady));
    ASSERT_TRUE(mServer.AddHandler(&custom, 0x00C0FFEE));

    cImageData* image = nullptr;
    // Message id 0 selects kMsgTextureImageReady; the raster read below names its own id, and each
    // reaches only its own handler.
    ASSERT_TRUE(mTextures.ReadTextureImage(texture, image, true, 0));
    ASSERT_TRUE(mTextures.ReadRasterImage(texture->GetRaster(), image, true, 0x00C0FFEE));
    EXPECT_EQ(image, nullptr) << "a deferred read leaves out as it is";
    // Emptying the queue here proves that the request itself posts no message.
    mServer.ProcessQueue();
    EXPECT_EQ(ready.mReceived.count, 0) << "nothing before the frame";

    // The frame runs both operations, but their messages wait in the queue until ProcessQueue
    // delivers them.
    mRenderer.Render(0);
    EXPECT_EQ(ready.mReceived.count, 0) << "posted, not sent";
    mServer.ProcessQueue();
    ASSERT_EQ(ready.mReceived.count, 1);
    EXPECT_EQ(ready.mReceived.pixels, bytes);
    EXPECT_EQ(ready.mReceived.format, 2);
    EXPECT_EQ(ready.mReceived.width, 2u);
    EXPECT_EQ(ready.mReceived.group, 0x00ABC000u);
    EXPECT_EQ(ready.mReceived.instance, 0x1234u);
    EXPECT_EQ(ready.mReceived.raster, texture->GetRaster());
    ASSERT_EQ(custom.mReceived.count, 1);
    EXPECT_EQ(custom.mReceived.pixels, bytes);
    // A read that starts from a raster has no texture key to report, so group and instance are all
    // ones.
    EXPECT_EQ(custom.mReceived.group, 0xFFFFFFFFu);
    EXPECT_EQ(custom.mReceived.instance, 0xFFFFFFFFu);

    // Once run, an operation is gone: the next frame posts nothing.
    mRenderer.Render(0);
    mServer.ProcessQueue();
    EXPECT_EQ(ready.mReceived.count, 1);
    // The handlers are locals while the server lives on in the fixture, so they have to be removed
    // before the test returns.
    mServer.RemoveHandler(&ready, cTextureManager::kMsgTextureImageReady, Zo::Messaging::kPriorityAny);
    mServer.RemoveHandler(&custom, 0x00C0FFEE, Zo::Messaging::kPriorityAny);
}

TEST_F(TextureImageReadTest, DeferredReadsNeedARenderer)
{
    std::vector<uint8_t> bytes;
    cTexture* texture = Filled(2, 2, 21, bytes);
    // A deferred read needs the current renderer to run its operation, so without one it is
    // refused at once and not kept for later.
    SetRenderer(nullptr);
    cImageData* image = nullptr;
    EXPECT_FALSE(mTextures.ReadTextureImage(texture, image, true, 0));
    // Put back so that TearDown shuts the textures down with the renderer current, as SetUp left
    // it.
    SetRenderer(&mRenderer);
}

} // namespace
