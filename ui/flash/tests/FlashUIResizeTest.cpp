// A window resize reaches the Flash UI as the device's reset to the new back-buffer size: the
// container's stage is fitted to that size, so a movie's button is drawn where the fitted stage
// puts it, and a click on that drawn place (in the UI's units, which keep the start-up size)
// presses it. A UI started after a resize, or one whose display kept its size when the device's
// reset failed, reads clicks through the window layer's area handed to it. Drawn by the game's
// Flash renderer on the Vulkan back end; skipped where the machine has none.

#include "ui/flash/host/FlashUI.h"

#include "ui/flash/host/renderer/FlashRendererD3D9.h"
#include "ui/flash/host/tests/support/AppBool.h"
#include "compat/d3d9/D3D9Control.h"
#include "compat/flashkit/MovieStore.h"
#include "compat/flashkit/tests/support/TextFile.h"
#include "platform/src/graphics/core/device/target/dx9/tzgdrvgraph.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

namespace {

namespace d3d = compat::d3d9;

// A 320 x 240 stage with one 80 x 40 button at (40, 40) of the stage, in one colour whatever its
// state; its press calls the game's "Pushed".
constexpr uint32_t kStageWidth = 320, kStageHeight = 240;
constexpr uint32_t kButtonColour = 0x20C040;
const char kMovie[] = "QMFX 2\n"
                      "stage 320 240 10\n"
                      "graphic plate\n  fill solid FF20C040\n  rect 0 0 80 40\nend\n"
                      "button push\n  up plate\n  over plate\n  down plate\n  press OnPush\nend\n"
                      "sprite root 1\n  place 1 push ok x=40 y=40\nend\n"
                      "script\nfunction OnPush(path) movie.call(\"Pushed\", path) end\nend script\n";

class cMovieOpener final : public FlashKit::IFileOpener
{
public:
    FlashKit::IFile* OpenFile(const char* url, int32_t) override
    {
        return std::string(url) == "Push.swf" ? new FlashKit::Testing::cTextFile(kMovie) : nullptr;
    }
};

void CountPush(void* context, const char*, const FlashValue*, uint32_t) { ++*static_cast<int*>(context); }

class cFlashUIResizeTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        d3d::ResetConfig();
        d3d::GetConfig().renderer = d3d::eRenderer::kVulkan;
        mD3D = Direct3DCreate9(D3D_SDK_VERSION);
        ASSERT_NE(mD3D, nullptr);
        D3DPRESENT_PARAMETERS& pp = tz::graphics::Driver().present;
        pp = D3DPRESENT_PARAMETERS{};
        pp.BackBufferWidth = kStageWidth;
        pp.BackBufferHeight = kStageHeight;
        pp.BackBufferFormat = D3DFMT_A8R8G8B8;
        pp.BackBufferCount = 1;
        pp.SwapEffect = D3DSWAPEFFECT_DISCARD;
        pp.Windowed = 1;
        pp.EnableAutoDepthStencil = 1;
        pp.AutoDepthStencilFormat = D3DFMT_D24S8;
        mD3D->CreateDevice(0, D3DDEVTYPE_HAL, nullptr, D3DCREATE_HARDWARE_VERTEXPROCESSING, &pp, &mDevice);
        ASSERT_NE(mDevice, nullptr) << d3d::RendererLine();
        if (std::string(d3d::RendererOf(mDevice)) != "vulkan")
            GTEST_SKIP() << "no Vulkan device";
        tz::graphics::Driver().device = mDevice;
    }
    void TearDown() override
    {
        tz::graphics::Driver().device = nullptr;
        tz::graphics::Driver().present = D3DPRESENT_PARAMETERS{};
        if (mDevice)
            mDevice->Release();
        if (mD3D)
            mD3D->Release();
        d3d::ResetConfig();
    }
    // The window's resize as the graphics device carries it out: the lost notice, the reset to
    // the new back-buffer size, the reset notice.
    void Resize(cFlashUI& ui, uint32_t width, uint32_t height)
    {
        EXPECT_TRUE(ui.HandleMessage(cFlashUI::kMsgDeviceLost, nullptr));
        D3DPRESENT_PARAMETERS& pp = tz::graphics::Driver().present;
        pp.BackBufferWidth = width;
        pp.BackBufferHeight = height;
        ASSERT_EQ(mDevice->Reset(&pp), D3D_OK);
        EXPECT_TRUE(ui.HandleMessage(cFlashUI::kMsgDeviceReset, nullptr));
    }
    // One frame of the UI over black, the back buffer read back.
    std::vector<uint32_t> Frame(cFlashUI& ui, float now, uint32_t width, uint32_t height)
    {
        std::vector<uint32_t> pixels(size_t(width) * height);
        mDevice->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF000000, 1.0f, 0);
        mDevice->BeginScene();
        ui.Render(now);
        mDevice->EndScene();
        mDevice->Present(nullptr, nullptr, nullptr, nullptr);
        IDirect3DSurface9* back = nullptr;
        EXPECT_EQ(mDevice->GetRenderTarget(0, &back), D3D_OK);
        if (!back)
            return pixels;
        D3DSURFACE_DESC desc{};
        back->GetDesc(&desc);
        EXPECT_EQ(desc.Width, width);
        EXPECT_EQ(desc.Height, height);
        D3DLOCKED_RECT locked{};
        if (desc.Width == width && desc.Height == height && back->LockRect(&locked, nullptr, D3DLOCK_READONLY) == D3D_OK)
        {
            for (uint32_t y = 0; y < height; ++y)
                std::memcpy(&pixels[size_t(y) * width],
                            static_cast<const uint8_t*>(locked.pBits) + y * uint32_t(locked.Pitch), width * 4);
            back->UnlockRect();
        }
        back->Release();
        return pixels;
    }

    IDirect3D9* mD3D = nullptr;
    IDirect3DDevice9* mDevice = nullptr;
};

