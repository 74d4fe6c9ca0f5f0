/*
 * Checks how the Flash host protects the state of a D3D9 device: it captures a state block before
 * a frame, draws, and applies the block afterwards. The device comes from the compatibility layer,
 * whose call log gives the order and number of calls and whose mirror shows the state the device
 * holds. The fixture hands the device over through the global driver record, so that has to be
 * filled before a host starts. Further tests cover the block's life across device loss, reset and
 * stop.
 */
#include "ui/flash/host/FlashUI.h"
#include "ui/flash/host/SwfResource.h"
#include "ui/flash/host/tests/support/AppBool.h"
#include "ui/flash/host/tests/support/MovieDatabase.h"

#include "app/kernel/AppDirectories.h"
#include "app/resources/ResourceManager.h"
#include "compat/d3d9/D3D9Control.h"
#include "compat/d3dx9/d3dx9.h"
#include "compat/flashkit/KitRenderer.h"
#include "platform/src/graphics/core/device/target/dx9/tzgdrvgraph.h"
#include "ui/flash/host/renderer/FlashRendererD3D9.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>

using namespace FlashKit;

namespace {

constexpr uint32_t kContainer = kContainerInstance;

// The host started on the platform driver's device, as the program runs it.
class FlashUIStateBlockTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The layer's settings are global, so they are reset before and after each test to keep
        // one test from affecting the next.
        compat::d3d9::ResetConfig();
        mD3D = Direct3DCreate9(D3D_SDK_VERSION);
        ASSERT_NE(mD3D, nullptr);
        // The same size goes into the start record below and comes back in the expected
        // Bind(320x240) and SetDisplayRenderTarget(320x240).
        mPresent.BackBufferWidth = 320;
        mPresent.BackBufferHeight = 240;
        mPresent.BackBufferFormat = D3DFMT_A8R8G8B8;
        mPresent.BackBufferCount = 1;
        mPresent.Windowed = 1;
        mPresent.EnableAutoDepthStencil = 1;
        mPresent.AutoDepthStencilFormat = D3DFMT_D24S8;
        ASSERT_EQ(mD3D->CreateDevice(0, D3DDEVTYPE_HAL, nullptr, D3DCREATE_HARDWARE_VERTEXPROCESSING, &mPresent,
                                     &mDevice),
                  D3D_OK);
        // The start record is given no device; the host finds it here.
        tz::graphics::Driver().device = mDevice;
        ClearAppDirectories();
        SetAppDirectory(kAppDirData, u"/game/Data");
        ASSERT_TRUE(mManager.Initialize());
        ASSERT_TRUE(mManager.RegisterDatabase(true, &mDatabase, 0));
        mDatabase.AddText(Zo::ResourceKey{kContainer, kFlashTypeGfx, 0}, kContainerMovieText);
        mStart.mpKit = &mKit;
        mStart.mpResources = &mManager;
        mStart.mpRenderer = &mRenderer;
        ASSERT_TRUE(mServer.Init());
        mStart.mpMessages = &mServer;
        mStart.mWidth = 320;
        mStart.mHeight = 240;
    }
    void TearDown() override
    {
        mManager.RegisterDatabase(false, &mDatabase, 0);
        mManager.Shutdown();
        ClearAppDirectories();
        // Cleared before the release, so the global record does not keep a pointer to a destroyed
        // device.
        tz::graphics::Driver().device = nullptr;
        // Null when SetUp stopped before the device was made, since TearDown still runs then.
        if (mDevice)
            mDevice->Release();
        mD3D->Release();
        compat::d3d9::ResetConfig();
    }
    // The position of the first call of that name in the device's log, -1 when none.
    static int64_t CallIndex(const std::string& name)
    {
        // Positions count from the last ClearCallLog, so two of them can be compared only if the
        // log was not cleared in between.
        const auto& log = compat::d3d9::CallLog();
        const auto found =
            std::find_if(log.begin(), log.end(), [&](const compat::d3d9::Call& call) { return call.name == name; });
        return found == log.end() ? -1 : int64_t(found - log.begin());
    }

    IDirect3D9* mD3D = nullptr;
    IDirect3DDevice9* mDevice = nullptr;
    // Kept as a member because Reset takes the same parameters again later.
    D3DPRESENT_PARAMETERS mPresent{};
    ResourceManager mManager;
    cMovieDatabase mDatabase;
    Zo::Messaging::MessageServer mServer;
    cMovieStore mKit;
    cStockRenderer mRenderer;
    cFlashStart mStart;
};

