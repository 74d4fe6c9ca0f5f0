/*
 * Runs the Direct3D 9 device layer against a headless device whose losses, failures and pending
 * queries are scripted, and checks how the driver answers. SetUp opens the driver and creates a
 * device; a test then sets the headless configuration, calls the driver and compares return
 * values, driver state, callback counters and the log of device calls. TearDown turns recorded
 * faults and leaked objects into failures. Configuration, log and counters are global, so SetUp
 * resets them, and tests clear the log just before the step whose calls they count. A second
 * fixture adds buffers and an open scene to look at draws.
 */
#include "compat/d3d9/D3D9Control.h"
#include "compat/d3d9/d3d9.h"
#include "compat/d3dx9/D3DX9Control.h"
#include "platform/src/graphics/core/device/target/dx9/DeviceLifetime.h"
#include "platform/src/graphics/core/device/target/dx9/Geometry.h"
#include "platform/src/graphics/core/device/target/dx9/IndexBuffer.h"
#include "platform/src/graphics/core/device/target/dx9/RenderStateBlock.h"
#include "platform/src/graphics/core/device/target/dx9/RenderStateDescription.h"
#include "platform/src/graphics/core/device/target/dx9/ShaderPipeline.h"
#include "platform/src/graphics/core/device/target/dx9/VertexBuffer.h"
#include "platform/src/graphics/core/device/target/dx9/VertexDeclaration.h"
#include "platform/src/graphics/core/device/target/dx9/tzgdrvgraph.h"

#include "Core/AxlKernel/time/ClockSource.h"

#include <gtest/gtest.h>

#include <vector>
#if defined(__SSE__)
#include <xmmintrin.h>
#endif

using namespace tz::graphics;

namespace {

int gLostCalls = 0, gBeforeCalls = 0, gAfterCalls = 0;

class DeviceLifetimeTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
#if defined(__SSE__)
        // Saved here and put back as the last step of TearDown, so that a floating-point mode
        // changed while the device existed does not carry over into the next test.
        mCsr = _mm_getcsr();
#endif
        // The headless configuration outlives a test, and some tests empty the format list or
        // script failures, so it has to be back at its defaults before Initialize reads the
        // adapter.
        compat::d3d9::ResetConfig();
        compat::d3dx9::Reset();
        gLostCalls = gBeforeCalls = gAfterCalls = 0;
        SetBeforeResetCallback([] { ++gBeforeCalls; });
        SetDeviceLostCallback([] { ++gLostCalls; });
        SetAfterResetCallback([] { ++gAfterCalls; });
        ASSERT_EQ(Initialize(), 1);
        // Has to come after Initialize, since the preset copies the depth format from the current
        // settings, which Initialize has just chosen.
        mSettings.InitForResolution(4);
        ASSERT_EQ(CreateDevice(mSettings), 1);
        mDevice = Driver().device;
        compat::d3d9::ClearCallLog();
    }

    void TearDown() override
    {
        // What the runtime's debug layer would have reported about the driver's calls.
        for (const std::string& fault : compat::d3d9::Faults())
            ADD_FAILURE() << "device fault: " << fault;
        Shutdown();
        SetBeforeResetCallback(nullptr);
        SetDeviceLostCallback(nullptr);
        SetAfterResetCallback(nullptr);
        // Asked for only after Shutdown has let go of the driver's own objects. front() has an
        // element to return because gtest evaluates the message just when the expectation fails,
        // that is, when the report is not empty.
        EXPECT_TRUE(compat::d3d9::LeakReport().empty()) << compat::d3d9::LeakReport().front();
#if defined(__SSE__)
        _mm_setcsr(mCsr);
#endif
    }

    DeviceSettings mSettings{};
    // Borrowed from the driver without adding a reference; it is stale once a test calls Shutdown
    // or DestroyDevice, even if a new device is created afterwards.
    IDirect3DDevice9* mDevice = nullptr;
    uint32_t mCsr = 0;
};

