/*
 * Exercises the renderer on a Direct3D 9 layer that keeps call logs, faults and device state, so
 * frames can be judged by log lines, counters and pixels. Recording layers and operations append
 * to a shared log when the renderer runs them, which turns drawing order and merged flags into
 * string comparisons. The fixture supplies a 64 x 32 windowed device, a manual clock and a viewer;
 * the tests outside it build their own renderer to vary the host, the display properties or the
 * budget. The property list, clock source, device layer configuration and buffer pool settings
 * outlive a single test, so they are reset or cleaned up around it. Shutdown has to run before the
 * recorders, viewers and clocks go away.
 */
#include "graphics/core/renderer/Renderer.h"

#include "Core/AxlKernel/text/ZoVariant.h"
#include "Core/AxlKernel/time/ClockSource.h"
#include "app/kernel/DirectPropertyList.h"
#include "compat/d3d9/D3D9Control.h"
#include "compat/d3d9/d3d9.h"
#include "graphics/core/renderer/IRendererHost.h"
#include "graphics/core/renderer/RenderLayers.h"
#include "platform/src/graphics/core/device/target/dx9/BufferPool.h"
#include "platform/src/graphics/core/device/target/dx9/DeviceLifetime.h"
#include "platform/src/graphics/core/device/target/dx9/tzgdrvgraph.h"
#include "graphics/core/renderer/tests/support/TestViewer.h"

#include <gtest/gtest.h>

#include <functional>
#include <limits>
#include <list>
#include <memory>
#include <cstring>
#include <string>
#include <vector>

