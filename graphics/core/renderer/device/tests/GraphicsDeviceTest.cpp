/*
 * Drives a cGraphicsDevice over a simulated Direct3D 9 layer, display and clock, so device loss,
 * pending GPU queries and odd monitors can be set up by hand. The fixture builds the low-level
 * device first, then the message server, then the object under test, and takes them down with the
 * object first. Tests change the simulated configuration, call the device and compare results with
 * what the recording helpers collected: sleeps, message codes and layer or operation runs.
 * Configuration, clock source and application properties are shared by the whole process, so both
 * ends of the fixture reset what a test may have changed.
 */
#include "graphics/core/renderer/device/GraphicsDevice.h"

#include "Core/AxlKernel/messaging/MessageServer.h"
#include "Core/AxlKernel/text/ZoVariant.h"
#include "Core/AxlKernel/time/ClockSource.h"
#include "app/kernel/DirectPropertyList.h"
#include "compat/d3d9/D3D9Control.h"
#include "compat/d3d9/d3d9.h"
#include "graphics/core/renderer/RenderLayer.h"
#include "graphics/core/system/VertexDataRecord.h"
#include "graphics/world/ArenaAnimationRecords.h"
#include "platform/src/core/Core.h"
#include "platform/src/core/TypeRegistry.h"
#include "platform/src/graphics/core/device/target/dx9/DeviceLifetime.h"
#include "platform/src/graphics/core/device/target/dx9/tzgdrvgraph.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

// MonitorControl.cpp
void SetTestMonitorSize(int widthMm, int heightMm);
// While set, creating a display context fails, which MeasureMonitorAspect reports as an aspect of
// 0.
void FailTestDisplayContexts(bool fail);
// The number of contexts not yet deleted. It must be 0 after a measurement, including one that
// failed.
size_t OpenTestDisplayContexts();
void ResetTestWindows();

namespace {

// Ids in the process-wide property list. TearDown removes all three so that a value set by one
// test cannot steer the next.
constexpr uint32_t kPropMonitorAspect = 0xC3B4B152;
constexpr uint32_t kPropCorrectPixelAspect = 0x054D9BC3;
constexpr uint32_t kPropInstancing = 0x668D4FA1;

// Counts the yields (sleeps) made through the clock seam.
class cYieldClock final : public Zo::Time::IClockSource
{
public:
    uint32_t TickCount() override { return 0; }
    uint64_t PerformanceCounter() override { return 0; }
    uint64_t PerformanceFrequency() override { return 10000000; }
    uint64_t TimeStampCounter() override { return 0; }
    int64_t WallTimeMicroseconds() override { return 0; }
    // Returns at once, so a wait loop costs no real time and the count equals the number of
    // yields.
    void Sleep(uint32_t) override { ++mSleeps; }
    uint32_t mSleeps = 0;
};

// Writes one log line per Render call: name, order, flags and the first viewer pointer as a
// number, or "null" without a viewer array. The order of the lines is therefore the draw order.
class cRecordingLayer final : public IRenderLayer
{
public:
    cRecordingLayer(std::vector<std::string>& log, std::string name) : mLog(log), mName(std::move(name)) {}
    // The layers live on the test's stack, so the reference count is a constant and no release can
    // delete them.
    int32_t AddRef() override { return 1; }
    int32_t Release() override { return 1; }
    void Render(uint32_t flags, uint32_t order, IViewer* const* viewers, FrameStatistics*) override
    {
        mLog.push_back(mName + " " + std::to_string(order) + " " + std::to_string(flags) + " " +
                       (viewers ? std::to_string(reinterpret_cast<uintptr_t>(viewers[0])) : "null"));
    }

private:
    std::vector<std::string>& mLog;
    std::string mName;
};

// The context must be a vector of message codes. Codes are appended in the order of delivery,
// which lets a test check order as well as presence.
bool RecordMessage(uint32_t code, Zo::Messaging::IMessageRC*, void* context)
{
    static_cast<std::vector<uint32_t>*>(context)->push_back(code);
    return true;
}

// Gives each test a fresh device object that has been constructed but not started. Tests that need
// the event query call Startup themselves.
class GraphicsDeviceTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Resetting before Initialize matters: the device must be created from the default
        // adapter, not from one that an earlier test altered.
        compat::d3d9::ResetConfig();
        ResetTestWindows();
        Zo::Time::SetClockSource(&mClock);
        ASSERT_EQ(tz::graphics::Initialize(), 1);
        tz::graphics::DeviceSettings settings{};
        settings.InitForResolution(4);
        ASSERT_EQ(tz::graphics::CreateDevice(settings), 1);
        mServer.Init();
        // The three device messages share one list, so their relative order can be compared.
        for (uint32_t id : {kMsgDeviceLost, kMsgDeviceBeforeReset, kMsgDeviceAfterReset})
            mServer.AddHandlerFunction(&RecordMessage, &mMessages, id, false, 0);
        mDevice = new cGraphicsDevice(&mServer);
        // This reference is the fixture's own. TearDown gives it back with the matching Release.
        mDevice->AddRef();
    }
    void TearDown() override
    {
        // The object goes while the Direct3D device beneath it still exists, and before the
        // message server it was given, which is a member and is destroyed later.
        mDevice->Release();
        tz::graphics::DestroyDevice();
        tz::graphics::Shutdown();
        for (uint32_t id : {kPropMonitorAspect, kPropCorrectPixelAspect, kPropInstancing})
            AppPropertyList().RemoveProperty(id);
        // The clock is a member of the fixture, so the global pointer must let go of it before the
        // fixture is destroyed.
        Zo::Time::SetClockSource(nullptr);
        compat::d3d9::ResetConfig();
        ResetTestWindows();
    }

    cYieldClock mClock;
    Zo::Messaging::MessageServer mServer;
    std::vector<uint32_t> mMessages;
    cGraphicsDevice* mDevice = nullptr;
};