struct cPoint
{
    uint32_t mX, mY;
};

// Each window size, the button's place on the fitted stage worked out by hand (exact fit: x
// scaled by width / 320 and y by height / 240, from the top left), a point inside it that the
// start-up place (40, 40)-(120, 80) does not hold, and points just outside its four edges.
struct cResizeCase
{
    uint32_t mWidth, mHeight;
    cPoint mInside;
    cPoint mOutside[4];
};

// 640 x 360: x by 2, y by 1.5, the button at (80, 60)-(240, 120).
// 160 x 480: x by 0.5, y by 2, the button at (20, 80)-(60, 160).
const cResizeCase kCases[] = {
    {640, 360, {200, 100}, {{77, 90}, {243, 90}, {160, 57}, {160, 123}}},
    {160, 480, {50, 150}, {{17, 120}, {63, 120}, {40, 77}, {40, 163}}},
};

TEST_F(cFlashUIResizeTest, AfterAResizeTheButtonIsDrawnOnTheFittedStageAndAClickThereIsItsPress)
{
    cAppBool game(cFlashUI::kPropertyGameRenderer, true);
    cAppBool triangles(0x43C35A9B, true);
    FlashKit::cMovieStore kit;
    cMovieOpener opener;
    kit.SetLoadStates(&opener, nullptr);
    cFlashUI ui;
    ASSERT_TRUE(ui.Init(kit, int32_t(kStageWidth), int32_t(kStageHeight)));
    ASSERT_TRUE(ui.GetGameRenderer() && ui.GetGameRenderer()->IsBound());
    int pushes = 0;
    ui.RegisterCallback(&pushes, "Pushed", &CountPush);
    ASSERT_TRUE(ui.LoadMovie("Push.swf", "Push", 10, [](void*, const char*, const FlashValue*, uint32_t) {}, nullptr));

    // At the start-up size the stage is the display: the button at (40, 40)-(120, 80).
    float now = 1.0f;
    const std::vector<uint32_t> first = Frame(ui, now, kStageWidth, kStageHeight);
    EXPECT_EQ(first[60 * kStageWidth + 80] & 0xFFFFFF, kButtonColour);
    EXPECT_EQ(first[90 * kStageWidth + 80] & 0xFFFFFF, 0u);

    for (const cResizeCase& c : kCases)
    {
        SCOPED_TRACE(std::to_string(c.mWidth) + " x " + std::to_string(c.mHeight));
        Resize(ui, c.mWidth, c.mHeight);
        ASSERT_TRUE(ui.GetGameRenderer()->IsBound());
        int32_t left = -1, top = -1, width = 0, height = 0;
        ASSERT_TRUE(ui.GetViewport(&left, &top, &width, &height));
        EXPECT_EQ(left, 0);
        EXPECT_EQ(top, 0);
        EXPECT_EQ(width, int32_t(c.mWidth));
        EXPECT_EQ(height, int32_t(c.mHeight));
        EXPECT_EQ(kit.View().GetScaleMode(), uint32_t(FlashKit::kScaleExactFit));
        EXPECT_EQ(kit.View().GetAlignment(), uint32_t(FlashKit::kAlignTopLeft));

        now += 0.1f;
        const std::vector<uint32_t> shown = Frame(ui, now, c.mWidth, c.mHeight);
        const auto at = [&](const cPoint& p) { return shown[size_t(p.mY) * c.mWidth + p.mX] & 0xFFFFFF; };
        EXPECT_EQ(at(c.mInside), kButtonColour);
        for (const cPoint& p : c.mOutside)
            EXPECT_EQ(at(p), 0u) << "(" << p.mX << ", " << p.mY << ")";

        // The input layer gives the mouse in the UI's units, the start-up display's: a window
        // pixel times 320 / width across and 240 / height down. A click on the start-up place
        // of the button (window pixel (100, 45)), which the fitted stage leaves empty, presses
        // nothing; one on the drawn button presses it.
        const auto click = [&](const cPoint& p, bool expectTaken) {
            const float x = float(p.mX) * float(kStageWidth) / float(c.mWidth);
            const float y = float(p.mY) * float(kStageHeight) / float(c.mHeight);
            ui.OnMouseMove(0, x, y, 0);
            EXPECT_EQ(ui.OnMouseDown(0, x, y, 0), expectTaken) << "(" << p.mX << ", " << p.mY << ")";
            EXPECT_EQ(ui.OnMouseUp(0, x, y, 0), expectTaken) << "(" << p.mX << ", " << p.mY << ")";
        };
        const int before = pushes;
        click(cPoint{100, 45}, false);
        EXPECT_EQ(pushes, before);
        click(c.mInside, true);
        EXPECT_EQ(pushes, before + 1);
    }
    ui.UnloadMovie("Push");
    ui.Shutdown();
}