namespace {

// Ids in the application's property list. That list outlives a test, so whatever is set under them
// has to be removed again.
constexpr uint32_t kPropGamma = 0x048E2CB7;
constexpr uint32_t kPropAnisotropic = 0x05C9621F;
constexpr uint32_t kPropBudget = 0x02A82464;

// A layer or operation that records what it was asked to do into a shared log.
class cRecordingLayer final : public IRenderLayer
{
public:
    // The log is held by reference and must outlive the layer.
    cRecordingLayer(std::vector<std::string>& log, std::string name) : mLog(log), mName(std::move(name)) {}
    // References are counted but the object is not deleted at zero: the fixture's lists or the
    // test's stack own it, so the count can still be read after the last release.
    int32_t AddRef() override { return ++mRefs; }
    int32_t Release() override { return --mRefs; }
    void Render(uint32_t flags, uint32_t order, IViewer* const* viewers, FrameStatistics* statistics) override
    {
        // The line reads name, order, flags: "layer 10 0" is order 10 with flags 0.
        mLog.push_back(mName + " " + std::to_string(order) + " " + std::to_string(flags));
        // The hook runs after the line is logged, so layers drawn from inside it show up behind
        // this one.
        if (mOnRender)
            mOnRender(viewers, statistics);
    }
    // Optional; lets a test draw or inspect from within a layer's turn in the frame.
    std::function<void(IViewer* const*, FrameStatistics*)> mOnRender;
    int32_t mRefs = 0;

private:
    std::vector<std::string>& mLog;
    std::string mName;
};

// The counterpart of the layer for queued work. It has no order of its own, so its place in the
// log shows when the renderer ran it.
class cRecordingOperation final : public IRenderOperation
{
public:
    cRecordingOperation(std::vector<std::string>& log, std::string name) : mLog(log), mName(std::move(name)) {}
    int32_t AddRef() override { return ++mRefs; }
    int32_t Release() override { return --mRefs; }
    void Run(uint32_t flags, uint32_t mode, IViewer* const* viewers, FrameStatistics*) override
    {
        // The line reads name, flags, mode, unlike a layer's name, order, flags.
        mLog.push_back(mName + " " + std::to_string(flags) + " " + std::to_string(mode));
        // Kept so that a test can compare the viewer that arrived; the array must hold at least
        // one entry.
        mViewer0 = viewers[0];
    }
    int32_t mRefs = 0;
    IViewer* mViewer0 = nullptr;

private:
    std::vector<std::string>& mLog;
    std::string mName;
};

// Each test starts with an initialised renderer and a device but with no viewer set, since a frame
// without viewer zero is itself a case under test.
class RendererTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Comes before the device is created, so settings left by an earlier test, such as pending
        // query polls, do not reach this one.
        compat::d3d9::ResetConfig();
        // Installed before Initialize so that the renderer reads the manual clock from its first
        // time stamp on.
        Zo::Time::SetClockSource(&mClock);
        ASSERT_TRUE(mRenderer.Initialize());
        ASSERT_TRUE(mRenderer.CreateDevice(64, 32, false));
        // Built after the device, whose back and depth buffers it takes as its targets.
        mViewer = std::make_unique<cTestViewer>();
    }

    void TearDown() override
    {
        // Shutdown goes first: it drops the references to the recorders while they still exist,
        // and faults raised while the device is torn down are then caught by the loop below.
        EXPECT_TRUE(mRenderer.Shutdown());
        for (const std::string& fault : compat::d3d9::Faults())
            ADD_FAILURE() << "device fault: " << fault;
        // Includes two ids that the tests of this fixture do not set themselves; other tests here
        // find them stored after the device was created.
        for (uint32_t id : {kPropGamma, kPropAnisotropic, kPropBudget, 0x00D77E97u, 0x668D4FA1u})
            AppPropertyList().RemoveProperty(id);
        // The clock is a member of the fixture, so it is uninstalled before it is destroyed.
        Zo::Time::SetClockSource(nullptr);
    }

    // Copies the back buffer to system memory and returns one pixel as 0xAARRGGBB. The coordinates
    // must lie inside 64 x 32.
    uint32_t BackBufferPixel(uint32_t x, uint32_t y)
    {
        IDirect3DDevice9* device = tz::graphics::D3DDevice();
        IDirect3DSurface9* copy = nullptr;
        // GetRenderTargetData needs a system memory surface of the same size and format as its
        // source, hence the fixture's fixed 64 x 32.
        EXPECT_EQ(device->CreateOffscreenPlainSurface(64, 32, D3DFMT_A8R8G8B8, D3DPOOL_SYSTEMMEM, &copy, nullptr),
                  D3D_OK);
        EXPECT_EQ(device->GetRenderTargetData(tz::graphics::Driver().backBuffer.Surface(), copy), D3D_OK);
        D3DLOCKED_RECT r{};
        EXPECT_EQ(copy->LockRect(&r, nullptr, D3DLOCK_READONLY), D3D_OK);
        uint32_t v = 0;
        // Rows are Pitch bytes apart, which may be more than 64 x 4, so the row offset uses the
        // pitch and just the column uses 4 bytes a pixel.
        std::memcpy(&v, static_cast<uint8_t*>(r.pBits) + y * r.Pitch + x * 4, 4);
        copy->UnlockRect();
        copy->Release();
        return v;
    }

    // Parameters with their defaults except for the cost that counts against the frame's budget.
    RenderOperationParams Cost(uint32_t cost)
    {
        RenderOperationParams p;
        p.mCost = cost;
        return p;
    }

    // A list keeps its elements in place as it grows, so the returned reference and the pointer
    // handed to the renderer stay valid when more recorders are added.
    cRecordingLayer& Layer(const char* name) { return mLayers.emplace_back(mLog, name); }
    cRecordingOperation& Op(const char* name) { return mOperations.emplace_back(mLog, name); }

    Zo::Time::cManualClock mClock;
    cRenderer mRenderer;
    std::unique_ptr<cTestViewer> mViewer;
    std::vector<std::string> mLog;
    // Released by the renderer's shutdown in TearDown, before they go.
    std::list<cRecordingLayer> mLayers;
    std::list<cRecordingOperation> mOperations;
};

