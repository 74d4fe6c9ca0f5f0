// Text drawn by the UI renderer reaches the back buffer: the text system started over the text
// engine with a real font, the renderer over the Direct3D device, glyphs from the text
// engine's glyph cache. Drawn on Vulkan (skipped where the machine has no Vulkan device).

#include "ui/windows/render/UIDeviceD3D9.h"
#include "ui/windows/render/UIMaterial.h"
#include "ui/windows/render/UIQuadRenderer.h"

#include "Core/AxlKernel/tests/ScratchDirectory.h"
#include "compat/d3d9/D3D9Control.h"
#include "graphics/core/text/TextSystem.h"
#include "graphics/core/textures/TextureManager.h"
#include "platform/src/graphics/core/device/target/dx9/DeviceLifetime.h"
#include "platform/src/graphics/core/device/target/dx9/Raster.h"
#include "platform/src/graphics/core/device/target/dx9/tzgdrvgraph.h"
#include "text/TextEngineService.h"
#include "text/engine/FontEngineHooks.h"
#include "text/layout/TextStyle.h"
#include "ui/controls/framework/DrawContext2D.h"
#include "ui/controls/framework/Image.h"
#include "ui/controls/framework/Renderable2D.h"
#include "ui/controls/framework/WinTransform.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

namespace {

constexpr const char* kFontFile = "/usr/share/fonts/truetype/liberation/LiberationSans-Regular.ttf";

class UITextPixelTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        struct stat info {};
        if (stat(kFontFile, &info) != 0)
            GTEST_SKIP() << "no " << kFontFile;
        ZoText::SetFontEngineMemoryHooks(&std::malloc, &std::free, &std::realloc);
        compat::d3d9::ResetConfig();
        compat::d3d9::SetRenderer(compat::d3d9::eRenderer::kVulkan);
        ASSERT_EQ(tz::graphics::Initialize(), 1);
        tz::graphics::DeviceSettings settings{};
        settings.InitForResolution(4); // 640 x 480
        if (tz::graphics::CreateDevice(settings) != 1)
        {
            tz::graphics::Shutdown();
            compat::d3d9::ResetConfig();
            GTEST_SKIP() << "no Vulkan device";
        }
        mStarted = true;
        mTextures = new cTextureManager;
        mTextures->AddRef();
        ASSERT_TRUE(mTextures->Initialize());
        mTable = mScratch / "UITextPixelFonts.txt";
        std::ofstream(mTable) << "arial.ttf " << kFontFile << "\n";
        cTextSystem::Settings text;
        text.textures = mTextures;
        text.fontTable = mTable;
        ASSERT_TRUE(mText.Start(&mEngine, text));
        ASSERT_TRUE(OV::UI::CreateUIRenderer(mDevice));
        ASSERT_NE(Zo::AxlWin::GetGlyphCache(), nullptr) << Zo::AxlWin::StartupCount();
        ASSERT_NE(Zo::AxlWin::GetGlyphAtlasImage()->GetTexture()->GetRaster(), nullptr);
    }
    void TearDown() override
    {
        if (!mStarted)
            return;
        OV::UI::DestroyUIRenderer();
        mText.Stop();
        std::remove(mTable.c_str());
        mTextures->Shutdown();
        mTextures->Release();
        tz::graphics::Shutdown();
        compat::d3d9::ResetConfig();
    }

    bool mStarted = false;
    cTextureManager* mTextures = nullptr;
    ZoText::TextEngineService mEngine;
    cTextSystem mText;
    Zo::Test::ScratchDirectory mScratch; // the font table's folder, of this test alone
    std::string mTable;
    OV::UI::UIDeviceD3D9 mDevice;
};