TEST_F(FlashUIStateBlockTest, EachFrameDrawsIntoRenderTargetZeroBetweenCaptureAndApply)
{
    cAppBool configSwitch(cFlashUI::kPropertyRenderConfigFlag, true);
    cAppBool batching(0x992BF11C, true);
    cFlashUI ui;
    ASSERT_TRUE(ui.Start(mStart));
    ASSERT_NE(ui.GetStateBlock(), nullptr);
    ASSERT_NE(ui.GetRenderConfig(), nullptr);
    EXPECT_EQ(ui.GetRenderConfig()->GetFlags(), 16u);
    EXPECT_EQ(ui.GetRenderConfig()->GetRenderer(), &mRenderer);

    // Drops what Start itself did on the device, so the positions and counts below belong to the
    // frames.
    compat::d3d9::ClearCallLog();
    ui.Render(4.0f);
    const int64_t capture = CallIndex("StateBlock.Capture");
    ASSERT_GE(capture, 0);
    // A missing Apply gives -1, which cannot exceed a capture position of 0 or more, so this
    // proves both that it happened and that it came later.
    EXPECT_GT(CallIndex("StateBlock.Apply"), capture);
    EXPECT_EQ(std::count(mRenderer.Calls().begin(), mRenderer.Calls().end(), "SetDisplayRenderTarget(320x240)"), 1);
    uint8_t switches[7] = {};
    mRenderer.GetDrawSwitches(switches);
    const uint8_t expected[7] = {1, 1, 0, 0, 0, 0, 0};
    EXPECT_TRUE(std::equal(switches, switches + 7, expected));

    // The switch is read every frame.
    AppPropertyList().RemoveProperty(cFlashUI::kPropertyRenderConfigFlag);
    ui.Render(4.5f);
    EXPECT_EQ(ui.GetRenderConfig()->GetFlags(), 0u);
    // The log was not cleared between the two renders, so each of them accounts for one capture
    // and one apply.
    EXPECT_EQ(compat::d3d9::CountCalls("StateBlock.Capture"), 2u);
    EXPECT_EQ(compat::d3d9::CountCalls("StateBlock.Apply"), 2u);
    // The start advances by 0, the first frame by 0, the next by the step.
    EXPECT_EQ(mKit.View().Advances(), (std::vector<float>{0.0f, 0.0f, 0.5f}));
    ui.Stop();
}

TEST_F(FlashUIStateBlockTest, ApplyUndoesWhatTheFrameChangedOnTheDevice)
{
    cFlashUI ui;
    ASSERT_TRUE(ui.Start(mStart));
    ASSERT_NE(ui.GetStateBlock(), nullptr);
    // Traced by hand without Render: 1 is captured, 0 is set, and Apply has to bring back 1.
    mDevice->SetRenderState(D3DRS_ZENABLE, 1);
    ui.GetStateBlock()->Capture();
    // What a renderer does in the frame.
    mDevice->SetRenderState(D3DRS_ZENABLE, 0);
    ui.GetStateBlock()->Apply();
    EXPECT_EQ(compat::d3d9::Mirror(mDevice).renderStates[D3DRS_ZENABLE], 1u);
    ui.Stop();
}