// A frame without viewer zero must leave the queue alone: the operation queued before it still
// runs in the next frame, ahead of the layer.
TEST_F(RendererTest, WithoutViewerZeroNothingIsDrawnAndTheQueuesStay)
{
    cRecordingLayer& layer = Layer("layer");
    cRecordingOperation& op = Op("op");
    mRenderer.SetLayer(&layer, 10, 0);
    mRenderer.QueueBeforeLayers(&op, 0, Cost(1));
    // Drops the calls made during set-up, so the count below covers this one frame.
    compat::d3d9::ClearCallLog();
    mRenderer.Render(0);
    EXPECT_TRUE(mLog.empty());
    EXPECT_EQ(compat::d3d9::CountCalls("BeginScene"), 0u);

    mRenderer.SetViewer(0, mViewer.get());
    mRenderer.Render(0);
    EXPECT_EQ(mLog, (std::vector<std::string>{"op 0 2147483648", "layer 10 0"}));
    EXPECT_EQ(op.mViewer0, mViewer.get()); // a null override takes the frame's viewer
    EXPECT_EQ(op.mRefs, 0);                // released once run
    EXPECT_EQ(layer.mRefs, 1);             // the renderer's own reference only
    mRenderer.ClearLayers();
    EXPECT_EQ(layer.mRefs, 0);
}

// Shows that the budget limits when an operation starts and not the total cost: with a budget of
// 5, two operations of cost 4 run although they add up to 8.
TEST_F(RendererTest, OperationsBeyondTheBudgetWaitForTheNextFrameInOrder)
{
    mRenderer.SetViewer(0, mViewer.get());
    cRecordingOperation &a = Op("a"), &b = Op("b"), &c = Op("c"), &d = Op("d");
    for (cRecordingOperation* op : {&a, &b, &c})
        mRenderer.QueueBeforeLayers(op, 0, Cost(4));
    mRenderer.Render(0);
    // The sum is compared before each one runs: 0 < 5, 4 < 5, 8 >= 5.
    EXPECT_EQ(mLog, (std::vector<std::string>{"a 0 2147483648", "b 0 2147483648"}));
    FrameStatistics stats;
    mRenderer.GetFrameStatistics(stats);
    // The queued figure counts the operation that had to wait as well: a and b ran, c stayed,
    // which gives 2 of 3.
    EXPECT_EQ(stats.mOperationsRun, 2u);
    EXPECT_EQ(stats.mOperationsQueued, 3u);

    mLog.clear();
    mRenderer.QueueBeforeLayers(&d, 0, Cost(4));
    mRenderer.Render(0);
    // The sum starts again at zero and the leftover goes first: c at 0 and d at 4 are both below
    // 5.
    EXPECT_EQ(mLog, (std::vector<std::string>{"c 0 2147483648", "d 0 2147483648"}));

    // A budget set for one frame only.
    mLog.clear();
    mRenderer.QueueAfterLayers(&a, 0, Cost(4));
    mRenderer.QueueAfterLayers(&b, 0, Cost(4));
    // With a budget of 1, a starts at sum 0, and its cost of 4 then holds b back.
    mRenderer.SetOperationBudget(1);
    mRenderer.Render(0);
    EXPECT_EQ(mLog, (std::vector<std::string>{"a 0 2147483648"}));
    const uint32_t id = mRenderer.QueueAfterLayers(&c, 0, Cost(1));
    // An id can be cancelled once. Cancelling gives back the queue's reference, so c ends at zero
    // without having run.
    EXPECT_TRUE(mRenderer.CancelAfterLayers(id));
    EXPECT_FALSE(mRenderer.CancelAfterLayers(id));
    EXPECT_EQ(c.mRefs, 0);
}

// A layer that draws another one early with the mark argument set keeps the frame from drawing
// that one again at its own turn.
TEST_F(RendererTest, LayersDrawnWithMarkAreSkippedByTheFrameOnce)
{
    mRenderer.SetViewer(0, mViewer.get());
    cRecordingLayer &low = Layer("low"), &high = Layer("high");
    // Orders 20 to 20 select the one layer, and the extra flags are merged into its own: 2 | 0x100
    // = 258.
    low.mOnRender = [&](IViewer* const*, FrameStatistics* s) { mRenderer.DrawLayers(s, 20, 20, nullptr, true, 0x100); };
    mRenderer.SetLayer(&low, 10, 1);
    mRenderer.SetLayer(&high, 20, 2);
    mRenderer.Render(0);
    EXPECT_EQ(mLog, (std::vector<std::string>{"low 10 1", "high 20 258"}));
    // A second frame gives the same log, so the mark did not carry over from the first.
    mLog.clear();
    mRenderer.Render(0);
    EXPECT_EQ(mLog, (std::vector<std::string>{"low 10 1", "high 20 258"}));
    EXPECT_EQ(mRenderer.GetLayerFlags(20), kLayerEnabled); // the mark lives in the snapshot
}

