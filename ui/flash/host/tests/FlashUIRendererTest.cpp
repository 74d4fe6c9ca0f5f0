#include "ui/flash/host/FlashUI.h"

#include "ui/flash/host/tests/support/AppBool.h"
#include "compat/d3d9/D3D9Control.h"
#include "compat/d3dx9/d3dx9.h"
#include "compat/flashkit/DisplayWalk.h"
#include "compat/flashkit/KitRenderer.h"
#include "compat/flashkit/tests/support/TextFile.h"
#include "platform/src/graphics/core/device/target/dx9/Camera.h"
#include "platform/src/graphics/core/device/target/dx9/Raster.h"
#include "platform/src/graphics/core/device/target/dx9/tzgdrvgraph.h"
#include "ui/flash/host/renderer/FlashRendererD3D9.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

using namespace FlashKit;

namespace {

TEST(FlashUIRendererTest, InitChoosesTheRendererByTheAppProperty)
{
    {
        cAppBool stock(cFlashUI::kPropertyGameRenderer, false);
        cMovieStore kit;
        cFlashUI ui;
        ASSERT_TRUE(ui.Init(kit, 320, 240));
        ASSERT_NE(ui.GetDrawRenderer(), nullptr);
        EXPECT_EQ(ui.GetGameRenderer(), nullptr);
        EXPECT_STREQ(ui.GetDrawRenderer()->GetName(), "the kit's");
        ui.Render(1.0f);
        ui.Render(2.0f);
        EXPECT_EQ(static_cast<cStockRenderer*>(ui.GetDrawRenderer())->Displays(), 2u);
    }
    {
        // No device is open here: the game's renderer stays unbound and the UI draws nothing.
        cAppBool game(cFlashUI::kPropertyGameRenderer, true);
        cMovieStore kit;
        cFlashUI ui;
        ASSERT_TRUE(ui.Init(kit, 320, 240));
        ASSERT_NE(ui.GetGameRenderer(), nullptr);
        EXPECT_EQ(ui.GetDrawRenderer(), ui.GetGameRenderer());
        EXPECT_FALSE(ui.GetGameRenderer()->IsBound());
        ui.Render(1.0f);
        FlashKit::cRenderStats stats;
        ui.GetGameRenderer()->GetRenderStats(stats, false);
        EXPECT_EQ(stats.primitives, 0u);
    }
}

// The container shows what its movie holds: the test card never ships.
TEST(FlashUIRendererTest, AnEmptyContainerStaysEmpty)
{
    cAppBool stock(cFlashUI::kPropertyGameRenderer, false);
    cMovieStore kit;
    ASSERT_TRUE(kit.ContainerDisplay().empty());
    cFlashUI ui;
    ASSERT_TRUE(ui.Init(kit, 320, 240));
    EXPECT_TRUE(kit.ContainerDisplay().empty());
}

TEST(FlashUIRendererTest, EachFrameGivesTheRendererTheSevenSwitchesOfTheAppProperties)
{
    cAppBool game(cFlashUI::kPropertyGameRenderer, true);
    cAppBool batching(0x992BF11C, true);
    cAppBool masks(0x04ED92E2, false);
    cAppBool wireframe(0xF5CD480F, true);
    cAppBool lines(0xC99215F6, false);
    cMovieStore kit;
    cFlashUI ui;
    ASSERT_TRUE(ui.Init(kit, 320, 240));
    ui.Render(1.0f);
    uint8_t switches[7] = {9, 9, 9, 9, 9, 9, 9};
    ui.GetDrawRenderer()->GetDrawSwitches(switches);
    const uint8_t expected[7] = {0, 1, 0, 1, 0, 0, 0};
    for (int i = 0; i < 7; ++i)
        EXPECT_EQ(switches[i], expected[i]) << i;
}

} // namespace

