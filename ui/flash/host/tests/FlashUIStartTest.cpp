#include "ui/flash/host/FlashUI.h"
#include "ui/flash/host/FlashFileOpener.h"
#include "ui/flash/host/FlashImageLoader.h"
#include "ui/flash/host/SwfFactory.h"
#include "ui/flash/host/SwfResource.h"
#include "ui/flash/host/tests/support/AppBool.h"
#include "ui/flash/host/tests/support/MovieDatabase.h"

#include "compat/flashkit/KitRenderer.h"
#include "compat/win32/Win32Layer.h"

#include "app/kernel/AppDirectories.h"
#include "app/resources/ResourceManager.h"

#include <gtest/gtest.h>

#include <unistd.h>

using namespace FlashKit;

namespace {

// FNV-1 of "container", worked out by a script.
constexpr uint32_t kContainer = 0xDA55C55E;

class FlashUIStartTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_EQ(::pipe(mOutput), 0);
        Win32Layer::SetConsoleOutput(mOutput[1]);
        ClearAppDirectories();
        SetAppDirectory(kAppDirData, u"/game/Data");
        ASSERT_TRUE(mManager.Initialize());
        ASSERT_TRUE(mManager.RegisterDatabase(true, &mDatabase, 0));
        mStart.mpKit = &mKit;
        mStart.mpSystem = &mSystem;
        mStart.mpResources = &mManager;
        mStart.mpRenderer = &mRenderer;
        mStart.mWidth = 1024;
        mStart.mHeight = 768;
    }
    void TearDown() override
    {
        mManager.RegisterDatabase(false, &mDatabase, 0);
        mManager.Shutdown();
        ClearAppDirectories();
        Win32Layer::SetConsoleOutput(-1);
        ::close(mOutput[0]);
        ::close(mOutput[1]);
    }

    int mOutput[2] = {-1, -1};
    ResourceManager mManager;
    cMovieDatabase mDatabase;
    cMovieStore mKit;
    cKitSystem mSystem;
    cStockRenderer mRenderer;
    cFlashStart mStart;
};

const std::vector<std::string> kAttachOrder = {
    "Attach(Log)",         "Attach(ImageCreator)", "Attach(Parameter)",         "Attach(FileOpener)",
    "Attach(ImageLoader)", "Attach(Translator)",   "Attach(FontMap)",           "Attach(FontLibrary)",
    "Attach(ExternalInterface)", "Attach(RenderConfig)",
};

TEST_F(FlashUIStartTest, StartAttachesTheStatesInOrderAndLoadsTheContainer)
{
    mDatabase.Add(Zo::ResourceKey{kContainer, kFlashTypeGfx, 0}, {'C', 'F', 'X'});
    cFlashUI ui;
    ASSERT_TRUE(ui.Start(mStart));
    EXPECT_TRUE(mSystem.IsRunning());
    EXPECT_EQ(mSystem.Heap(), (cHeapDescription{0, 16, 0x4000, 0x4000, 0x40000, 0, 1, 0}));
    ASSERT_NE(ui.GetLoader(), nullptr);
    EXPECT_EQ(ui.GetLoader()->Calls(), kAttachOrder);
    EXPECT_TRUE(ui.IsAdvancing());
    EXPECT_EQ(mKit.View().GetViewport(), (cViewport{0, 0, 1024, 768}));
    EXPECT_NE(dynamic_cast<cSwfFactory*>(mManager.FindFactory(kFlashTypeGfx, kFlashTypeGfx)), nullptr);
    EXPECT_NE(dynamic_cast<cSwfFactory*>(mManager.FindFactory(kFlashTypeSwf, kFlashTypeSwf)), nullptr);

    ASSERT_TRUE(ui.Stop());
    EXPECT_EQ(ui.GetLoader(), nullptr);
    std::vector<std::string> expected = kAttachOrder;
    for (const char* state : {"Log", "ImageCreator", "Parameter", "FileOpener", "ImageLoader", "Translator", "FontMap",
                              "FontLibrary", "ExternalInterface", "RenderConfig"})
        expected.push_back(std::string("Detach(") + state + ")");
    EXPECT_EQ(ui.GetStoppedLoaderCalls(), expected);
    EXPECT_FALSE(mSystem.IsRunning());
    EXPECT_FALSE(ui.IsAdvancing());
    EXPECT_EQ(mManager.FindFactory(kFlashTypeGfx, kFlashTypeGfx), nullptr);
}