// Layers are added out of order on purpose: the renderer sorts them by order, so index 0 is a.
TEST_F(RendererTest, StartHereHidesLowerOrdersAndDisabledLayersAreSkipped)
{
    mRenderer.SetViewer(0, mViewer.get());
    cRecordingLayer &a = Layer("a"), &b = Layer("b"), &c = Layer("c");
    mRenderer.SetLayer(&c, 30, 0);
    mRenderer.SetLayer(&a, 10, 0);
    mRenderer.SetLayer(&b, 20, 0);
    EXPECT_EQ(mRenderer.GetLayerAt(0), &a);
    // Marks order 20 as the start, which leaves out order 10 and keeps 20 and 30. The 7 given to
    // Render is merged into each layer's flags, here 0.
    mRenderer.SetFeatureFlags(20, kLayerStartHere);
    mRenderer.Render(7);
    EXPECT_EQ(mLog, (std::vector<std::string>{"b 20 7", "c 30 7"}));

    mLog.clear();
    // The return value is the flags as they were before clearing. Without its start flag b no
    // longer hides a, and without its enabled flag it is skipped itself.
    EXPECT_EQ(mRenderer.ClearLayerFlags(20, kLayerStartHere | kLayerEnabled), kLayerEnabled | kLayerStartHere);
    mRenderer.Render(0);
    EXPECT_EQ(mLog, (std::vector<std::string>{"a 10 0", "c 30 0"}));
    EXPECT_TRUE(mRenderer.RemoveLayer(10));
    EXPECT_FALSE(mRenderer.RemoveLayer(10));
    // A disabled layer still counts: b and c are left.
    EXPECT_EQ(mRenderer.GetLayerCount(), 2u);
}

// Follows the colour from the viewer through the clear layer into device memory.
TEST_F(RendererTest, TheClearLayerLeavesTheClearColourInTheBackBuffer)
{
    mViewer->mClearColour[0] = 1.0f;
    mViewer->mClearColour[1] = 0.0f;
    mViewer->mClearColour[2] = 0.0f;
    mViewer->mClearColour[3] = 1.0f;
    mRenderer.SetViewer(0, mViewer.get());
    // Created with new and handed over: the reference taken by the renderer is the one that keeps
    // it alive.
    auto* clear = new cClearLayer;
    mRenderer.SetLayer(clear, 0, 0);
    // Guards against a pass by accident: the pixel must not be red before the frame.
    EXPECT_NE(BackBufferPixel(5, 5), 0xFFFF0000u);
    mRenderer.Render(0);
    EXPECT_EQ(mViewer->mLog, (std::vector<std::string>{"Clear 7"}));
    EXPECT_EQ(BackBufferPixel(5, 5), 0xFFFF0000u);
    // The last column and row, to show that the clear covers the whole target.
    EXPECT_EQ(BackBufferPixel(63, 31), 0xFFFF0000u);
}

// The entries are drawn with their own orders and flags; the 99 and 5 given to the group do not
// appear in the log.
TEST_F(RendererTest, RenderLayerGroupDrawsItsEntriesInOrder)
{
    cRecordingLayer &a = Layer("a"), &b = Layer("b"), &c = Layer("c");
    auto* group = new cRenderLayerGroup;
    // Held by this test, so that the Release at the end lets go of the group and with it of its
    // entries.
    group->AddRef();
    group->SetGroupLayer(&b, 20, 2);
    group->SetGroupLayer(&a, 10, 1);
    group->SetGroupLayer(&c, 20, 3); // replaces b
    EXPECT_EQ(b.mRefs, 0);
    group->Render(99, 5, nullptr, nullptr);
    EXPECT_EQ(mLog, (std::vector<std::string>{"a 10 1", "c 20 3"}));
    group->Release();
    EXPECT_EQ(a.mRefs, 0);
}