TEST_F(DeviceLifetimeTest, InitializeChoosesTheFirstUsableDepthFormatAndCreatesTheDevice)
{
    const DeviceSettings& s = GetCurrentSettings();
    EXPECT_EQ(s.depthFormat, D3DFMT_D24S8);
    EXPECT_EQ(s.queuedFrames, 2u);
    EXPECT_EQ(GetDeviceState(), 2u);
    EXPECT_EQ(Driver().present.BackBufferWidth, 640u);
    EXPECT_EQ(Driver().present.SwapEffect, uint32_t(D3DSWAPEFFECT_COPY));
    EXPECT_EQ(Driver().present.PresentationInterval, D3DPRESENT_INTERVAL_IMMEDIATE);
    EXPECT_NE(Driver().backBuffer.Surface(), nullptr);
    EXPECT_NE(Driver().depthBuffer.Resource(), nullptr);
    EXPECT_EQ(Driver().backBuffer.width, 640);
    EXPECT_NE(FindPipeline(kDefaultPipelineId), nullptr);
    EXPECT_STREQ(GetAdapterDescription(0), "Headless Direct3D 9 adapter");
    EXPECT_EQ(GetAdapterDescription(7), nullptr);
}

TEST_F(DeviceLifetimeTest, SettingsForAResolutionPreset)
{
    DeviceSettings s{};
    s.InitForResolution(2);
    EXPECT_EQ(s.width, 1024u);
    EXPECT_EQ(s.height, 768u);
    EXPECT_EQ(s.depthFormat, GetCurrentSettings().depthFormat); // copied from the current ones
    EXPECT_EQ(s.queuedFrames, 2u);
    EXPECT_EQ(s.fullScreen, 0u);
    s.InitForResolution(9); // no preset: the current size stays
    EXPECT_EQ(s.width, GetCurrentSettings().width);
    s.InitForResolution(5);
    EXPECT_EQ(s.width, 0u);
    DeviceSettings tiny = s; // 0 x 0 is sent as 1 x 1
    ASSERT_EQ(ChangeSettings(tiny), 1);
    EXPECT_EQ(Driver().present.BackBufferWidth, 1u);
}

TEST_F(DeviceLifetimeTest, OpeningFailsCleanly)
{
    // Undoes the fixture's Initialize so that the failures below meet a closed driver; they then
    // hit the version check, the depth format search and the device creation in turn.
    Shutdown();
    compat::d3dx9::SetVersionCheckFails(true);
    EXPECT_EQ(Initialize(), 0);
    EXPECT_EQ(Driver().d3d, nullptr);
    compat::d3dx9::SetVersionCheckFails(false);
    compat::d3d9::GetConfig().adapters[0].depthFormats.clear();
    EXPECT_EQ(Initialize(), 0);
    compat::d3d9::GetConfig().adapters[0] = compat::d3d9::DefaultAdapter();
    ASSERT_EQ(Initialize(), 1);
    compat::d3d9::FailNth("CreateDevice", 1, D3DERR_NOTAVAILABLE);
    EXPECT_EQ(CreateDevice(mSettings), 0);
    EXPECT_EQ(GetDeviceState(), 1u);
}

TEST_F(DeviceLifetimeTest, PresentLosesAndResetsTheDevice)
{
    compat::d3d9::GetConfig().lostPolls = 2;
    compat::d3d9::LoseDevice(mDevice);
    // The pauses between polls go to this clock, so they advance a counter instead of holding the
    // test up in real time.
    Zo::Time::cManualClock clock;
    Zo::Time::cScopedClock scoped(clock);
    EXPECT_EQ(Present(nullptr), 0); // the present reports the loss, the reset follows
    EXPECT_FALSE(IsResetPending());
    EXPECT_EQ(gBeforeCalls, 1);
    EXPECT_EQ(gLostCalls, 1);
    EXPECT_EQ(gAfterCalls, 1);
    EXPECT_FALSE(compat::d3d9::IsLost(mDevice));
    EXPECT_NE(Driver().backBuffer.Surface(), nullptr);
    EXPECT_EQ(compat::d3d9::CountCalls("Reset"), 1u);
    EXPECT_EQ(Present(nullptr), 1);
}