namespace {

// The platform driver's device, as the graphics driver holds it while the program runs.
class FlashUIDeviceTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        compat::d3d9::ResetConfig();
        mD3D = Direct3DCreate9(D3D_SDK_VERSION);
        D3DPRESENT_PARAMETERS& pp = tz::graphics::Driver().present;
        pp = D3DPRESENT_PARAMETERS{};
        pp.BackBufferWidth = 320;
        pp.BackBufferHeight = 240;
        pp.BackBufferFormat = D3DFMT_A8R8G8B8;
        pp.BackBufferCount = 1;
        pp.SwapEffect = D3DSWAPEFFECT_DISCARD;
        pp.Windowed = 1;
        pp.EnableAutoDepthStencil = 1;
        pp.AutoDepthStencilFormat = D3DFMT_D24S8;
        ASSERT_EQ(mD3D->CreateDevice(0, D3DDEVTYPE_HAL, nullptr, D3DCREATE_HARDWARE_VERTEXPROCESSING, &pp, &mDevice),
                  D3D_OK);
        tz::graphics::Driver().device = mDevice;
    }
    void TearDown() override
    {
        tz::graphics::Driver().device = nullptr;
        if (mDevice)
            mDevice->Release();
        if (mD3D)
            mD3D->Release();
        compat::d3d9::ResetConfig();
    }
    IDirect3D9* mD3D = nullptr;
    IDirect3DDevice9* mDevice = nullptr;
};

TEST_F(FlashUIDeviceTest, TheGameRendererDrawsTheContainerEachFrameAndFollowsTheDeviceMessages)
{
    cAppBool game(cFlashUI::kPropertyGameRenderer, true);
    cAppBool triangles(0x43C35A9B, true);
    cAppBool glyphs(0x3A52DC6B, true);
    cAppBool lines(0xC99215F6, true);
    cAppBool masks(0x04ED92E2, true);
    cMovieStore kit;
    // The test card: content of the tests only.
    kit.ContainerDisplay() = FlashKit::SampleDisplayList();
    cFlashUI ui;
    ASSERT_TRUE(ui.Init(kit, 320, 240));
    cFlashRendererD3D9* renderer = ui.GetGameRenderer();
    ASSERT_NE(renderer, nullptr);
    ASSERT_TRUE(renderer->IsBound());
    compat::d3d9::ClearCallLog();
    ui.Render(1.0f);
    // The container's sample list: twelve shapes and one line strip (no batch joins two).
    EXPECT_EQ(compat::d3d9::CountCalls("DrawIndexedPrimitive"), 12u);
    EXPECT_EQ(compat::d3d9::CountCalls("DrawPrimitive"), 1u);
    // The render pass brackets the scene itself.
    EXPECT_EQ(compat::d3d9::CountCalls("BeginScene"), 0u);

    EXPECT_TRUE(ui.HandleMessage(cFlashUI::kMsgDeviceLost, nullptr));
    EXPECT_FALSE(renderer->IsBound());
    compat::d3d9::ClearCallLog();
    ui.Render(2.0f);
    EXPECT_EQ(compat::d3d9::CountCalls("DrawIndexedPrimitive"), 0u);
    EXPECT_TRUE(ui.HandleMessage(cFlashUI::kMsgDeviceReset, nullptr));
    EXPECT_TRUE(renderer->IsBound());
    ui.Render(3.0f);
    EXPECT_EQ(compat::d3d9::CountCalls("DrawIndexedPrimitive"), 12u);
}

