#pragma once
// The data folder's movies played by the kit and drawn by the game's Flash renderer on the Vulkan
// back end, for pixel tests: a device with a 512 x 384 back buffer (half the movies' 1024 x 768
// stage), the Flash UI started over the build's UI package with glyphs from DejaVu Sans Bold,
// game textures a test makes for the movies' images (AddGameTexture), and a frame read back and
// written as a PPM file in the test's temporary folder. Skipped where the machine has no Vulkan
// device or no font.

#include "ui/flash/host/FlashFonts.h"
#include "ui/flash/host/FlashGlyphs.h"
#include "ui/flash/host/FlashImageLoader.h"
#include "ui/flash/host/FlashUI.h"
#include "ui/flash/host/tests/support/UIPackageResources.h"
#include "ui/flash/host/renderer/FlashRendererD3D9.h"

#include "compat/d3d9/D3D9Control.h"
#include "compat/flashkit/MovieStore.h"
#include "graphics/core/maths/Matrix.h"
#include "text/TextEngineService.h"
#include "text/engine/FontEngineHooks.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cstdlib>
#include <cstring>
#include <fstream>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace MoviePixels {

namespace d3d = compat::d3d9;

// Half the movies' 1024 x 768 stage.
constexpr uint32_t kW = 512, kH = 384;
constexpr const char* kFontFile = "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf";

// The camera the fixture's renderer gives the kit: none (a movie the game places in 3D is drawn
// by its 2D placement) unless a test asks for the game's identity view and perspective
// (UseIdentityCamera), under which a world point's x and y are those of the clip space.
inline bool gFixtureCamera = false;
inline bool FixtureCamera(Matrix4& view, Matrix4& projection)
{
    if (!gFixtureCamera)
        return false;
    view = Matrix4();
    projection = Matrix4();
    return true;
}

// The game textures of the fixture's images by (instance, group).
class cFixtureTextures final : public IFlashTextureSource
{
public:
    bool FindTexture(uint32_t instance, uint32_t group, cFlashGameTexture& out) override
    {
        const auto found = mTextures.find({instance, group});
        if (found == mTextures.end())
            return false;
        out = found->second;
        return true;
    }
    std::map<std::pair<uint32_t, uint32_t>, cFlashGameTexture> mTextures;
};

class cMoviePixelFixture : public ::testing::Test
{
protected:
    void SetUp() override
    {
        struct stat info {};
        if (stat(kFontFile, &info) != 0)
            GTEST_SKIP() << "no " << kFontFile;
        d3d::ResetConfig();
        d3d::GetConfig().renderer = d3d::eRenderer::kVulkan;
        mD3D = Direct3DCreate9(D3D_SDK_VERSION);
        mPresent.BackBufferWidth = kW;
        mPresent.BackBufferHeight = kH;
        mPresent.BackBufferFormat = D3DFMT_A8R8G8B8;
        mPresent.BackBufferCount = 1;
        mPresent.SwapEffect = D3DSWAPEFFECT_DISCARD;
        mPresent.Windowed = 1;
        mPresent.EnableAutoDepthStencil = 1;
        mPresent.AutoDepthStencilFormat = D3DFMT_D24S8;
        mD3D->CreateDevice(0, D3DDEVTYPE_HAL, nullptr, D3DCREATE_HARDWARE_VERTEXPROCESSING, &mPresent, &mDevice);
        ASSERT_NE(mDevice, nullptr) << d3d::RendererLine();
        if (std::string(d3d::RendererOf(mDevice)) != "vulkan")
            GTEST_SKIP() << "no Vulkan device";
        gFixtureCamera = false;
        mRenderer = std::make_unique<cFlashRendererD3D9>(FixtureCamera);
        ASSERT_TRUE(mRenderer->SetDependentVideoMode(mDevice, &mPresent, 0, nullptr));
        const uint8_t switches[7] = {0, 1, 1, 0, 1, 1, 1};
        mRenderer->SetDrawSwitches(switches);

        ZoText::SetFontEngineMemoryHooks(&std::malloc, &std::free, &std::realloc);
        mFonts = mEngine.CreateFontServer();
        ASSERT_NE(mFonts, nullptr);
        const std::string font(kFontFile);
        ASSERT_GT(mFonts->AddFontFile(std::u16string(font.begin(), font.end()).c_str(), 0), 0u);
        FillFlashFontMap(mFontMap, u"en");
        mGlyphs = std::make_unique<cFlashGlyphs>(&mFontMap, mFonts);

        ASSERT_TRUE(mPackage.Open());
        cFlashStart start;
        start.mpKit = &mKit;
        start.mpSystem = &mSystem;
        start.mpResources = &mPackage.mResources;
        start.mpRenderer = mRenderer.get();
        start.mpTextures = &mGameTextures;
        start.mWidth = int32_t(kW);
        start.mHeight = int32_t(kH);
        ASSERT_TRUE(mUI.Start(start)) << mUI.GetStartProblem();
        mStarted = true;
        mKit.SetGlyphs(mGlyphs.get());
        mKit.SetRecording(false);
    }
    void TearDown() override
    {
        if (mStarted)
            mUI.Stop();
        mKit.ReleasePlayerTextures();
        mPackage.Close();
        mGlyphs.reset();
        if (mFonts)
            mFonts->Release();
        mRenderer.reset();
        for (auto& [key, texture] : mGameTextures.mTextures)
            static_cast<IDirect3DBaseTexture9*>(texture.mpDeviceTexture)->Release();
        mGameTextures.mTextures.clear();
        if (mDevice)
            mDevice->Release();
        if (mD3D)
            mD3D->Release();
        d3d::ResetConfig();
        gFixtureCamera = false;
    }
    // The game's identity camera from the next frame on.
    static void UseIdentityCamera() { gFixtureCamera = true; }