TEST_F(DeviceLifetimeTest, AResetThatCannotCompleteIsRetriedOnALaterFrame)
{
    Zo::Time::cManualClock clock;
    Zo::Time::cScopedClock scoped(clock);
    compat::d3d9::GetConfig().lostPolls = 1000;
    compat::d3d9::LoseDevice(mDevice);
    EXPECT_EQ(ResetDevice(), 0); // bounded: gives up instead of spinning
    EXPECT_TRUE(IsResetPending());
    EXPECT_GT(clock.Nanoseconds(), 0u); // it paused between polls
    // The script has 1000 lost polls, so a count equal to kResetLostPolls shows that the limit
    // ended the wait and not the device.
    EXPECT_EQ(compat::d3d9::CountCalls("TestCooperativeLevel"), size_t(kResetLostPolls));

    // Changing settings while the device cannot be reset reports the failure.
    DeviceSettings bigger = mSettings;
    bigger.width = 800;
    bigger.height = 600;
    // The call fails, but the request is kept: the rasters stay 640 wide for now, and the width of
    // 800 shows up when a later Present completes the reset.
    EXPECT_EQ(ChangeSettings(bigger), 0);
    EXPECT_EQ(Driver().backBuffer.width, 640);
    EXPECT_EQ(Present(nullptr), 0);

    // Reset itself failing: a few tries per call, then pending.
    compat::d3d9::GetConfig().lostPolls = 0;
    compat::d3d9::LoseDevice(mDevice);
    compat::d3d9::GetConfig().resetFailures = 10;
    compat::d3d9::LoseDevice(mDevice);
    compat::d3d9::ClearCallLog();
    EXPECT_EQ(Present(nullptr), 0);
    // The log was cleared just before, so these are the tries of a single Present, which gives up
    // while the ten scripted failures still last.
    EXPECT_EQ(compat::d3d9::CountCalls("Reset"), size_t(kResetAttempts));
    EXPECT_EQ(gLostCalls, 1); // the resources went only once

    // The device recovers: a later frame completes the reset with the new settings.
    compat::d3d9::GetConfig().resetFailures = 0;
    compat::d3d9::LoseDevice(mDevice);
    EXPECT_EQ(Present(nullptr), 1);
    EXPECT_FALSE(IsResetPending());
    EXPECT_EQ(Driver().present.BackBufferWidth, 800u);
    EXPECT_EQ(gAfterCalls, 1);
}

TEST_F(DeviceLifetimeTest, ChangeSettingsResizesTheBuiltInRasters)
{
    DeviceSettings same = mSettings;
    same.vsync = 1;
    EXPECT_EQ(ChangeSettings(same), 1);
    EXPECT_EQ(Driver().present.PresentationInterval, D3DPRESENT_INTERVAL_ONE);
    EXPECT_EQ(Driver().backBuffer.width, 640);
    DeviceSettings bigger = mSettings;
    bigger.width = 1024;
    bigger.height = 768;
    EXPECT_EQ(ChangeSettings(bigger), 1);
    EXPECT_EQ(Driver().backBuffer.width, 1024);
    EXPECT_EQ(Driver().depthBuffer.height, 768);
}

TEST_F(DeviceLifetimeTest, FrameThrottlingWaitsForTheQueuedFrame)
{
    struct Case
    {
        uint32_t queued;
        uint32_t pending;
        // With one queued frame, three pending polls plus the one that answers make 4. With two,
        // only one frame has ended since the settings change, so there is no earlier query to poll
        // and the count is 0.
        size_t expectedPolls;
    };
    // 1: waits for the frame just ended; 2: for the one before; 3: no queries at all.
    for (const Case c : {Case{1, 3, 4}, Case{2, 3, 0}, Case{3, 3, 0}})
    {
        DeviceSettings s = GetCurrentSettings();
        s.queuedFrames = c.queued;
        ASSERT_EQ(ChangeSettings(s), 1);
        compat::d3d9::GetConfig().queryPendingPolls = c.pending;
        compat::d3d9::ClearCallLog();
        const uint32_t frame = GetFrameNumber();
        EndScene();
        EXPECT_EQ(BeginScene(), 1);
        const auto polls = compat::d3d9::CallsNamed("Query.GetData");
        EXPECT_EQ(polls.size(), c.expectedPolls) << c.queued;
        // Without the flush flag the runtime may keep the query in its command buffer, and a loop
        // waiting for the answer could spin without end.
        for (const auto& poll : polls)
            EXPECT_EQ(poll.args[2], D3DGETDATA_FLUSH);
        EndScene();
        EXPECT_EQ(GetFrameNumber(), frame + 2);
        if (c.queued > 2)
        {
            EXPECT_EQ(compat::d3d9::CountCalls("CreateQuery"), 0u);
        }
        else
        {
            // An event query per frame, its end issued.
            EXPECT_EQ(compat::d3d9::CountCalls("CreateQuery"), 2u);
            EXPECT_EQ(compat::d3d9::CallsNamed("Query.Issue").back().args[0], D3DISSUE_END);
        }
        BeginScene();
        EndScene();
    }
}