// The window layer's main-window area (left, top, right, bottom in the UI's units) handed to
// the Flash UI for one test, taken back at its end.
class cUIArea
{
public:
    cUIArea(float right, float bottom)
    {
        sArea[0] = sArea[1] = 0.0f;
        sArea[2] = right;
        sArea[3] = bottom;
        cFlashUI::SetUIArea(&Read);
    }
    ~cUIArea() { cFlashUI::SetUIArea(nullptr); }
    cUIArea(const cUIArea&) = delete;
    cUIArea& operator=(const cUIArea&) = delete;

private:
    static bool Read(float area[4])
    {
        std::copy(sArea, sArea + 4, area);
        return true;
    }
    static inline float sArea[4] = {};
};

// The window resized before the UI starts: the window layer keeps its start-up area of
// 320 x 240 as the UI's units (its scale is 320 / width across and 240 / height down), and the
// UI starts on a back buffer of the window's new size. Window pixels (on the fitted stage, as
// worked out above) and whether a click there is the button's; the UI's units of each point
// would miss the drawn button, so only the window layer's area finds it.
struct cStartedAfterResizeCase
{
    uint32_t mWidth, mHeight;
    cPoint mPoint;
    bool mPressed;
};

// 640 x 360 (scale 0.5, 2/3), the button at (80, 60)-(240, 120): (100, 70) is the UI's
// (50, 46.7), left of and above it; (200, 100) is (100, 66.7); (77, 90) and (160, 57) lie
// outside. 160 x 480 (scale 2, 0.5), the button at (20, 80)-(60, 160): (50, 150) is the UI's
// (100, 75), right of it; (63, 120) and (40, 163) lie outside.
const cStartedAfterResizeCase kStartedAfterResize[] = {
    {640, 360, {100, 70}, true},  {640, 360, {200, 100}, true}, {640, 360, {77, 90}, false},
    {640, 360, {160, 57}, false}, {160, 480, {50, 150}, true},  {160, 480, {63, 120}, false},
    {160, 480, {40, 163}, false},
};