// The property is picked up by UpdateInput, and a ramp is uploaded when the value differs from the
// last one.
TEST_F(RendererTest, GammaRampFollowsTheWatchedProperty)
{
    // Gamma 1.0 at device creation sets no ramp.
    EXPECT_EQ(compat::d3d9::Mirror(tz::graphics::D3DDevice()).gammaRampSets, 0u);
    AppPropertyList().SetProperty(kPropGamma, ZoVariant(2.2f));
    mRenderer.UpdateInput();
    const D3DGAMMARAMP& ramp = compat::d3d9::Mirror(tz::graphics::D3DDevice()).gammaRamp;
    // Entry i is 65535 x (i / 255)^2.2, so entry 64 comes to about 0.0478 x 65535 = 3131; the ends
    // stay at 0 and 65535.
    EXPECT_EQ(ramp.red[64], 3131);
    EXPECT_EQ(ramp.green[128], 14386);
    EXPECT_EQ(ramp.blue[255], 65535);
    EXPECT_EQ(ramp.red[0], 0);
    // Unchanged: no second ramp.
    mRenderer.UpdateInput();
    EXPECT_EQ(compat::d3d9::Mirror(tz::graphics::D3DDevice()).gammaRampSets, 1u);
}

// Zero, negative, infinite and NaN powers all give the straight ramp, where entry i is 257 x i and
// 255 maps to 65535.
TEST_F(RendererTest, GammaSettingsThatAreNotPositiveNumbersMeanNoChange)
{
    for (float power : {0.0f, -1.0f, std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity(),
                        -std::numeric_limits<float>::infinity()})
    {
        uint16_t ramp[256];
        cRenderer::MakeGammaRamp(power, ramp);
        for (int i = 0; i < 256; ++i)
            ASSERT_EQ(ramp[i], 257 * i) << power << " entry " << i;
    }
    // A setting that is not a number uploads the identity ramp once, not every frame.
    AppPropertyList().SetProperty(kPropGamma, ZoVariant(2.2f));
    mRenderer.UpdateInput();
    AppPropertyList().SetProperty(kPropGamma, ZoVariant(std::numeric_limits<float>::quiet_NaN()));
    // NaN compares unequal to itself, so a plain comparison with the last setting would see a
    // change in every frame.
    for (int frame = 0; frame < 3; ++frame)
        mRenderer.UpdateInput();
    const compat::d3d9::DeviceMirror& device = compat::d3d9::Mirror(tz::graphics::D3DDevice());
    // One upload for 2.2 and one for the first NaN frame; the other two frames add none.
    EXPECT_EQ(device.gammaRampSets, 2u);
    EXPECT_EQ(device.gammaRamp.red[64], 64 * 257);
}

// Runs the switch both ways, so that turning it off is seen to write the samplers again and not
// just to leave them.
TEST_F(RendererTest, AnisotropySetsEverySampler)
{
    for (bool on : {true, false})
    {
        AppPropertyList().SetProperty(kPropAnisotropic, ZoVariant(on));
        mRenderer.UpdateInput();
        const tz::graphics::RequestedState& r = tz::graphics::Driver().requested;
        EXPECT_EQ(r.anisotropic, on ? 1 : 0);
        for (uint32_t s = 0; s < 17; ++s)
        {
            // State 10 is the maximum anisotropy in Direct3D 9: 8 when on, 1 when off. Its pending
            // bit is 9, one below the state's number.
            EXPECT_EQ(r.samplerStates[s][10], on ? 8u : 1u) << s;
            EXPECT_TRUE(r.samplerPending[s] & (1u << 9)) << s;
        }
    }
}

// A refused full screen request still takes the new size, so the window ends up 1234 wide.
TEST_F(RendererTest, DisplayAndAdapterQueries)
{
    EXPECT_EQ(mRenderer.GetBackBufferSize()[0], 64u);
    EXPECT_EQ(mRenderer.GetBackBufferSize()[1], 32u);
    EXPECT_FALSE(mRenderer.IsFullScreen());
    // Full screen at a size the adapter does not list stays windowed.
    mRenderer.SetDisplayMode(true, 1234, 567, -1);
    EXPECT_FALSE(mRenderer.IsFullScreen());
    EXPECT_EQ(mRenderer.GetBackBufferSize()[0], 1234u);
    EXPECT_EQ(tz::graphics::GetCurrentSettings().fullScreen, 0u);

    EXPECT_NE(mRenderer.GetAdapterDescription(0), nullptr);
    // Valid indices end at the count minus one; the count itself gives null.
    EXPECT_EQ(mRenderer.GetAdapterDescription(mRenderer.GetAdapterCount()), nullptr);
}