TEST_F(DeviceLifetimeTest, FrameThrottlingWithTwoQueuedFramesWaitsForTheFrameBefore)
{
    // A query takes its pending count when it is issued: frame A keeps 2 although the setting
    // drops to 0 before the first poll. Waiting for A thus costs 2 + 1 = 3 polls, while waiting
    // for B would cost 1, so the count tells which frame was waited for.
    compat::d3d9::GetConfig().queryPendingPolls = 2;
    EndScene(); // frame A issued
    compat::d3d9::GetConfig().queryPendingPolls = 0;
    EXPECT_EQ(BeginScene(), 1);
    EXPECT_EQ(compat::d3d9::CountCalls("Query.GetData"), 0u) << "nothing from the frame before yet";
    EndScene(); // frame B issued; A becomes the one before
    compat::d3d9::ClearCallLog();
    EXPECT_EQ(BeginScene(), 1);
    EXPECT_EQ(compat::d3d9::CountCalls("Query.GetData"), 3u) << "A answered after two pending polls";
    EndScene();
}

// Two ended frames allow two successful waits: a wait takes the oldest query out of the queue, so
// the third call finds nothing and returns false.
TEST_F(DeviceLifetimeTest, WaitingForTheOldestFrameReleasesItsQuery)
{
    EXPECT_FALSE(WaitForOldestFrame()) << "no frame in flight";
    EndScene(); // frame A
    EndScene(); // frame B; A is the oldest
    compat::d3d9::GetConfig().queryPendingPolls = 0;
    compat::d3d9::ClearCallLog();
    EXPECT_TRUE(WaitForOldestFrame());
    EXPECT_EQ(compat::d3d9::CountCalls("Query.GetData"), 1u);
    EXPECT_TRUE(WaitForOldestFrame()) << "then B";
    EXPECT_FALSE(WaitForOldestFrame());
    EXPECT_EQ(BeginScene(), 1) << "nothing left to throttle on";
    EndScene();
}

TEST_F(DeviceLifetimeTest, FrameThrottlingSurvivesQueryFailuresAndALostDevice)
{
    DeviceSettings s = GetCurrentSettings();
    s.queuedFrames = 1;
    ASSERT_EQ(ChangeSettings(s), 1);
    // A query the device cannot make or issue: no wait.
    compat::d3d9::FailNth("CreateQuery", 1, E_OUTOFMEMORY);
    EndScene();
    compat::d3d9::FailNth("Query.Issue", 1, E_FAIL);
    EndScene();
    compat::d3d9::ClearCallLog();
    EXPECT_EQ(BeginScene(), 1);
    EXPECT_EQ(compat::d3d9::CountCalls("Query.GetData"), 0u);
    // A query that would stay pending on a device that is lost: the loss ends the wait.
    EndScene();
    // Set before the second EndScene, so that the query BeginScene waits for with one queued frame
    // is the stuck one.
    compat::d3d9::GetConfig().queryPendingPolls = 1000;
    EndScene();
    compat::d3d9::LoseDevice(mDevice);
    compat::d3d9::ClearCallLog();
    BeginScene();
    // The first poll reports the loss and ends the wait, however many pending polls are scripted.
    EXPECT_EQ(compat::d3d9::CountCalls("Query.GetData"), 1u);
    EXPECT_EQ(ResetDevice(), 1);
    // After the reset the throttling works on new queries.
    compat::d3d9::GetConfig().queryPendingPolls = 1;
    EndScene();
    compat::d3d9::ClearCallLog();
    EXPECT_EQ(BeginScene(), 1);
    EXPECT_EQ(compat::d3d9::CountCalls("Query.GetData"), 2u);
    EndScene();
}

TEST_F(DeviceLifetimeTest, DestroyReleasesEverythingOfTheDevice)
{
    EXPECT_EQ(DestroyDevice(), 1);
    EXPECT_EQ(GetDeviceState(), 1u);
    EXPECT_EQ(Driver().device, nullptr);
    EXPECT_TRUE(compat::d3d9::LeakReport().empty());
    EXPECT_EQ(FindPipeline(kDefaultPipelineId), nullptr);
    EXPECT_EQ(CreateDevice(mSettings), 1); // and it comes back
}

