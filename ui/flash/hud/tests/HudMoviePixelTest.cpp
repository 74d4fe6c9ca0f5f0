// The HUD's widgets on the data folder's movies, played by the kit and drawn by the game's Flash
// renderer on the Vulkan back end: the action bar's health, the XP bar and the match clock
// follow what the game sets, and two frames of a changing match differ where their bars do.
// The frames are written as PPM files in the test's temporary folder. Skipped where the machine
// has no Vulkan device.

#include "ui/flash/UIState.h"
#include "ui/flash/host/FlashFonts.h"
#include "ui/flash/host/FlashGlyphs.h"
#include "ui/flash/host/FlashUI.h"
#include "ui/flash/host/renderer/FlashRendererD3D9.h"
#include "ui/flash/hud/ActionBar.h"
#include "ui/flash/hud/StatusWidgets.h"
#include "ui/flash/hud/tests/support/HudFakes.h"
#include "ui/flash/hud/tests/support/HudMatchFakes.h"

#include "app/kernel/AppDirectories.h"
#include "app/resources/ResourceManager.h"
#include "app/resources/package/DatabasePackedFile.h"
#include "compat/d3d9/D3D9Control.h"
#include "compat/flashkit/MovieStore.h"
#include "Core/AxlKernel/io/FileStream.h"
#include "Core/AxlKernel/text/TextEncoding.h"
#include "graphics/core/maths/Matrix.h"
#include "testing/paths/TestPaths.h"
#include "text/TextEngineService.h"
#include "text/engine/FontEngineHooks.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cstdlib>
#include <cstring>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

namespace {

namespace d3d = compat::d3d9;

// Half the movies' 1024 x 768 stage.
constexpr uint32_t kW = 512, kH = 384;
constexpr const char* kFontFile = "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf";

bool NoCamera(Matrix4&, Matrix4&) { return false; }

class cHudMoviePixelTest : public ::testing::Test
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
        mRenderer = std::make_unique<cFlashRendererD3D9>(NoCamera);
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

        ClearAppDirectories();
        SetAppDirectory(kAppDirData, u"/game/Data");
        ASSERT_TRUE(mResources.Initialize());
        mPackage = new DatabasePackedFile();
        mPackage->AddRef();
        mPackage->Init();
        const std::string path = QmTest::TestPath("QM_BUILD_DATA_DIR") + "/UI.package";
        mPackage->SetPath(ConvertToString16FromString8(path).c_str());
        ASSERT_TRUE(mPackage->Open(Zo::IO::kAccessFlagRead, Zo::IO::kDispositionDefault, false)) << path;
        ASSERT_TRUE(mResources.RegisterDatabase(true, mPackage, 100));
        cFlashStart start;
        start.mpKit = &mKit;
        start.mpSystem = &mSystem;
        start.mpResources = &mResources;
        start.mpRenderer = mRenderer.get();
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
        if (mPackage)
        {
            mResources.RegisterDatabase(false, mPackage, 0);
            mPackage->Close();
            mPackage->Release();
        }
        mResources.Shutdown();
        ClearAppDirectories();
        mGlyphs.reset();
        if (mFonts)
            mFonts->Release();
        mRenderer.reset();
        if (mDevice)
            mDevice->Release();
        if (mD3D)
            mD3D->Release();
        d3d::ResetConfig();
    }

    // One frame of the movies over a dark grey ground, read back and written to the file.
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
        std::ofstream out(::testing::TempDir() + file, std::ios::binary);
        out << "P6\n" << kW << " " << kH << "\n255\n";
        for (const uint32_t p : pixels)
            out.put(char(p >> 16)).put(char(p >> 8)).put(char(p));
        return pixels;
    }
    // A pixel at the movies' stage point (twice the display's).
    static uint32_t At(const std::vector<uint32_t>& pixels, uint32_t x, uint32_t y)
    {
        return pixels[size_t(y / 2) * kW + x / 2] & 0xFFFFFF;
    }

    IDirect3D9* mD3D = nullptr;
    IDirect3DDevice9* mDevice = nullptr;
    D3DPRESENT_PARAMETERS mPresent{};
    std::unique_ptr<cFlashRendererD3D9> mRenderer;
    ZoText::TextEngineService mEngine;
    ZoText::IFontServer* mFonts = nullptr;
    FlashKit::cFontMap mFontMap;
    std::unique_ptr<cFlashGlyphs> mGlyphs;
    ResourceManager mResources;
    DatabasePackedFile* mPackage = nullptr;
    FlashKit::cMovieStore mKit;
    FlashKit::cKitSystem mSystem;
    cFlashUI mUI;
    bool mStarted = false;
    cUIState mState;
    cScriptedHudGame mGame;
    cScriptedHudMatch mMatch;
};

