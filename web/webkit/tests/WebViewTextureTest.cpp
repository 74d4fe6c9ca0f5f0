/*
 * Checks that a page painted by the web engine reaches the Direct3D texture of a web view, by
 * reading the raster back and comparing single pixels with a formula. The fixture brings up the
 * device, then the texture manager, the app folder and the host services; a test then creates a
 * view, loads the same small page, calls UpdateTexture and reads the result. A test that reaches
 * its end shuts its view down there, before TearDown takes the texture manager away.
 */
#include "web/webkit/WebView.h"

#include "Core/AxlKernel/tests/ScratchDirectory.h"
#include "app/kernel/AppDirectories.h"
#include "app/kernel/tests/FakePropertyManager.h"
#include "compat/d3d9/D3D9Control.h"
#include "compat/webengine/WebEngine.h"
#include "graphics/core/textures/Texture.h"
#include "graphics/core/textures/TextureManager.h"
#include "platform/src/graphics/core/device/target/dx9/DeviceLifetime.h"
#include "platform/src/graphics/core/device/target/dx9/Raster.h"
#include "web/webkit/WebKitHost.h"
#include "testing/paths/TestPaths.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include <cstring>
#include <map>

using namespace ZoWebKit;

namespace {

// In the test process's scratch folder, made when first asked for and removed when the process ends.
const std::string& Root()
{
    static const std::string root = Zo::Test::ProcessScratchDirectory() / "texture";
    return root;
}

void PutFile(const std::string& path, const std::string& text)
{
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    // The stream is a temporary, so the file is flushed and closed when this statement ends and
    // can be loaded right after.
    std::ofstream(path, std::ios::binary) << text;
}

std::vector<uint32_t> Pixels(tz::graphics::Raster* raster)
{
    std::vector<uint32_t> pixels(size_t(raster->width) * raster->height);
    EXPECT_TRUE(raster->GetPixels(pixels.data(), 0));
    return pixels;
}

class WebViewTextureTest : public ::testing::Test
{
protected:
    // A failed ASSERT leaves SetUp at once and skips the test body, but TearDown still runs.
    void SetUp() override
    {
        compat::d3d9::ResetConfig();
        ASSERT_EQ(tz::graphics::Initialize(), 1);
        tz::graphics::DeviceSettings settings{};
        settings.InitForResolution(4);
        ASSERT_EQ(tz::graphics::CreateDevice(settings), 1);
        ASSERT_TRUE(mManager.Initialize());
        SetWebViewTextureManager(&mManager);
        // Each byte of the path is widened by itself, which fits ASCII paths only. The tests reach
        // this folder as user:/, so the page has to be written under /User.
        SetAppDirectory(kAppDirUserData, std::u16string(Root().begin(), Root().end()).append(u"/User/").c_str());
        SetWebEngineLibraryPath(QmTest::TestPath("QM_WEB_ENGINE_LIBRARY"));
        WebKitHostServices services;
        SetWebKitHostServices(services);
        mList->SetResourceKey({kWebEnginePropertyList, 0, 0});
        mProperties.Add(mList.get());
        PutFile(Root() + "/User/p.html", "a");
    }
    void TearDown() override
    {
        SetWebKitHostServices({});
        ClearAppDirectories();
        std::filesystem::remove_all(Root());
        SetWebViewTextureManager(nullptr);
        EXPECT_TRUE(mManager.Shutdown());
        tz::graphics::Shutdown();
    }

    KernelTest::FakePropertyManager mProperties;
    KernelTest::Held<cPropertyList> mList;
    cTextureManager mManager;
};

// The page pattern: 0xFF000000 | ((FNV-1(address) ^ FNV-1("a")) + y × width + x) & 0xFFFFFF,
// the hash of "a" being 0x050C5D7E (worked out by a small script).
uint32_t PagePixel(const std::string& url, int32_t width, int32_t x, int32_t y)
{
    // FNV-1 multiplies before the XOR; the other order is FNV-1a and gives other pixels. The
    // unsigned char keeps bytes above 0x7F from being sign-extended.
    uint32_t h = 0x811C9DC5u;
    for (unsigned char c : url)
        h = (h * 0x01000193u) ^ c;
    return 0xFF000000u | (((h ^ 0x050C5D7Eu) + uint32_t(y * width + x)) & 0xFFFFFFu);
}

TEST_F(WebViewTextureTest, TheLoadedPageIsInTheTexturesMemory)
{
    cWebView view(64, 32, false);
    ASSERT_TRUE(view.Init(true));
    ASSERT_NE(view.GetTexture(), nullptr);
    ASSERT_TRUE(view.LoadFile("user:/p.html"));
    view.UpdateTexture();
    ASSERT_EQ(view.GetShownTexture(), view.GetTexture());
    const std::vector<uint32_t> pixels = Pixels(view.GetTexture()->GetRaster());
    const std::string& url = view.GetURL();
    EXPECT_EQ(pixels[0], PagePixel(url, 64, 0, 0));
    // The last pixel has index 31 × 64 + 63 = 2047, which is also what the pattern adds to the
    // hash, so a wrong row pitch shows here even when pixel 0 matches.
    EXPECT_EQ(pixels[31 * 64 + 63], PagePixel(url, 64, 63, 31));
    view.Shutdown();
}

TEST_F(WebViewTextureTest, WithTheSwitchOnlyTheChangedRectangleIsCopied)
{
    mList->SetProperty(kPropWebChangedRectUpload, ZoVariant(true));
    cWebView view(64, 32, false);
    ASSERT_TRUE(view.Init(true));
    ASSERT_TRUE(view.LoadFile("user:/p.html"));
    // Drops what the load recorded, so that the rectangle comes from the two calls below alone.
    view.ClearChangedRect();
    view.ImageUpdated(8, 4, 4, 2, 2); // (8, 4)–(12, 6), after a clear grown from the corner
    view.ImageUpdated(0, 0, 0, 0, 1);
    ASSERT_EQ(view.ChangedRect(), (WebViewRect{0, 0, 12, 6}));
    view.UpdateTexture();
    const std::vector<uint32_t> pixels = Pixels(view.GetTexture()->GetRaster());
    const std::string& url = view.GetURL();
    // The right and bottom edges, 12 and 6, are exclusive: (11, 5) is the last pixel inside, while
    // row 6 and column 12 are the first outside and must still be zero.
    EXPECT_EQ(pixels[5 * 64 + 11], PagePixel(url, 64, 11, 5));
    EXPECT_EQ(pixels[0], PagePixel(url, 64, 0, 0));
    EXPECT_EQ(pixels[6 * 64 + 0], 0u) << "below the rectangle";
    EXPECT_EQ(pixels[0 * 64 + 12], 0u) << "right of the rectangle";
    EXPECT_TRUE(view.ChangedRect().IsEmpty());
    view.Shutdown();
}

} // namespace