// Draws on a created device.
class GeometryTest : public DeviceLifetimeTest
{
protected:
    void SetUp() override
    {
        DeviceLifetimeTest::SetUp();
        const VertexElementDescription position[1] = {{0, 2, 0, 0}}; // FLOAT3
        mDecl = VertexDeclaration::Init(mDeclMemory, 1, position);
        ASSERT_NE(mDecl, nullptr);
        for (VertexBuffer& vb : mBuffers)
            ASSERT_NE(VertexBuffer::Init(&vb, mDecl, 300, 0), nullptr);
        // 300 indices of 16 bits as a triangle list make 100 triangles, the count several
        // expectations below rest on.
        const uint32_t format = 101;
        ASSERT_NE(IndexBuffer::Init(&mIndices, &format, 300, 0x8, D3DPT_TRIANGLELIST), nullptr);
        SetPipeline(GetDefaultPipeline());
        ReleaseDefaultPipeline();
        ResetDrawState();
        SetVertexDeclaration(mDecl);
        ASSERT_EQ(mDevice->BeginScene(), D3D_OK);
        compat::d3d9::ClearCallLog();
        compat::d3d9::ClearFaults();
    }

    // The order matters: geometries let go of the buffers, then the buffers go, then the
    // declaration they were created with, after the driver has forgotten it as the current one.
    // The base class comes last, because it closes the device and reports what is still alive.
    void TearDown() override
    {
        mDevice->EndScene();
        for (auto& g : mGeometry)
            reinterpret_cast<Geometry*>(g)->Clear();
        mIndices.Release();
        for (VertexBuffer& vb : mBuffers)
            vb.Release();
        ForgetVertexDeclaration();
        mDecl->Release();
        DeviceLifetimeTest::TearDown();
    }

    // Builds a geometry in place in one of the two slots, so slot must be 0 or 1 and the record
    // for the given stream count must fit in 64 bytes; four streams is the most used here.
    Geometry* Make(uint32_t slot, uint32_t streams)
    {
        return Geometry::Init(mGeometry[slot], streams);
    }

    alignas(8) uint8_t mDeclMemory[64] = {};
    VertexDeclaration* mDecl = nullptr;
    VertexBuffer mBuffers[4]{};
    IndexBuffer mIndices{};
    // Raw bytes, because a geometry's size depends on its stream count. TearDown clears both
    // slots, and one that a test did not use is still all zero then.
    alignas(8) uint8_t mGeometry[2][64] = {};
};

TEST_F(GeometryTest, PrimitiveCounts)
{
    Geometry* g = Make(0, 1);
    g->SetVertexBuffer(0, &mBuffers[0]);
    struct Case
    {
        int32_t type;
        uint32_t expected;
    };
    // From 300 vertices: 300 points, 300 / 2 = 150 lines, 299 in a line strip, 300 / 3 = 100
    // triangles, 298 in a strip or fan. Types outside 1 to 6 give 0.
    for (const Case c : {Case{1, 300}, Case{2, 150}, Case{3, 299}, Case{4, 100}, Case{5, 298}, Case{6, 298}, Case{7, 0},
                         Case{-1, 0}})
        EXPECT_EQ(g->GetPrimitiveCount(c.type), c.expected) << c.type;
    g->SetIndexBuffer(&mIndices);
    EXPECT_EQ(g->primitiveCount, 100u);
    g->SetIndexCount(150);
    EXPECT_EQ(g->primitiveCount, 50u);
    EXPECT_EQ(g->GetPrimitiveCount(D3DPT_POINTLIST), 150u);
    EXPECT_EQ(g->vertexCount, 300u);
}