// Starts from a gamma of 2 so that the identity ramp has to be written by the second call and
// cannot be left over from the defaults.
TEST_F(GraphicsDeviceTest, GammaOneIsTheIdentityRamp)
{
    mDevice->SetGamma(2.0f);
    // A reference into the simulated device, so the loop below sees the ramp written by the second
    // SetGamma without fetching it again.
    const D3DGAMMARAMP& ramp = compat::d3d9::Mirror(tz::graphics::D3DDevice()).gammaRamp;
    EXPECT_EQ(ramp.red[128], 16513); // round(65535 * (128/255)^2), worked out by a script
    mDevice->SetGamma(1.0f);
    for (uint32_t i = 0; i < 256; ++i)
    {
        // 257 spreads 8 bits over 16: 0 gives 0, 128 gives 32896 and 255 gives 65535, the full
        // range.
        ASSERT_EQ(ramp.red[i], i * 257) << i;
        ASSERT_EQ(ramp.green[i], i * 257) << i;
        ASSERT_EQ(ramp.blue[i], i * 257) << i;
    }
}

// Keys are added as 30, 10, 50 and come back sorted, so index 1 holds 30. Key 20 falls between two
// records and 60 past the last, the two places where a sorted search could return a neighbour by
// mistake.
TEST_F(GraphicsDeviceTest, ResourceRegistryFindsExactKeysOnly)
{
    mDevice->SetResource({11, 30, 0, 0x4, 0});
    mDevice->SetResource({10, 10, 0, 0x1, 0});
    mDevice->SetResource({12, 50, 0, 0, 0});
    ASSERT_EQ(mDevice->GetResourceCount(), 3u);
    EXPECT_EQ(mDevice->GetResourceRecord(1)->key, 30u);
    EXPECT_EQ(mDevice->FindResourceValue(30), 11);
    EXPECT_EQ(mDevice->FindResourceValue(20), 0);
    EXPECT_EQ(mDevice->FindResourceValue(60), 0);

    // A missing key returns 0 and must leave bit 0x8 clear on all three records, including the
    // ones next to where it would stand.
    EXPECT_EQ(mDevice->SetResourceFlags(20, 0x8), 0u);
    for (uint32_t i = 0; i < 3; ++i)
        EXPECT_NE(mDevice->GetResourceRecord(i)->flags & 0x8, 0x8u);
    // Both calls return the flags from before the change: 0x1 becomes 0x9 on setting 0x8, then 0x9
    // becomes 0x8 on clearing 0x1.
    EXPECT_EQ(mDevice->SetResourceFlags(10, 0x8), 0x1u);
    EXPECT_EQ(mDevice->ClearResourceFlags(10, 0x1), 0x9u);
    EXPECT_EQ(mDevice->GetResourceFlags(10), 0x8u);
    EXPECT_EQ(mDevice->GetResourceValue(2), 12);
    // One past the end gives 0 or null instead of reading beyond the records.
    EXPECT_EQ(mDevice->GetResourceValue(3), 0);
    EXPECT_EQ(mDevice->GetResourceRecord(3), nullptr);
}