// A game that drew its scene through shaders bound by the driver: after the UI's frame (whose
// state block puts the captured shaders back on the device) the driver's record of the bound
// shaders is what the device holds, so a later draw that asks for none gets none.
TEST_F(FlashUIDeviceTest, AfterTheFrameTheDriversRecordOfTheShadersIsWhatTheDeviceHolds)
{
    cAppBool game(cFlashUI::kPropertyGameRenderer, true);
    cMovieStore kit;
    kit.ContainerDisplay() = FlashKit::SampleDisplayList();
    cFlashUI ui;
    ASSERT_TRUE(ui.Init(kit, 320, 240));
    ASSERT_TRUE(ui.GetGameRenderer() && ui.GetGameRenderer()->IsBound());
    const auto compile = [](const char* text, const char* profile) {
        ID3DXBuffer* code = nullptr;
        EXPECT_EQ(D3DXCompileShader(text, uint32_t(std::strlen(text)), nullptr, nullptr, "main", profile, 0, &code,
                                    nullptr, nullptr),
                  S_OK);
        return code;
    };
    ID3DXBuffer* vsCode = compile("float4 main(float3 p : POSITION) : POSITION { return float4(p, 1); }\n", "vs_2_0");
    ID3DXBuffer* psCode = compile("float4 main() : COLOR { return float4(1, 0, 0, 1); }\n", "ps_2_0");
    ASSERT_TRUE(vsCode && psCode);
    IDirect3DVertexShader9* vs = nullptr;
    IDirect3DPixelShader9* ps = nullptr;
    ASSERT_EQ(mDevice->CreateVertexShader(static_cast<const uint32_t*>(vsCode->GetBufferPointer()), &vs), D3D_OK);
    ASSERT_EQ(mDevice->CreatePixelShader(static_cast<const uint32_t*>(psCode->GetBufferPointer()), &ps), D3D_OK);
    vsCode->Release();
    psCode->Release();
    tz::graphics::DriverData& driver = tz::graphics::Driver();
    // The scene's shaders, bound as the driver binds them: on the device and in its record.
    mDevice->SetVertexShader(vs);
    mDevice->SetPixelShader(ps);
    driver.shadow.vertexShader = vs;
    driver.shadow.pixelShader = ps;
    for (float now : {1.0f, 2.0f}) {
        ui.Render(now);
        const compat::d3d9::DeviceMirror& device = compat::d3d9::Mirror(mDevice);
        EXPECT_EQ(device.vertexShader, driver.shadow.vertexShader) << now;
        EXPECT_EQ(device.pixelShader, driver.shadow.pixelShader) << now;
        for (uint32_t stage = 0; stage < 8; ++stage) {
            tz::graphics::Raster* raster = driver.shadow.textures[stage];
            EXPECT_EQ(device.textures[stage], raster ? raster->Texture() : nullptr) << now << " stage " << stage;
        }
    }
    mDevice->SetVertexShader(nullptr);
    mDevice->SetPixelShader(nullptr);
    driver.shadow.vertexShader = nullptr;
    driver.shadow.pixelShader = nullptr;
    vs->Release();
    ps->Release();
}