// The frame's state block puts the scene's shaders back on the device after the game's renderer
// drew: the driver's record follows, so it says what the device holds when the frame ends.
TEST_F(FlashUIStateBlockTest, AfterTheGameRenderersFrameTheDriversRecordOfTheShadersIsWhatTheDeviceHolds)
{
    cAppBool game(cFlashUI::kPropertyGameRenderer, true);
    tz::graphics::DriverData& driver = tz::graphics::Driver();
    driver.present = mPresent;
    // The renderer set by SetUp is still in the record; the host makes its own all the same, as
    // the check for a game renderer below shows.
    mStart.mMakeRenderer = true;
    cFlashUI ui;
    ASSERT_TRUE(ui.Start(mStart));
    ASSERT_NE(ui.GetStateBlock(), nullptr);
    ASSERT_TRUE(ui.GetGameRenderer() && ui.GetGameRenderer()->IsBound());
    // The caller owns the returned buffer. A fatal assertion cannot be used in a function that
    // returns a value, so a failed compile comes back as null and is caught by the assertion after
    // both calls.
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
    // The shader objects exist now and no longer need the buffers with their code.
    vsCode->Release();
    psCode->Release();
    // The scene's shaders, bound as the driver binds them: on the device and in its record.
    mDevice->SetVertexShader(vs);
    mDevice->SetPixelShader(ps);
    // Setting only the device would leave the record out of step before the frame even begins.
    driver.shadow.vertexShader = vs;
    driver.shadow.pixelShader = ps;
    compat::d3d9::ClearCallLog();
    ui.Render(1.0f);
    EXPECT_GE(CallIndex("StateBlock.Apply"), 0);
    // Compares the device with the record, whichever shader they hold, because their agreement is
    // what later drawing code relies on.
    EXPECT_EQ(compat::d3d9::Mirror(mDevice).vertexShader, driver.shadow.vertexShader);
    EXPECT_EQ(compat::d3d9::Mirror(mDevice).pixelShader, driver.shadow.pixelShader);
    ui.Stop();
    // Unbound on the device and in the record first, so that neither still names a shader once the
    // test gives up its references.
    mDevice->SetVertexShader(nullptr);
    mDevice->SetPixelShader(nullptr);
    driver.shadow.vertexShader = nullptr;
    driver.shadow.pixelShader = nullptr;
    vs->Release();
    ps->Release();
}

TEST_F(FlashUIStateBlockTest, WithoutAContainerOrWithAdvanceOffNothingIsCapturedOrAdvanced)
{
    // Not started, so it has no container and Render leaves the device alone.
    cFlashUI idle;
    compat::d3d9::ClearCallLog();
    idle.Render(1.0f);
    EXPECT_EQ(compat::d3d9::CountCalls("StateBlock.Capture"), 0u);

    cFlashUI ui;
    ASSERT_TRUE(ui.Start(mStart));
    // Stops the movie's time but not its drawing: the two renders below still apply the state
    // block twice, while the list of advances keeps just the 0 from Start.
    ASSERT_TRUE(ui.DisableAdvance());
    ui.Render(1.0f);
    ui.Render(2.0f);
    EXPECT_EQ(mKit.View().Advances(), std::vector<float>{0.0f}) << "only the start's advance";
    EXPECT_EQ(compat::d3d9::CountCalls("StateBlock.Apply"), 2u);
    ui.Stop();
}

TEST_F(FlashUIStateBlockTest, DeviceLossReleasesTheStateBlockSoTheDeviceCanResetAndResetMakesItAgain)
{
    cFlashUI ui;
    ASSERT_TRUE(ui.Start(mStart));
    ASSERT_NE(ui.GetStateBlock(), nullptr);
    // D3D9 refuses to reset a device while a state block exists on it, which is why the host has
    // to let go of its block on device loss.
    EXPECT_EQ(mDevice->Reset(&mPresent), D3DERR_INVALIDCALL) << "the live state block";
    EXPECT_TRUE(ui.HandleMessage(cFlashUI::kMsgDeviceLost, nullptr));
    EXPECT_EQ(ui.GetStateBlock(), nullptr);
    EXPECT_EQ(mRenderer.Calls().back(), "ReleaseResources");
    EXPECT_EQ(mDevice->Reset(&mPresent), D3D_OK);
    // Reset makes the block anew and binds the renderer again, so the host can draw without
    // another start.
    EXPECT_TRUE(ui.HandleMessage(cFlashUI::kMsgDeviceReset, nullptr));
    EXPECT_NE(ui.GetStateBlock(), nullptr);
    EXPECT_EQ(mRenderer.Calls().back(), "Bind(320x240)");
    ui.Stop();
    EXPECT_EQ(ui.GetStateBlock(), nullptr);
    EXPECT_EQ(mDevice->Reset(&mPresent), D3D_OK) << "the stop released the block";

    // Where no device message would reach the host, it keeps no block that could stop a reset.
    mStart.mpMessages = nullptr;
    cMovieStore kit;
    mStart.mpKit = &kit;
    cFlashUI deaf;
    ASSERT_TRUE(deaf.Start(mStart));
    // Without messages the host could not learn in time that it has to release a block, so it does
    // without one, and the reset below succeeds while it is still running.
    EXPECT_EQ(deaf.GetStateBlock(), nullptr);
    EXPECT_EQ(mDevice->Reset(&mPresent), D3D_OK);
    deaf.Stop();
}

} // namespace