TEST_F(GraphicsDeviceTest, DrawLayersByOrderAndMark)
{
    std::vector<std::string> log;
    cRecordingLayer a(log, "a"), b(log, "b"), c(log, "c");
    mDevice->AddLayer(&a, 1, 0x10, cGraphicsDevice::kLayerEnabled);
    mDevice->AddLayer(&b, 5, 0x20, 0);
    mDevice->AddLayer(&c, 9, 0, cGraphicsDevice::kLayerEnabled);
    // Viewers are small numbers cast to pointers. They are compared and logged but not
    // dereferenced by these helpers.
    IViewer* const defaults[4] = {reinterpret_cast<IViewer*>(uintptr_t(7))};
    mDevice->SetDefaultViewers(defaults);

    // With -1 for both bounds the order is unlimited. The flags passed in are combined with the
    // layer's own: 0x10 with 0x100 logs as 272, and 0 with 0x100 as 256. Layer b is not enabled,
    // so it is neither drawn nor marked.
    mDevice->DrawLayers(nullptr, -1, -1, nullptr, true, 0x100);
    EXPECT_EQ(log, (std::vector<std::string>{"a 1 272 7", "c 9 256 7"}));
    const auto& layers = mDevice->GetLayers();
    EXPECT_EQ(layers[0].state, cGraphicsDevice::kLayerEnabled | cGraphicsDevice::kLayerDrawn);
    EXPECT_EQ(layers[1].state, 0u);
    EXPECT_EQ(layers[2].state, cGraphicsDevice::kLayerEnabled | cGraphicsDevice::kLayerDrawn);

    log.clear();
    IViewer* const mine[4] = {reinterpret_cast<IViewer*>(uintptr_t(3))};
    // Both bounds are inclusive: 2 to 9 still draws c at 9, and -1 to 1 below draws a at 1. The
    // drawn mark left by the first call does not stop a layer from being drawn again.
    mDevice->DrawLayers(nullptr, 2, 9, mine, false, 0);
    EXPECT_EQ(log, (std::vector<std::string>{"c 9 0 3"}));
    log.clear();
    mDevice->DrawLayers(nullptr, -1, 1, nullptr, false, 0);
    EXPECT_EQ(log, (std::vector<std::string>{"a 1 16 7"}));
}

// An operation that records its runs and the messages seen by then.
class cRecordingOperation final : public IRenderOperation
{
public:
    explicit cRecordingOperation(std::vector<uint32_t>& seen) : mSeen(seen) {}
    int32_t AddRef() override { return 1; }
    int32_t Release() override { return 1; }
    void Run(uint32_t flags, uint32_t mode, IViewer* const* viewers, FrameStatistics*) override
    {
        // A marker in the same list as the message codes, which shows where the run falls between
        // them.
        mSeen.push_back(0xAAAA);
        mFlags = flags;
        mMode = mode;
        for (int i = 0; i < 4; ++i)
            mViewers[i] = reinterpret_cast<uintptr_t>(viewers[i]);
    }
    std::vector<uint32_t>& mSeen;
    uint32_t mFlags = 0, mMode = 0;
    uintptr_t mViewers[4] = {};
};