// On the Vulkan back end: after the UI's frame a draw that asks the driver for no shaders (and
// so sends none while the record says none) draws with the fixed-function path where its
// vertices put it, not through a scene shader the frame's state block put back.
// The away shader sends every vertex to (2, 2), outside the view.
TEST(FlashUIVulkanTest, AFixedFunctionDrawAfterTheFrameDrawsWhereItsVerticesAre)
{
    compat::d3d9::ResetConfig();
    compat::d3d9::GetConfig().renderer = compat::d3d9::eRenderer::kVulkan;
    IDirect3D9* d3d = Direct3DCreate9(D3D_SDK_VERSION);
    ASSERT_NE(d3d, nullptr);
    D3DPRESENT_PARAMETERS& pp = tz::graphics::Driver().present;
    pp = D3DPRESENT_PARAMETERS{};
    pp.BackBufferWidth = 320;
    pp.BackBufferHeight = 240;
    pp.BackBufferFormat = D3DFMT_A8R8G8B8;
    pp.BackBufferCount = 1;
    pp.SwapEffect = D3DSWAPEFFECT_DISCARD;
    pp.Windowed = 1;
    pp.EnableAutoDepthStencil = 1;
    pp.AutoDepthStencilFormat = D3DFMT_D24S8;
    IDirect3DDevice9* device = nullptr;
    d3d->CreateDevice(0, D3DDEVTYPE_HAL, nullptr, D3DCREATE_HARDWARE_VERTEXPROCESSING, &pp, &device);
    ASSERT_NE(device, nullptr) << compat::d3d9::RendererLine();
    if (std::string(compat::d3d9::RendererOf(device)) != "vulkan") {
        device->Release();
        d3d->Release();
        compat::d3d9::ResetConfig();
        GTEST_SKIP() << "no Vulkan device";
    }
    tz::graphics::DriverData& driver = tz::graphics::Driver();
    driver.device = device;
    {
        cAppBool game(cFlashUI::kPropertyGameRenderer, true);
        cMovieStore kit;
        kit.ContainerDisplay() = FlashKit::SampleDisplayList();
        cFlashUI ui;
        ASSERT_TRUE(ui.Init(kit, 320, 240));
        ASSERT_TRUE(ui.GetGameRenderer() && ui.GetGameRenderer()->IsBound());
        const auto compile = [](const char* text, const char* profile) {
            ID3DXBuffer* code = nullptr;
            EXPECT_EQ(D3DXCompileShader(text, uint32_t(std::strlen(text)), nullptr, nullptr, "main", profile, 0,
                                        &code, nullptr, nullptr),
                      S_OK);
            return code;
        };
        ID3DXBuffer* vsCode =
            compile("float4 main(float3 p : POSITION) : POSITION { return float4(2, 2, 0, 1); }\n", "vs_2_0");
        ID3DXBuffer* psCode = compile("float4 main() : COLOR { return float4(1, 0, 0, 1); }\n", "ps_2_0");
        ASSERT_TRUE(vsCode && psCode);
        IDirect3DVertexShader9* vs = nullptr;
        IDirect3DPixelShader9* ps = nullptr;
        ASSERT_EQ(device->CreateVertexShader(static_cast<const uint32_t*>(vsCode->GetBufferPointer()), &vs), D3D_OK);
        ASSERT_EQ(device->CreatePixelShader(static_cast<const uint32_t*>(psCode->GetBufferPointer()), &ps), D3D_OK);
        vsCode->Release();
        psCode->Release();
        // The scene's shaders, bound as the driver binds them.
        device->SetVertexShader(vs);
        device->SetPixelShader(ps);
        driver.shadow.vertexShader = vs;
        driver.shadow.pixelShader = ps;

        device->BeginScene();
        // Two frames: the second starts with the record the first left.
        ui.Render(1.0f);
        ui.Render(2.0f);
        // The draw asks for no shaders: the driver sends the change only where its record differs.
        if (driver.shadow.vertexShader) {
            device->SetVertexShader(nullptr);
            driver.shadow.vertexShader = nullptr;
        }
        if (driver.shadow.pixelShader) {
            device->SetPixelShader(nullptr);
            driver.shadow.pixelShader = nullptr;
        }
        struct Vertex
        {
            float x, y, z;
            uint32_t colour;
        };
        constexpr uint32_t kColour = 0xFF20C040;
        // With the identity transforms a vertex's place is its clip position: x -0.5 to 0.25 and
        // y 0.75 to 0.25 cover pixels 80 to 200 across and 30 to 90 down of the 320 x 240 target.
        const Vertex quad[4] = {{-0.5f, 0.75f, 0.5f, kColour}, {0.25f, 0.75f, 0.5f, kColour},
                                {-0.5f, 0.25f, 0.5f, kColour}, {0.25f, 0.25f, 0.5f, kColour}};
        D3DMATRIX identity{};
        for (int i = 0; i < 4; ++i)
            identity.m[i][i] = 1.0f;
        for (D3DTRANSFORMSTATETYPE t : {D3DTS_WORLD, D3DTS_VIEW, D3DTS_PROJECTION})
            device->SetTransform(t, &identity);
        const D3DVERTEXELEMENT9 elements[] = {
            {0, 0, D3DDECLTYPE_FLOAT3, 0, D3DDECLUSAGE_POSITION, 0},
            {0, 12, D3DDECLTYPE_D3DCOLOR, 0, D3DDECLUSAGE_COLOR, 0},
            {0xFF, 0, D3DDECLTYPE_UNUSED, 0, 0, 0},
        };
        IDirect3DVertexDeclaration9* declaration = nullptr;
        ASSERT_EQ(device->CreateVertexDeclaration(elements, &declaration), D3D_OK);
        IDirect3DVertexBuffer9* vertices = nullptr;
        ASSERT_EQ(device->CreateVertexBuffer(sizeof quad, 0, 0, D3DPOOL_MANAGED, &vertices, nullptr), D3D_OK);
        void* bytes = nullptr;
        ASSERT_EQ(vertices->Lock(0, sizeof quad, &bytes, 0), D3D_OK);
        std::memcpy(bytes, quad, sizeof quad);
        vertices->Unlock();
        device->SetVertexDeclaration(declaration);
        device->SetStreamSource(0, vertices, 0, sizeof(Vertex));
        for (const auto& [state, value] :
             {std::pair{D3DRS_ZENABLE, 0u}, std::pair{D3DRS_LIGHTING, 0u}, std::pair{D3DRS_CULLMODE, 1u},
              std::pair{D3DRS_ALPHABLENDENABLE, 0u}, std::pair{D3DRS_ALPHATESTENABLE, 0u},
              std::pair{D3DRS_STENCILENABLE, 0u}, std::pair{D3DRS_SCISSORTESTENABLE, 0u},
              std::pair{D3DRS_COLORWRITEENABLE, 0xFu}})
            device->SetRenderState(state, value);
        // Stage 0 selects the diffuse colour (operation 2, argument 0); stage 1 is off (1).
        device->SetTextureStageState(0, D3DTSS_COLOROP, 2);
        device->SetTextureStageState(0, D3DTSS_COLORARG1, 0);
        device->SetTextureStageState(0, D3DTSS_ALPHAOP, 2);
        device->SetTextureStageState(0, D3DTSS_ALPHAARG1, 0);
        device->SetTextureStageState(1, D3DTSS_COLOROP, 1);
        ASSERT_EQ(device->DrawPrimitive(D3DPT_TRIANGLESTRIP, 0, 2), D3D_OK);
        device->SetStreamSource(0, nullptr, 0, 0);
        device->SetVertexDeclaration(nullptr);
        vertices->Release();
        declaration->Release();
        device->EndScene();
        device->Present(nullptr, nullptr, nullptr, nullptr);
        IDirect3DSurface9* back = nullptr;
        ASSERT_EQ(device->GetRenderTarget(0, &back), D3D_OK);
        D3DLOCKED_RECT locked{};
        ASSERT_EQ(back->LockRect(&locked, nullptr, D3DLOCK_READONLY), D3D_OK);
        const auto pixel = [&](uint32_t x, uint32_t y) {
            uint32_t p = 0;
            std::memcpy(&p, static_cast<const uint8_t*>(locked.pBits) + y * uint32_t(locked.Pitch) + x * 4, 4);
            return p & 0xFFFFFF;
        };
        for (const auto& [x, y] : {std::pair{140u, 60u}, std::pair{81u, 31u}, std::pair{198u, 88u}})
            EXPECT_EQ(pixel(x, y), kColour & 0xFFFFFF) << "(" << x << ", " << y << ")";
        for (const auto& [x, y] : {std::pair{78u, 60u}, std::pair{140u, 28u}, std::pair{202u, 60u}, std::pair{140u, 92u}})
            EXPECT_NE(pixel(x, y), kColour & 0xFFFFFF) << "(" << x << ", " << y << ")";
        back->UnlockRect();
        back->Release();
        device->SetVertexShader(nullptr);
        device->SetPixelShader(nullptr);
        driver.shadow.vertexShader = nullptr;
        driver.shadow.pixelShader = nullptr;
        vs->Release();
        ps->Release();
        ui.Shutdown();
    }
    driver.device = nullptr;
    device->Release();
    d3d->Release();
    compat::d3d9::ResetConfig();
}