// The first frame sets the time stamp that the second one is measured against: 20 ms gives 1000 /
// 20 = 50 frames a second.
TEST_F(RendererTest, FrameTimeComesFromTheClockSeam)
{
    mRenderer.SetViewer(0, mViewer.get());
    mRenderer.Render(0);
    mClock.AdvanceMilliseconds(20);
    mRenderer.Render(0);
    FrameStatistics stats;
    mRenderer.GetFrameStatistics(stats);
    EXPECT_FLOAT_EQ(stats.mLastFrameMs, 20.0f);
    EXPECT_FLOAT_EQ(stats.mLastFrameRate, 50.0f);
    EXPECT_FLOAT_EQ(stats.mSmoothedFrameMs, 2.0f); // 0.1 x 20 + 0.9 x 0
}

// A main window and framework for the mouse mapping and the drawable check.
class cFakeHost final : public IRendererHost
{
public:
    void* GetWindowHandle() override { return nullptr; }
    bool IsDrawable() override { return mDrawable; }
    bool IsBusy() override { return mBusy; }
    bool GetCursorPosition(int32_t& x, int32_t& y) override
    {
        x = mCursor[0];
        y = mCursor[1];
        return true;
    }
    bool GetClientScreenRect(RendererRect& rect) override
    {
        rect = mClient;
        return true;
    }
    void GetDesktopSize(uint32_t& w, uint32_t& h) override
    {
        w = 1920;
        h = 1080;
    }
    void SetWindowMode(bool, uint32_t, uint32_t) override {}
    void PlaceWindow(int32_t, int32_t, uint32_t, uint32_t, uint32_t) override {}
    bool mDrawable = true;
    bool mBusy = false;
    int32_t mCursor[2] = {0, 0};
    // Left, top, right and bottom in screen coordinates, which makes the client area 320 x 160.
    RendererRect mClient{100, 50, 420, 210};
};

// Uses its own renderer because the host has to be passed to Initialize.
TEST(RendererHost, MouseMappingBusyFramesAndTheGpuWait)
{
    compat::d3d9::ResetConfig();
    Zo::Time::cManualClock clock;
    Zo::Time::SetClockSource(&clock);
    cFakeHost host;
    cRenderer renderer;
    ASSERT_TRUE(renderer.Initialize(nullptr, &host));
    ASSERT_TRUE(renderer.CreateDevice(640, 480, false));
    // The client area is 320 x 160 at (100, 50): its middle is the back buffer's middle.
    host.mCursor[0] = 260;
    host.mCursor[1] = 130;
    renderer.UpdateInput();
    // The offset into the client area is scaled to the back buffer: (260 - 100) x 640 / 320 = 320
    // and (130 - 50) x 480 / 160 = 240.
    EXPECT_EQ(renderer.GetMousePosition()[0], 320);
    EXPECT_EQ(renderer.GetMousePosition()[1], 240);

    // While the framework is busy the budget is at least three times the restored one.
    cTestViewer viewer;
    renderer.SetViewer(0, &viewer);
    std::vector<std::string> log;
    cRecordingOperation a(log, "a"), b(log, "b"), c(log, "c");
    for (cRecordingOperation* op : {&a, &b, &c})
        renderer.QueueBeforeLayers(op, 0, RenderOperationParams{4});
    // Three times 5 is 15, so the sums 0, 4 and 8 all pass and the third operation runs too; with
    // the plain budget it would wait.
    host.mBusy = true;
    renderer.Render(0);
    EXPECT_EQ(log.size(), 3u);

    // The GPU wait polls the event query until it answers, through the clock seam.
    compat::d3d9::GetConfig().queryPendingPolls = 3;
    compat::d3d9::ClearCallLog();
    renderer.WaitForGpu(false);
    // Three polls are answered as pending and the fourth succeeds.
    EXPECT_EQ(compat::d3d9::CountCalls("Query.GetData"), 4u);

    // Instancing: the default adapter has vertex shader 3.0.
    bool instancing = false;
    EXPECT_TRUE(cPropertyList::GetBool(&AppPropertyList(), 0x668D4FA1, instancing));
    EXPECT_TRUE(instancing);
    EXPECT_TRUE(renderer.Shutdown());
    // The clock is a local of this test and must not stay installed once it is gone.
    Zo::Time::SetClockSource(nullptr);
}