// Viewers are filled in slot by slot: only slot 1 is given, so 7, 3, 9 and null result. The null
// stays because the default for that slot is null too.
TEST_F(GraphicsDeviceTest, APassSendsItsMessagesAroundTheRunWithTheDefaultsForMissingViewers)
{
    std::vector<uint32_t> seen;
    for (uint32_t id : {0x51u, 0x52u})
        mServer.AddHandlerFunction(&RecordMessage, &seen, id, false, 0);
    cRecordingOperation operation(seen);
    IViewer* const defaults[4] = {reinterpret_cast<IViewer*>(uintptr_t(7)), reinterpret_cast<IViewer*>(uintptr_t(8)),
                                  reinterpret_cast<IViewer*>(uintptr_t(9)), nullptr};
    mDevice->SetDefaultViewers(defaults);
    RenderOperationParams pass;
    pass.mFlags = 0x123;
    pass.mMessageIdBefore = 0x51;
    pass.mMessageIdAfter = 0x52;
    pass.mViewers[1] = reinterpret_cast<IViewer*>(uintptr_t(3));
    FrameStatistics counter;
    counter.mOperationsRun = 4;
    mDevice->DrawPass(&operation, pass, &counter);
    EXPECT_EQ(seen, (std::vector<uint32_t>{0x51, 0xAAAA, 0x52})) << "sent now, around the run";
    EXPECT_EQ(operation.mFlags, 0x123u);
    EXPECT_EQ(operation.mMode, 0x80000000u);
    EXPECT_EQ(std::vector<uintptr_t>(operation.mViewers, operation.mViewers + 4),
              (std::vector<uintptr_t>{7, 3, 9, 0}));
    EXPECT_EQ(counter.mOperationsRun, 5u);

    // Posted: the messages wait for the server's next dispatch; no operation still counts.
    seen.clear();
    // In post mode the codes are queued, so the list stays empty until ProcessQueue delivers them
    // in the order they were posted.
    pass.mPostMode = 1;
    mDevice->DrawPass(nullptr, pass, &counter);
    EXPECT_TRUE(seen.empty());
    EXPECT_EQ(counter.mOperationsRun, 6u);
    mServer.ProcessQueue();
    EXPECT_EQ(seen, (std::vector<uint32_t>{0x51, 0x52}));
}

TEST_F(GraphicsDeviceTest, TheDeviceValueCountsTheFramesEnded)
{
    // Compared with a starting value, so the test does not depend on where the counter begins.
    const uint32_t before = mDevice->GetDeviceValue();
    for (int frame = 0; frame < 3; ++frame) {
        ASSERT_EQ(tz::graphics::BeginScene(), 1);
        tz::graphics::EndScene();
    }
    EXPECT_EQ(mDevice->GetDeviceValue(), before + 3);
}

TEST_F(GraphicsDeviceTest, WaitForGpuYieldsPerPendingPoll)
{
    // Without an event query the wait must return at once: no sleep and no query issued.
    mDevice->WaitForGpu(false); // no query before start-up
    EXPECT_EQ(mClock.mSleeps, 0u);
    EXPECT_EQ(compat::d3d9::CountCalls("Query.Issue"), 0u);

    ASSERT_TRUE(mDevice->Startup());
    ASSERT_TRUE(mDevice->HasEventQuery());
    // The query answers "not yet" three times, and each such answer costs one sleep. The later
    // wait with true adds none.
    compat::d3d9::GetConfig().queryPendingPolls = 3;
    mDevice->WaitForGpu(false);
    EXPECT_EQ(mClock.mSleeps, 3u);
    mDevice->WaitForGpu(true);
    EXPECT_EQ(mClock.mSleeps, 3u);
}

TEST_F(GraphicsDeviceTest, LostDeviceAndResetSendTheirMessages)
{
    ASSERT_TRUE(mDevice->Startup());
    // The first Present reports a lost device, which runs the whole loss and reset sequence inside
    // that one call.
    compat::d3d9::GetConfig().presentLostOn = 1;
    tz::graphics::Present(nullptr);
    EXPECT_EQ(mMessages,
              (std::vector<uint32_t>{kMsgDeviceBeforeReset, kMsgDeviceLost, kMsgDeviceAfterReset}));
    EXPECT_TRUE(mDevice->HasEventQuery());
    compat::d3d9::GetConfig().queryPendingPolls = 1;
    mDevice->WaitForGpu(false);
    EXPECT_EQ(mClock.mSleeps, 1u) << "the new query answers";

    // Called directly to stop halfway: the query is dropped and not yet made again, so a wait has
    // nothing to poll.
    mDevice->OnBeforeReset();
    EXPECT_FALSE(mDevice->HasEventQuery());
    mDevice->WaitForGpu(false); // between a loss and its reset: returns at once
    EXPECT_EQ(mClock.mSleeps, 1u);
}