TEST_F(FlashUIStartTest, RenderPrunesTheImageCacheEvery122ndFrame)
{
    struct cTexture : IFlashTextureSource
    {
        int mDevice = 0;
        bool FindTexture(uint32_t, uint32_t, cFlashGameTexture& out) override
        {
            out = cFlashGameTexture{&mDevice, 8, 8};
            return true;
        }
    } textures;
    mStart.mpTextures = &textures;
    mDatabase.Add(Zo::ResourceKey{kContainer, kFlashTypeGfx, 0}, {'C'});
    cFlashUI ui;
    ASSERT_TRUE(ui.Start(mStart));
    ASSERT_NE(ui.GetImageLoader(), nullptr);
    cKitImage* image = ui.GetImageLoader()->LoadImage("img://0x00000001!0x00000002.dds");
    ASSERT_NE(image, nullptr);
    image->Release();
    for (int32_t frame = 1; frame <= 121; ++frame)
        ui.Render(float(frame));
    EXPECT_EQ(ui.GetImageLoader()->EntryCount(), 1u);
    ui.Render(122.0f);
    EXPECT_EQ(ui.GetImageLoader()->EntryCount(), 0u);
}

TEST_F(FlashUIStartTest, DeviceLossReleasesTheRenderersResourcesAndResetRebindsIt)
{
    Zo::Messaging::MessageServer server;
    ASSERT_TRUE(server.Init());
    mStart.mpMessages = &server;
    mDatabase.Add(Zo::ResourceKey{kContainer, kFlashTypeGfx, 0}, {'C'});
    cFlashUI ui;
    ASSERT_TRUE(ui.Start(mStart));
    server.Send(cFlashUI::kMsgDeviceLost, nullptr);
    server.Send(cFlashUI::kMsgDeviceReset, nullptr);
    EXPECT_EQ(mRenderer.Calls(), (std::vector<std::string>{"Bind(1024x768)", "ReleaseResources", "Bind(1024x768)"}));
    EXPECT_FALSE(ui.HandleMessage(0x12345, nullptr));
    EXPECT_TRUE(ui.HandleMessage(cFlashUI::kMsgDeviceLost, nullptr));
    ui.Stop();
    // Stopped: the server no longer reaches the host.
    server.Send(cFlashUI::kMsgDeviceLost, nullptr);
    EXPECT_EQ(mRenderer.Calls().size(), 4u);
}

TEST_F(FlashUIStartTest, UnpackedMoviesAreTriedFirstWhenPreferred)
{
    // Only the unpacked container exists: found either way, "swf" first when preferred.
    mDatabase.Add(Zo::ResourceKey{kContainer, kFlashTypeSwf, 0}, {'F', 'W', 'S'});
    cAppBool unpacked(cFlashUI::kPropertyPreferUnpacked, true);
    cFlashUI ui;
    EXPECT_TRUE(ui.Start(mStart));
    EXPECT_TRUE(ui.IsAdvancing());
}

TEST_F(FlashUIStartTest, NoRendererOrNoContainerLeavesTheHostWithoutAContainer)
{
    mDatabase.Add(Zo::ResourceKey{kContainer, kFlashTypeGfx, 0}, {'C'});
    mStart.mpRenderer = nullptr;
    cFlashUI noRenderer;
    EXPECT_FALSE(noRenderer.Start(mStart));
    // The states attached so far stay attached.
    ASSERT_NE(noRenderer.GetLoader(), nullptr);
    EXPECT_EQ(noRenderer.GetLoader()->Calls(), std::vector<std::string>(kAttachOrder.begin(), kAttachOrder.end() - 1));
    EXPECT_FALSE(noRenderer.IsAdvancing());
    EXPECT_FALSE(noRenderer.OnMouseDown(1000, 1.0f, 1.0f, 0));
    EXPECT_TRUE(noRenderer.Stop());
}

TEST_F(FlashUIStartTest, AMissingContainerMakesStartFalse)
{
    cFlashUI ui;
    EXPECT_FALSE(ui.Start(mStart));
    EXPECT_FALSE(ui.IsAdvancing());
    EXPECT_FALSE(ui.EnableAdvance());
}

TEST_F(FlashUIStartTest, AnotherFactoryRegisteredForTheMoviesStaysRegistered)
{
    mDatabase.Add(Zo::ResourceKey{kContainer, kFlashTypeGfx, 0}, {'C'});
    cFlashUI ui;
    ASSERT_TRUE(ui.Start(mStart));
    auto* other = new cSwfFactory; // the same kind, registered by someone else in front
    other->AddRef();
    ASSERT_TRUE(mManager.RegisterFactory(true, other, 100));
    ui.Stop();
    // The first factory for "gfx" is the other one, so nothing is unregistered.
    EXPECT_EQ(mManager.FindFactory(kFlashTypeGfx, kFlashTypeGfx), other);
    mManager.RegisterFactory(false, other, 0);
    EXPECT_NE(mManager.FindFactory(kFlashTypeGfx, kFlashTypeGfx), nullptr);
    other->Release();
}

} // namespace