uint32_t Red(uint32_t p) { return p >> 16 & 0xFF; }
uint32_t Green(uint32_t p) { return p >> 8 & 0xFF; }
uint32_t Blue(uint32_t p) { return p & 0xFF; }

TEST_F(cHudMoviePixelTest, TheHudsBarsAndClockFollowTheMatch)
{
    cActionBar bar(mUI, mState, &mGame);
    cXPBar xp(mUI, &mMatch);
    cTimer timer(mUI, &mMatch);
    cWarningMessage warning(mUI, &mGame, &mMatch);
    cOverdrive overdrive(mUI, mState, &mGame, &mMatch);
    for (const int32_t slot : {0, 2, 3, 6, 7, 8})
        mGame.SetSlotAbility(slot, uint32_t(10 + slot));
    bar.Load(151);
    xp.Load(152);
    timer.Load(153);
    warning.Load(154);
    overdrive.Load(155);
    ASSERT_TRUE(warning.IsLoaded() && overdrive.IsLoaded());
    ASSERT_TRUE(bar.IsLoaded()) << "the action bar's movie says its abilities loaded";
    ASSERT_TRUE(xp.IsLoaded());
    ASSERT_TRUE(timer.IsLoaded());

    // Full health, a quarter of the level's XP, ten seconds into a five-minute arena round.
    mGame.mHealth = 100;
    mMatch.mLocal.mLevel = 4;
    mMatch.mLocal.mXPFraction = 0.25;
    mMatch.mGameMode = 3;
    mMatch.mElapsedMs = 10000;
    for (cHUDElement* widget : std::initializer_list<cHUDElement*>{&bar, &xp, &timer, &warning, &overdrive})
        widget->Update();
    const std::vector<uint32_t> before = Frame("hud_before.ppm");

    // A minute on: health down to 20 of 100 (below the warning's quarter), three quarters of the
    // level, half the overdrive.
    mGame.mHealth = 20;
    mMatch.mLocal.mOverdrive = 50;
    mMatch.mLocal.mXPFraction = 0.75;
    mMatch.mElapsedMs = 70000;
    for (cHUDElement* widget : std::initializer_list<cHUDElement*>{&bar, &xp, &timer, &warning, &overdrive})
        widget->Update();
    const std::vector<uint32_t> after = Frame("hud_after.ppm");

    // The health bar spans x 308-504 at y 654-668 of the stage: at 70% of it (x 445) it is red
    // at full health and its dark ground at 20%.
    EXPECT_GT(Red(At(before, 446, 661)), 150u);
    EXPECT_LT(Green(At(before, 446, 661)), 120u);
    EXPECT_LT(Red(At(after, 446, 661)), 80u);
    EXPECT_GT(Red(At(after, 340, 661)), 150u) << "the first 20% stays red";
    // The low-health banner (x 362-662, y 300-340) shows only at 20%: red at its middle's top.
    EXPECT_EQ(At(before, 512, 302), 0x303030u);
    EXPECT_GT(Red(At(after, 512, 302)), 150u);
    EXPECT_LT(Green(At(after, 512, 302)), 80u);
    // The overdrive fills from x 456 over 112 pixels at y 642-650: a quarter in (x 484) it is
    // dark at none and purple at half.
    EXPECT_LT(Blue(At(before, 484, 646)), 80u);
    EXPECT_GT(Blue(At(after, 484, 646)), 150u);
    EXPECT_LT(Green(At(after, 484, 646)), 100u);
    // The XP bar spans x 312-712 at y 740-748: at its middle (x 512) it is empty at a quarter
    // and gold at three quarters.
    EXPECT_LT(Red(At(before, 512, 744)), 80u);
    EXPECT_GT(Red(At(after, 512, 744)), 150u);
    EXPECT_GT(Green(At(after, 512, 744)), 100u);
    EXPECT_LT(Blue(At(after, 512, 744)), 100u);
    EXPECT_GT(Red(At(before, 380, 744)), 150u) << "the first quarter is gold";
    // The clock (x 462-562, y 6-34) shows 04:50 and then 03:50: its pixels differ.
    uint32_t changed = 0, lit = 0;
    for (uint32_t y = 6; y < 34; y += 2)
        for (uint32_t x = 462; x < 562; x += 2)
        {
            changed += At(before, x, y) != At(after, x, y) ? 1u : 0u;
            lit += Green(At(after, x, y)) > 200 ? 1u : 0u;
        }
    EXPECT_GT(changed, 10u);
    EXPECT_GT(lit, 10u) << "white digits on the plate";
    // Away from the HUD the ground shows.
    EXPECT_EQ(At(after, 100, 300), 0x303030u);
    bar.Unload();
    xp.Unload();
    timer.Unload();
    warning.Unload();
    overdrive.Unload();
}

} // namespace