// A frame that was ended can be waited for once. The answer is then latched, and further waits
// return true without asking the query, until ClearFrameLatch.
TEST_F(GraphicsDeviceTest, FrameWaitsAndTheLatch)
{
    EXPECT_FALSE(mDevice->WaitForFrame()) << "no frame in flight";
    const uint32_t frame = tz::graphics::GetFrameNumber();
    mDevice->EndFrame();
    EXPECT_EQ(tz::graphics::GetFrameNumber(), frame + 1);
    // With these options EndFrame neither advances the frame number nor puts another frame in
    // flight, so the earlier frame is the one waited for below.
    mDevice->SetFrameOptions(true, true);
    mDevice->EndFrame();
    EXPECT_EQ(tz::graphics::GetFrameNumber(), frame + 1) << "skipped";
    compat::d3d9::ClearCallLog();
    EXPECT_TRUE(mDevice->WaitForFrame());
    EXPECT_EQ(compat::d3d9::CountCalls("Query.GetData"), 1u);
    EXPECT_TRUE(mDevice->WaitForFrame()) << "latched";
    EXPECT_EQ(compat::d3d9::CountCalls("Query.GetData"), 1u);
    mDevice->ClearFrameLatch();
    EXPECT_FALSE(mDevice->WaitForFrame()) << "nothing left in flight";
}

// Pixel aspect is the monitor's aspect divided by that of the resolution. A positive property
// value wins over the measured size, and an unknown monitor or a disabled correction gives square
// pixels, 1.
TEST_F(GraphicsDeviceTest, AspectFromPropertyOrMonitor)
{
    cDirectPropertyList& props = AppPropertyList();
    cGraphicsDevice::Settings& s = *mDevice->GetSettings();
    s.width = 1280;
    s.height = 720;
    s.allowAspectCorrection = true;
    SetTestMonitorSize(400, 300);
    props.SetProperty(kPropCorrectPixelAspect, ZoVariant(true));

    // A property of 0 counts as not set, so the measured 400 by 300 mm is used.
    props.SetProperty(kPropMonitorAspect, ZoVariant(0.0f));
    mDevice->UpdateAspect(true);
    EXPECT_FLOAT_EQ(s.monitorAspect, 400.0f / 300.0f);
    EXPECT_FLOAT_EQ(s.pixelAspect, 0.75f); // (4/3) / (16/9)

    props.SetProperty(kPropMonitorAspect, ZoVariant(16.0f / 9.0f));
    mDevice->UpdateAspect(true);
    EXPECT_FLOAT_EQ(s.pixelAspect, 1.0f);

    props.RemoveProperty(kPropMonitorAspect);
    // A side of 0 makes the measurement return 0, and the pixel aspect must fall back to 1 rather
    // than become 0.
    SetTestMonitorSize(400, 0);
    mDevice->UpdateAspect(true);
    EXPECT_EQ(s.monitorAspect, 0.0f);
    EXPECT_EQ(s.pixelAspect, 1.0f);

    SetTestMonitorSize(400, 300);
    FailTestDisplayContexts(true);
    EXPECT_EQ(cGraphicsDevice::GetPhysicalMonitorAspect(0), 0.0f);
    FailTestDisplayContexts(false);
    EXPECT_EQ(cGraphicsDevice::GetPhysicalMonitorAspect(1), 0.0f) << "no such adapter";
    EXPECT_EQ(OpenTestDisplayContexts(), 0u);

    // The monitor is again 400 by 300, which would give 0.75, so a result of 1 shows that the
    // property alone turned correction off.
    props.SetProperty(kPropCorrectPixelAspect, ZoVariant(false));
    mDevice->UpdateAspect(true);
    EXPECT_EQ(s.pixelAspect, 1.0f);
}

TEST_F(GraphicsDeviceTest, InstancingByShaderModelOrFormat)
{
    cDirectPropertyList& props = AppPropertyList();
    // Starts as the opposite of the expected result, so the check cannot pass on an untouched
    // variable.
    bool value = false;
    EXPECT_TRUE(mDevice->CheckInstancing()); // the default adapter: shader model 3, stream offsets
    ASSERT_TRUE(cPropertyList::GetBool(&props, kPropInstancing, value));
    EXPECT_TRUE(value);
    EXPECT_EQ(mDevice->GetLayerFlags(), 0u);
}