    // One frame of the movies over a dark grey ground, read back, and written to the file in
    // TEST_TMPDIR when that is set (the documentation pictures are made from those frames);
    // without it nothing is left behind.
    std::vector<uint32_t> Frame(const std::string& file)
    {
        mKit.AdvancePlayers(1.0f / 30.0f);
        mRenderer->BeginDisplay(0xFF303030, FlashKit::cDisplayTarget{kW, kH, true},
                                FlashKit::cRenderRect{0, 0, float(kW), float(kH)});
        mKit.DrawPlayers(*mRenderer, kW, kH);
        mRenderer->EndDisplay();
        mDevice->Present(nullptr, nullptr, nullptr, nullptr);
        std::vector<uint32_t> pixels(size_t(kW) * kH);
        IDirect3DSurface9* back = nullptr;
        EXPECT_EQ(mDevice->GetRenderTarget(0, &back), D3D_OK);
        D3DLOCKED_RECT locked{};
        EXPECT_EQ(back->LockRect(&locked, nullptr, D3DLOCK_READONLY), D3D_OK);
        for (uint32_t y = 0; y < kH; ++y)
            std::memcpy(&pixels[size_t(y) * kW], static_cast<const uint8_t*>(locked.pBits) + y * uint32_t(locked.Pitch),
                        kW * 4);
        back->UnlockRect();
        back->Release();
        const char* folder = std::getenv("TEST_TMPDIR");
        if (!folder || !*folder)
            return pixels;
        std::ofstream out(::testing::TempDir() + file, std::ios::binary);
        out << "P6\n" << kW << " " << kH << "\n255\n";
        for (const uint32_t p : pixels)
            out.put(char(p >> 16)).put(char(p >> 8)).put(char(p));
        return pixels;
    }
    // A game texture of width x height A8R8G8B8 texels (rows from the top) under the key's
    // instance and group, for the movies' images to find.
    bool AddGameTexture(uint32_t instance, uint32_t group, uint32_t width, uint32_t height,
                        const std::vector<uint32_t>& texels)
    {
        IDirect3DTexture9* texture = nullptr;
        if (texels.size() != size_t(width) * height ||
            mDevice->CreateTexture(width, height, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &texture, nullptr) != D3D_OK)
            return false;
        D3DLOCKED_RECT locked{};
        if (texture->LockRect(0, &locked, nullptr, 0) != D3D_OK)
        {
            texture->Release();
            return false;
        }
        for (uint32_t y = 0; y < height; ++y)
            std::memcpy(static_cast<uint8_t*>(locked.pBits) + y * uint32_t(locked.Pitch), &texels[size_t(y) * width],
                        width * 4);
        texture->UnlockRect(0);
        mGameTextures.mTextures[{instance, group}] =
            cFlashGameTexture{static_cast<IDirect3DBaseTexture9*>(texture), uint16_t(width), uint16_t(height)};
        return true;
    }
    // A pixel at the movies' stage point (twice the display's).
    static uint32_t At(const std::vector<uint32_t>& pixels, uint32_t x, uint32_t y)
    {
        return pixels[size_t(y / 2) * kW + x / 2] & 0xFFFFFF;
    }
    // Whether each channel of the pixel is within the tolerance of the expected colour's.
    static bool Near(uint32_t pixel, uint32_t expected, int tolerance = 2)
    {
        for (int shift : {16, 8, 0})
            if (std::abs(int(pixel >> shift & 0xFF) - int(expected >> shift & 0xFF)) > tolerance)
                return false;
        return true;
    }
    // A press and release of the mouse at a stage point, through the Flash UI.
    void Click(int32_t x, int32_t y)
    {
        mUI.OnMouseMove(0, x / 2, y / 2, 0);
        mUI.OnMouseDown(0, x / 2, y / 2, 0);
        mUI.OnMouseUp(0, x / 2, y / 2, 0);
    }

    IDirect3D9* mD3D = nullptr;
    IDirect3DDevice9* mDevice = nullptr;
    D3DPRESENT_PARAMETERS mPresent{};
    std::unique_ptr<cFlashRendererD3D9> mRenderer;
    ZoText::TextEngineService mEngine;
    ZoText::IFontServer* mFonts = nullptr;
    FlashKit::cFontMap mFontMap;
    std::unique_ptr<cFlashGlyphs> mGlyphs;
    cUIPackageResources mPackage;
    FlashKit::cMovieStore mKit;
    FlashKit::cKitSystem mSystem;
    cFixtureTextures mGameTextures;
    cFlashUI mUI;
    bool mStarted = false;
};

inline uint32_t Red(uint32_t p) { return p >> 16 & 0xFF; }
inline uint32_t Green(uint32_t p) { return p >> 8 & 0xFF; }
inline uint32_t Blue(uint32_t p) { return p & 0xFF; }

} // namespace MoviePixels