TEST_F(UITextPixelTest, TextIsDrawnInItsColourWithinItsBox)
{
    tz::graphics::DriverData& driver = tz::graphics::Driver();
    const uint32_t width = driver.backBuffer.width, height = driver.backBuffer.height;
    ASSERT_EQ(width, 640u);
    ASSERT_EQ(driver.device->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF000000u, 1.0f, 0), D3D_OK);

    // Three capital I's of 40 pixels at (100, 200): three upright bars, apart.
    ZoText::TextStyle style;
    style.SetFamily("Arial");
    style.mSize = 40.0f;
    Zo::AxlWin::DrawContext2D dc;
    dc.SetColor(0xFF00FF00u);
    dc.DrawTextAt(100.0f, 200.0f, u"I I I", -1, &style);
    auto* batch = static_cast<Zo::AxlWin::Renderable2D*>(dc.TakeBatch());
    ASSERT_NE(batch, nullptr);

    // UI units are pixels: x to 2x/640 - 1, y to 1 - 2y/480.
    Zo::AxlWin::WinTransform toClip;
    const float translation[3] = {-1.0f, 1.0f, 0.0f};
    const float scale[3] = {2.0f / float(width), -2.0f / float(height), 1.0f};
    toClip.SetScaleTranslation(translation, scale);
    OV::UI::UISubmitContext context;
    context.mpTransform = &toClip;
    context.mClip = {0.0f, 0.0f, float(width), float(height)};
    context.mScale[0] = scale[0];
    context.mScale[1] = scale[1];
    context.mOffset[0] = translation[0];
    context.mOffset[1] = translation[1];

    OV::UI::UIMaterial* material = OV::UI::GetDefaultUIMaterial();
    OV::UI::SetCurrentUILayer(material->GetLayer());
    OV::UI::UIQuadRenderer* renderer = OV::UI::GetUIRenderer();
    ASSERT_NE(renderer, nullptr);
    ASSERT_EQ(driver.device->BeginScene(), D3D_OK);
    renderer->Begin(material);
    renderer->SubmitRenderable(context, batch);
    renderer->End();
    ASSERT_EQ(driver.device->EndScene(), D3D_OK);
    OV::UI::SetCurrentUILayer(-1);
    batch->Release();

    std::vector<uint32_t> pixels(size_t(width) * height);
    ASSERT_TRUE(driver.backBuffer.GetPixels(pixels.data(), 0));
    // Every lit pixel is green (the text's colour, covered in part at the edges) and lies in
    // the box of the line: 40 pixels high from y = 200 (a little more for the line's gap),
    // five advances of at most 40 pixels wide from x = 100.
    uint32_t lit = 0, outside = 0, wrongColour = 0;
    for (uint32_t y = 0; y < height; ++y)
        for (uint32_t x = 0; x < width; ++x)
        {
            const uint32_t p = pixels[size_t(y) * width + x];
            if ((p & 0x00FFFFFFu) == 0)
                continue;
            ++lit;
            outside += x < 100 || x >= 300 || y < 200 || y >= 250 ? 1u : 0u;
            wrongColour += (p & 0x00FF00FFu) != 0 ? 1u : 0u;
        }
    EXPECT_GT(lit, 3u * 20u * 2u) << "three bars of about 28 x 3 pixels each";
    EXPECT_EQ(outside, 0u);
    EXPECT_EQ(wrongColour, 0u);
    // Across the middle of the capitals' height (cap height about 0.72 em: y = 200 + ascent
    // - 14 lies inside every bar) the row crosses three separate green runs of full green.
    uint32_t bestRuns = 0;
    for (uint32_t y = 205; y < 245; ++y)
    {
        uint32_t runs = 0;
        bool inside = false;
        for (uint32_t x = 95; x < 305; ++x)
        {
            const bool on = ((pixels[size_t(y) * width + x] >> 8) & 0xFF) > 0xC0;
            runs += on && !inside ? 1u : 0u;
            inside = on;
        }
        bestRuns = std::max(bestRuns, runs);
    }
    EXPECT_EQ(bestRuns, 3u);
}

} // namespace