// The container draws above the pipeline's picture: into the back buffer with the automatic
// depth-stencil surface, whatever target and depth surface the scene left bound.
TEST_F(FlashUIDeviceTest, TheContainerDrawsIntoTheBackBufferWhateverTheSceneLeftBound)
{
    cAppBool game(cFlashUI::kPropertyGameRenderer, true);
    cMovieStore kit;
    kit.ContainerDisplay() = FlashKit::SampleDisplayList();
    cFlashUI ui;
    ASSERT_TRUE(ui.Init(kit, 320, 240));
    IDirect3DSurface9* back = nullptr;
    IDirect3DSurface9* autoDepth = nullptr;
    ASSERT_EQ(mDevice->GetRenderTarget(0, &back), D3D_OK);
    ASSERT_EQ(mDevice->GetDepthStencilSurface(&autoDepth), D3D_OK);
    tz::graphics::DriverData& driver = tz::graphics::Driver();
    driver.backBuffer.AttachSurface(back);
    driver.depthBuffer.AttachSurface(autoDepth);
    IDirect3DTexture9* scene = nullptr;
    ASSERT_EQ(mDevice->CreateTexture(320, 240, 1, D3DUSAGE_RENDERTARGET, D3DFMT_A8R8G8B8, D3DPOOL_DEFAULT, &scene,
                                     nullptr),
              D3D_OK);
    IDirect3DSurface9* sceneSurface = nullptr;
    ASSERT_EQ(scene->GetSurfaceLevel(0, &sceneSurface), D3D_OK);
    ASSERT_EQ(mDevice->SetRenderTarget(0, sceneSurface), D3D_OK);
    ASSERT_EQ(mDevice->SetDepthStencilSurface(nullptr), D3D_OK);
    // What the driver's caches hold must not matter either.
    driver.camera.targets[0] = {0, nullptr};
    driver.camera.depth = nullptr;
    ui.Render(1.0f);
    IDirect3DSurface9* target = nullptr;
    IDirect3DSurface9* depth = nullptr;
    ASSERT_EQ(mDevice->GetRenderTarget(0, &target), D3D_OK);
    ASSERT_EQ(mDevice->GetDepthStencilSurface(&depth), D3D_OK);
    EXPECT_EQ(target, back);
    EXPECT_EQ(depth, autoDepth);
    tz::graphics::ReleaseTargets();
    driver.backBuffer.DropResource();
    driver.depthBuffer.DropResource();
    for (IUnknown9* object : {static_cast<IUnknown9*>(target), static_cast<IUnknown9*>(depth),
                             static_cast<IUnknown9*>(back), static_cast<IUnknown9*>(autoDepth),
                             static_cast<IUnknown9*>(sceneSurface), static_cast<IUnknown9*>(scene)})
        if (object)
            object->Release();
}

} // namespace