TEST_F(GeometryTest, DrawsReachTheDeviceWithStreamsAndCounts)
{
    Geometry* g = Make(0, 1);
    g->SetVertexBuffer(0, &mBuffers[1]);
    g->SetIndexBuffer(&mIndices);
    GetDrawState().primitiveType = D3DPT_TRIANGLELIST;
    g->Draw();
    const auto draws = compat::d3d9::CallsNamed("DrawIndexedPrimitive");
    ASSERT_EQ(draws.size(), 1u);
    // {type, base vertex, min vertex, vertices, start index, count}; with stream offsets the
    // stream carries first x stride and the base vertex is 0.
    EXPECT_EQ(draws[0].args[0], uint64_t(D3DPT_TRIANGLELIST));
    EXPECT_EQ(draws[0].args[1], 0u);
    EXPECT_EQ(draws[0].args[3], 300u);
    EXPECT_EQ(draws[0].args[4], uint64_t(mIndices.first));
    EXPECT_EQ(draws[0].args[5], 100u);
    const auto& stream = compat::d3d9::Mirror(mDevice).streams[0];
    EXPECT_EQ(stream.buffer, mBuffers[1].D3DBuffer());
    EXPECT_EQ(stream.offset, mBuffers[1].first * 12);
    EXPECT_EQ(stream.stride, 12u);
    EXPECT_EQ(compat::d3d9::Mirror(mDevice).indices, mIndices.D3DBuffer());

    // The block's type differs from the geometry's: the count is computed for the block's.
    GetDrawState().primitiveType = D3DPT_LINELIST;
    g->Draw();
    EXPECT_EQ(compat::d3d9::CallsNamed("DrawIndexedPrimitive").back().args[5], 150u);

    // Four streams, then two: streams 2 and 3 are unbound.
    Geometry* four = Make(1, 4);
    for (uint32_t i = 0; i < 4; ++i)
        four->SetVertexBuffer(i, &mBuffers[i]);
    GetDrawState().primitiveType = D3DPT_TRIANGLELIST;
    four->Draw();
    // No index buffer was set on this geometry, so the draw goes out as DrawPrimitive and counts
    // vertices, 300 / 3.
    EXPECT_EQ(compat::d3d9::CallsNamed("DrawPrimitive").back().args[2], 100u);
    four->streamCount = 2;
    four->Draw();
    EXPECT_EQ(compat::d3d9::Mirror(mDevice).streams[2].buffer, nullptr);
    EXPECT_EQ(compat::d3d9::Mirror(mDevice).streams[3].buffer, nullptr);
    EXPECT_NE(compat::d3d9::Mirror(mDevice).streams[1].buffer, nullptr);
    // Puts back the real number of streams, so that the Clear in TearDown covers the four buffers
    // that were set.
    four->streamCount = 4;
}

// Most material states name no primitive type (-1): their geometry is drawn as its buffers say,
// here the index buffer's triangle list of 300 indices, 100 triangles.
TEST_F(GeometryTest, UnderAStateThatNamesNoPrimitiveTypeTheGeometrysOwnTypeIsDrawn)
{
    Geometry* g = Make(0, 1);
    g->SetVertexBuffer(0, &mBuffers[0]);
    g->SetIndexBuffer(&mIndices);
    for (const int32_t none : {-1, 0, 7}) {
        GetDrawState().primitiveType = none;
        g->Draw();
        const auto draws = compat::d3d9::CallsNamed("DrawIndexedPrimitive");
        ASSERT_FALSE(draws.empty()) << none;
        EXPECT_EQ(draws.back().args[0], uint64_t(D3DPT_TRIANGLELIST)) << none;
        EXPECT_EQ(draws.back().args[5], 100u) << none;
    }
}

// A pipeline's prepare hook that returns 0 keeps the draw from reaching the device.
int RefusingPrepare(Geometry*) { return 0; }

TEST_F(GeometryTest, DirectDrawAndRefusingPipeline)
{
    GetDrawState().primitiveType = D3DPT_TRIANGLESTRIP;
    IDirect3DVertexBuffer9* buffer = mBuffers[0].D3DBuffer();
    EXPECT_EQ(DrawVertexBuffer(buffer, 5, 10, 12), S_OK);
    const auto draw = compat::d3d9::CallsNamed("DrawPrimitive").back();
    EXPECT_EQ(draw.args[1], 5u);
    EXPECT_EQ(draw.args[2], 8u);
    GetDrawState().primitiveType = 9;
    EXPECT_EQ(DrawVertexBuffer(buffer, 0, 10, 12), E_FAIL);

    Pipeline refusing{};
    InitPipeline(&refusing, 0x777, 0, 0, 0, 0, 0x300, 0, 0x300);
    refusing.prepare = RefusingPrepare;
    SetPipeline(&refusing);
    GetDrawState().primitiveType = D3DPT_TRIANGLELIST;
    EXPECT_EQ(DrawVertexBuffer(buffer, 0, 3, 12), E_FAIL);
    Geometry* g = Make(0, 1);
    g->SetVertexBuffer(0, &mBuffers[0]);
    compat::d3d9::ClearCallLog();
    g->Draw();
    EXPECT_EQ(compat::d3d9::CountCalls("DrawPrimitive"), 0u);
    // The pipeline is a local object: it is deselected first and then removed by id, because a
    // pointer kept by the driver would dangle after the test.
    SetPipeline(nullptr);
    RemovePipeline(refusing.id);
}

} // namespace