// The properties are set before Initialize and CreateDevice, so they are in place for whichever of
// the two reads them.
TEST(RendererDevice, DisplayPropertiesShapeTheDevice)
{
    compat::d3d9::ResetConfig();
    cDirectPropertyList& props = AppPropertyList();
    props.SetProperty(0xC8BA45AA, ZoVariant(uint32_t(65536)));
    props.SetProperty(0x53C20F30, ZoVariant(uint32_t(512)));
    props.SetProperty(0xC3B4B152, ZoVariant(1.6f));
    props.SetProperty(0x054D9BC3, ZoVariant(true));
    // Removed first, so that the value found below can only have been stored by the renderer.
    props.RemoveProperty(0x00D77E97);
    cRenderer renderer;
    ASSERT_TRUE(renderer.Initialize());
    ASSERT_TRUE(renderer.CreateDevice(640, 480, true));
    EXPECT_EQ(tz::graphics::GetBufferPoolSettings().vertexChunkSize, 65536u);
    EXPECT_EQ(tz::graphics::GetBufferPoolSettings().dynamicIndex, 256u) << "halved";
    bool stored = false;
    EXPECT_TRUE(cPropertyList::GetBool(&props, 0x00D77E97, stored)) << "the choice is kept as the property";
    EXPECT_TRUE(stored);
    // Unlike 1234 x 567 in the display test, 640 x 480 is accepted for full screen.
    EXPECT_TRUE(renderer.IsFullScreen());
    EXPECT_FLOAT_EQ(renderer.GetAspect(), 1.6f);
    EXPECT_FLOAT_EQ(renderer.GetPixelAspectCorrection(), 1.2f); // 1.6 / (640 / 480)
    EXPECT_EQ(tz::graphics::Driver().present.Windowed, 0u);
    EXPECT_TRUE(renderer.Shutdown());
    // Also covers the ids that the renderer stored itself, so that later tests start without them.
    for (uint32_t id : {0xC8BA45AAu, 0x53C20F30u, 0xC3B4B152u, 0x054D9BC3u, 0x00D77E97u, 0x668D4FA1u})
        props.RemoveProperty(id);
    // These settings are global too and would otherwise shape the next test's device.
    tz::graphics::GetBufferPoolSettings() = tz::graphics::BufferPoolSettings{};
}

// A budget of 9 lets the third operation of cost 4 start, where a budget of 5 would leave it
// queued.
TEST(RendererBudget, TheBudgetComesFromTheAppProperty)
{
    compat::d3d9::ResetConfig();
    AppPropertyList().SetProperty(kPropBudget, ZoVariant(int32_t(9)));
    cRenderer renderer;
    ASSERT_TRUE(renderer.Initialize());
    // A renderer that is already running refuses a second Initialize, just as the second Shutdown
    // below is refused.
    EXPECT_FALSE(renderer.Initialize());
    ASSERT_TRUE(renderer.CreateDevice(64, 32, false));
    cTestViewer viewer;
    renderer.SetViewer(0, &viewer);
    std::vector<std::string> log;
    cRecordingOperation a(log, "a"), b(log, "b"), c(log, "c");
    for (cRecordingOperation* op : {&a, &b, &c})
        renderer.QueueBeforeLayers(op, 0, RenderOperationParams{4});
    renderer.Render(0);
    EXPECT_EQ(log.size(), 3u); // 0, 4 and 8 are all below 9
    EXPECT_TRUE(renderer.Shutdown());
    EXPECT_FALSE(renderer.Shutdown());

    EXPECT_EQ(c.mRefs, 0);
    AppPropertyList().RemoveProperty(kPropBudget);
}

} // namespace