namespace {

// A movie of the kit's second version, as the kit's opener reads it.
class cPlayerMovieOpener final : public FlashKit::IFileOpener
{
public:
    FlashKit::IFile* OpenFile(const char* url, int32_t) override
    {
        return std::string(url) == "Box.swf" ? new FlashKit::Testing::cTextFile(
                                                   "QMFX 2\nstage 320 240 10\ngraphic box\nfill solid FF00FF00\n"
                                                   "rect 0 0 20 20\nend\nsprite root 3\nplace 1 box b\nend\n")
                                             : nullptr;
    }
};

// Each frame the UI advances the loaded movies' players by the render time and draws them with
// the container through the game's renderer.
TEST_F(FlashUIDeviceTest, EachFrameAdvancesAndDrawsTheLoadedMoviesPlayers)
{
    cAppBool game(cFlashUI::kPropertyGameRenderer, true);
    cAppBool triangles(0x43C35A9B, true);
    cMovieStore kit;
    cPlayerMovieOpener opener;
    kit.SetLoadStates(&opener, nullptr);
    cFlashUI ui;
    ASSERT_TRUE(ui.Init(kit, 320, 240));
    ASSERT_TRUE(ui.GetGameRenderer() && ui.GetGameRenderer()->IsBound());
    compat::d3d9::ClearCallLog();
    ui.Render(1.0f);
    EXPECT_EQ(compat::d3d9::CountCalls("DrawIndexedPrimitive"), 0u) << "an empty container";
    const auto onLoaded = [](void*, const char*, const FlashValue*, uint32_t) {};
    ASSERT_TRUE(ui.LoadMovie("Box.swf", "Box", 10, onLoaded, nullptr));
    ASSERT_NE(kit.FindPlayer("Box"), nullptr);
    compat::d3d9::ClearCallLog();
    ui.Render(1.15f);
    EXPECT_EQ(compat::d3d9::CountCalls("DrawIndexedPrimitive"), 1u) << "the movie's box";
    // 0.15 s at 10 frames a second: one frame on, the half frame carried.
    EXPECT_EQ(kit.FindPlayer("Box")->CurrentFrame(""), 2u);
    ui.UnloadMovie("Box");
    compat::d3d9::ClearCallLog();
    ui.Render(1.3f);
    EXPECT_EQ(compat::d3d9::CountCalls("DrawIndexedPrimitive"), 0u);
    ui.Shutdown();
}

} // namespace