TEST_F(cFlashUIResizeTest, AUIStartedAfterAResizeTakesClicksThroughTheWindowLayersArea)
{
    cAppBool game(cFlashUI::kPropertyGameRenderer, true);
    cAppBool triangles(0x43C35A9B, true);
    for (const cStartedAfterResizeCase& c : kStartedAfterResize)
    {
        SCOPED_TRACE(std::to_string(c.mWidth) + " x " + std::to_string(c.mHeight) + " at (" +
                     std::to_string(c.mPoint.mX) + ", " + std::to_string(c.mPoint.mY) + ")");
        D3DPRESENT_PARAMETERS& pp = tz::graphics::Driver().present;
        pp.BackBufferWidth = c.mWidth;
        pp.BackBufferHeight = c.mHeight;
        ASSERT_EQ(mDevice->Reset(&pp), D3D_OK);
        const cUIArea area{float(kStageWidth), float(kStageHeight)};

        FlashKit::cMovieStore kit;
        cMovieOpener opener;
        kit.SetLoadStates(&opener, nullptr);
        cFlashUI ui;
        ASSERT_TRUE(ui.Init(kit, int32_t(c.mWidth), int32_t(c.mHeight)));
        int pushes = 0;
        ui.RegisterCallback(&pushes, "Pushed", &CountPush);
        ASSERT_TRUE(ui.LoadMovie("Push.swf", "Push", 10, [](void*, const char*, const FlashValue*, uint32_t) {}, nullptr));
        const std::vector<uint32_t> shown = Frame(ui, 1.0f, c.mWidth, c.mHeight);
        EXPECT_EQ(shown[size_t(c.mPoint.mY) * c.mWidth + c.mPoint.mX] & 0xFFFFFF, c.mPressed ? kButtonColour : 0u);

        const float x = float(c.mPoint.mX) * float(kStageWidth) / float(c.mWidth);
        const float y = float(c.mPoint.mY) * float(kStageHeight) / float(c.mHeight);
        ui.OnMouseMove(0, x, y, 0);
        EXPECT_EQ(ui.OnMouseDown(0, x, y, 0), c.mPressed);
        EXPECT_EQ(ui.OnMouseUp(0, x, y, 0), c.mPressed);
        EXPECT_EQ(pushes, c.mPressed ? 1 : 0);
        ui.UnloadMovie("Push");
        ui.Shutdown();
    }
}

// The window resized and the device's reset failed: the back buffer keeps its start-up size of
// 320 x 240 and the present stretches it over the 640 x 480 window. The window layer's area is
// still 320 x 240 units, its scale 0.5, so a window pixel (120, 100) arrives as the UI's
// (60, 50); over the stretched back buffer that pixel shows back-buffer pixel (60, 50), inside
// the button at (40, 40)-(120, 80). A window pixel read back through the scale, (120, 100),
// would lie below it.
TEST_F(cFlashUIResizeTest, AfterAFailedResetAClickFindsTheButtonOnTheStretchedBackBuffer)
{
    cAppBool game(cFlashUI::kPropertyGameRenderer, true);
    cAppBool triangles(0x43C35A9B, true);
    const cUIArea area{float(kStageWidth), float(kStageHeight)};
    FlashKit::cMovieStore kit;
    cMovieOpener opener;
    kit.SetLoadStates(&opener, nullptr);
    cFlashUI ui;
    ASSERT_TRUE(ui.Init(kit, int32_t(kStageWidth), int32_t(kStageHeight)));
    int pushes = 0;
    ui.RegisterCallback(&pushes, "Pushed", &CountPush);
    ASSERT_TRUE(ui.LoadMovie("Push.swf", "Push", 10, [](void*, const char*, const FlashValue*, uint32_t) {}, nullptr));
    const std::vector<uint32_t> shown = Frame(ui, 1.0f, kStageWidth, kStageHeight);
    EXPECT_EQ(shown[50 * kStageWidth + 60] & 0xFFFFFF, kButtonColour);
    EXPECT_EQ(shown[100 * kStageWidth + 120] & 0xFFFFFF, 0u);

    ui.OnMouseMove(0, 60.0f, 50.0f, 0);
    EXPECT_TRUE(ui.OnMouseDown(0, 60.0f, 50.0f, 0));
    EXPECT_TRUE(ui.OnMouseUp(0, 60.0f, 50.0f, 0));
    EXPECT_EQ(pushes, 1);
    ui.UnloadMovie("Push");
    ui.Shutdown();
}

} // namespace