// Runs the same device object over an adapter with vertex shader 2.0 and no stream offsets, so
// instancing can be had only through the special surface format.
class GraphicsDeviceOldAdapterTest : public GraphicsDeviceTest
{
protected:
    void SetUp() override
    {
        GraphicsDeviceTest::SetUp();
        // The base SetUp resets the configuration and creates a device, so the adapter can be
        // altered only afterwards, and the low-level device must be made again to take up the new
        // caps.
        tz::graphics::DestroyDevice();
        tz::graphics::Shutdown();
        compat::d3d9::AdapterConfig& adapter = compat::d3d9::GetConfig().adapters[0];
        adapter.caps.VertexShaderVersion = 0xFFFE0200;
        // Bit 0 of DevCaps2 is the Direct3D 9 stream offset capability.
        adapter.caps.DevCaps2 &= ~1u;
        adapter.surfaceFormats.insert(D3DFORMAT(cGraphicsDevice::kInstancingFormat));
        ASSERT_EQ(tz::graphics::Initialize(), 1);
        tz::graphics::DeviceSettings settings{};
        settings.InitForResolution(4);
        ASSERT_EQ(tz::graphics::CreateDevice(settings), 1);
    }
};

// The check succeeds through the format and sets the layer flag, yet the published property is
// false because that one also needs stream offsets.
TEST_F(GraphicsDeviceOldAdapterTest, InstancingThroughTheFormatWithoutStreamOffsets)
{
    bool value = true;
    EXPECT_TRUE(mDevice->CheckInstancing());
    EXPECT_EQ(mDevice->GetLayerFlags(), cGraphicsDevice::kInstancingLayerFlag);
    ASSERT_TRUE(cPropertyList::GetBool(&AppPropertyList(), kPropInstancing, value));
    EXPECT_FALSE(value) << "no stream offsets";
}

TEST_F(GraphicsDeviceTest, DisplayModesOfListedAdapters)
{
    compat::d3d9::AdapterConfig& adapter = compat::d3d9::GetConfig().adapters[0];
    ASSERT_FALSE(adapter.modes.empty());
    const D3DDISPLAYMODE listed = adapter.modes.front();
    EXPECT_TRUE(mDevice->HasDisplayMode(0, listed.Width, listed.Height, listed.RefreshRate));
    // A refresh rate one higher is refused, so the rate must match exactly and not merely be
    // close.
    EXPECT_FALSE(mDevice->HasDisplayMode(0, listed.Width, listed.Height, listed.RefreshRate + 1));
    EXPECT_FALSE(mDevice->HasDisplayMode(1, listed.Width, listed.Height, listed.RefreshRate));
}

TEST_F(GraphicsDeviceTest, TableStatusAndCachedProperty)
{
    mDevice->SetTableValue(3, -7);
    // An index equal to the table size is one too far: the write is ignored and the read gives 0.
    mDevice->SetTableValue(cGraphicsDevice::kTableSize, 9);
    EXPECT_EQ(mDevice->GetTableValue(3), -7);
    EXPECT_EQ(mDevice->GetTableValue(cGraphicsDevice::kTableSize), 0);
    EXPECT_EQ(mDevice->GetOption(), 5u);

    auto* list = new cDirectPropertyList(1);
    list->AddRef();
    cGraphicsDevice::CachedProperty& gamma = mDevice->GetGammaProperty();
    // The list has no such property yet, so the value is the default of 1. Refresh returns true
    // only when the value differs, not whenever the property is written.
    gamma.Bind(list);
    EXPECT_EQ(gamma.value, 1.0f);
    EXPECT_FALSE(gamma.Refresh());
    list->SetProperty(gamma.id, ZoVariant(1.0f));
    EXPECT_FALSE(gamma.Refresh()) << "same value";
    list->SetProperty(gamma.id, ZoVariant(2.2f));
    EXPECT_TRUE(gamma.Refresh());
    EXPECT_EQ(gamma.value, 2.2f);
    // Unbound before the test gives up its reference, so the device is not left using a list that
    // may be gone.
    gamma.Bind(nullptr);
    list->Release();
}

TEST_F(GraphicsDeviceTest, StartupRegistersTheEngineTypes)
{
    ASSERT_TRUE(cGraphicsDevice::RegisterGraphicsTypes());
    ASSERT_NE(tz::core::GetCoreGlobals().registry, nullptr);
    for (uint32_t id : {0x80003u, kVertexDataTypeId, kArenaRecordATypeId, kArenaRecordBTypeId, kFloatEvaluatorTypeId})
        EXPECT_NE(tz::core::TypeRegistry::Find(id), nullptr) << std::hex << id;
}

} // namespace