namespace {

struct cInventoryCalls
{
    std::vector<std::string> mCalls;
    FlashValue mClip;
};

void InventoryCallback(void* handler, const char* name, const FlashValue* arguments, uint32_t count)
{
    auto* calls = static_cast<cInventoryCalls*>(handler);
    std::string line = name;
    for (uint32_t i = 0; i < count; ++i)
        line += arguments[i].IsNumber() ? " " + std::to_string(int(arguments[i].GetNumber())) : "";
    calls->mCalls.push_back(line);
    // The tooltip of part 7: its name and level on the object the movie handed over.
    if (std::string(name) == "BuildLootTooltip" && count >= 2 && arguments[1].IsObject())
    {
        arguments[1].SetMember("name", FlashValue("Ion Lance"));
        arguments[1].SetMember("level", FlashValue("Level 12"));
    }
}

void InventoryLoaded(void* handler, const char*, const FlashValue* arguments, uint32_t count)
{
    if (count >= 1)
        static_cast<cInventoryCalls*>(handler)->mClip = arguments[0];
}

// The inventory's movie with a part in its first slot: the mouse over the slot shows the part's
// tooltip from the game, a press selects the part, the close button asks to close.
TEST_F(cHudMoviePixelTest, TheInventoryShowsAPartsTooltipUnderTheMouseAndClosesWithItsButton)
{
    cInventoryCalls calls;
    for (const char* name : {"BuildLootTooltip", "OnItemSelect", "OnCloseInventoryClicked"})
        mUI.RegisterCallback(&calls, name, &InventoryCallback);
    ASSERT_TRUE(mUI.LoadMovie("Inventory.swf", "HarloInventory", 60, &InventoryLoaded, &calls));
    ASSERT_TRUE(calls.mClip.IsObject());
    FlashValue content, grid, slot;
    ASSERT_TRUE(calls.mClip.GetMember("inventoryContent", &content));
    ASSERT_TRUE(content.GetMember("inventoryMC", &grid));
    ASSERT_TRUE(grid.GetMember("slot0", &slot));
    // Part 7, a rare one (orange 0xE08020).
    const FlashValue part[8] = {FlashValue(7.0),  FlashValue(false), FlashValue(false), FlashValue(false),
                                FlashValue(false), FlashValue(0.0),  FlashValue(double(0xE08020)), FlashValue(0.0)};
    ASSERT_TRUE(slot.Invoke("updateSlot", nullptr, part, 8));
    const std::vector<uint32_t> closed = Frame("inventory.ppm");

    // Slot 0 covers (44, 84)-(108, 148) of the stage: its gem is orange at its middle (76, 116).
    EXPECT_GT(Red(At(closed, 76, 116)), 200u);
    EXPECT_GT(Green(At(closed, 76, 116)), 100u);
    EXPECT_LT(Blue(At(closed, 76, 116)), 60u);
    // The mouse over it (display pixels, half the stage's): the tooltip beside it at (112, 84).
    EXPECT_TRUE(mUI.OnMouseMove(0, 38, 58, 0));
    const std::vector<uint32_t> over = Frame("inventory_tooltip.ppm");
    ASSERT_EQ(calls.mCalls, std::vector<std::string>{"BuildLootTooltip 7 0"}) << "part 7 of list 0";
    uint32_t lit = 0;
    for (uint32_t y = 88; y < 176; y += 2)
        for (uint32_t x = 116; x < 348; x += 2)
            lit += Green(At(over, x, y)) > 200 && Green(At(closed, x, y)) < 100 ? 1u : 0u;
    EXPECT_GT(lit, 20u) << "the tooltip's white text over its plate";
    EXPECT_EQ(mKit.FindPlayer("HarloInventory")->Text("tooltipMC/text"), "Ion Lance\nLevel 12");
    // A press selects the part; the mouse away hides the tooltip.
    EXPECT_TRUE(mUI.OnMouseDown(0, 38, 58, 0));
    EXPECT_TRUE(mUI.OnMouseUp(0, 38, 58, 0));
    EXPECT_EQ(calls.mCalls.back(), "OnItemSelect 7 0");
    mUI.OnMouseMove(0, 250, 250, 0);
    EXPECT_FALSE(mKit.FindPlayer("HarloInventory")->GetProperty("tooltipMC", "visible").mBool);
    // The close button at (968, 16)-(1008, 56).
    EXPECT_TRUE(mUI.OnMouseMove(0, 494, 18, 0));
    EXPECT_TRUE(mUI.OnMouseDown(0, 494, 18, 0));
    EXPECT_TRUE(mUI.OnMouseUp(0, 494, 18, 0));
    EXPECT_EQ(calls.mCalls.back(), "OnCloseInventoryClicked");
    slot.Clear();
    grid.Clear();
    content.Clear();
    calls.mClip.Clear();
    mUI.UnloadMovie("HarloInventory");
    for (const char* name : {"BuildLootTooltip", "OnItemSelect", "OnCloseInventoryClicked"})
        mUI.UnregisterCallback(name);
}

} // namespace
