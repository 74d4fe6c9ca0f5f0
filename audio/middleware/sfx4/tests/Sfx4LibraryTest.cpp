// Start-up, shutdown and the bridge: the library starts once, creates the "Sfx4 Service"
// voice whose Send feeds the chosen SubMix, ticks at 100 Hz in 16-frame multiples and
// rebuilds its mixer when the output rate changes.
#include "audio/middleware/core/BlockRenderer.h"
#include "audio/middleware/core/System.h"
#include "audio/middleware/core/Voice.h"
#include "audio/middleware/plugins/Send.h"
#include "audio/middleware/plugins/Sfx4Service.h"
#include "audio/middleware/plugins/SubMix.h"
#include "audio/middleware/sfx4/Sfx4Library.h"
#include "audio/middleware/tests/support/RecordingAllocator.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace tz::audio::sfx4 {
namespace {

using namespace tz::audio::core;

// Gives each test its own System on a counting allocator, while the library and its configuration
// are global state that outlives a test. SetUp therefore resets the configuration, and TearDown
// brings the library down before the System goes. StartPumped, MakeSubMix and FindVoice cover the
// steps the tests share: starting the library needs command batches to be played, and a created
// voice is listed only once its batch has run.
class Sfx4LibraryTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        mSystem = System::Create(&mAllocator, 16 * 1024);
        ASSERT_NE(mSystem, nullptr);
        mSystem->SetSampleRate(48000.0f);
        // GetConfiguration returns a reference to shared state, so a value such as the streamCount
        // of 40 set by one test would carry into the next without this reset.
        GetConfiguration() = Configuration{};
    }
    // Order matters: the bridge voice has to be released and its batch played while the System
    // still exists, because it is the voice's plug-in that shuts the library down. The live count
    // is read last, after the System has given back its own memory.
    void TearDown() override
    {
        // Skipped when a test never started the library or has already stopped the bridge itself.
        if (IsInitialised()) {
            StopBridge();
            mSystem->ExecuteCommandBuffer();
        }
        EXPECT_FALSE(IsInitialised());
        mSystem->Release();
        EXPECT_EQ(mAllocator.LiveCount(), 0u);
    }

    // Start runs while another thread plays the mixing thread's command batches.
    int32_t StartPumped(void* subMix = nullptr)
    {
        // Atomic because this thread writes it while the pump thread reads it.
        std::atomic<bool> done{false};
        std::thread pump([&] {
            while (!done.load()) {
                mSystem->ExecuteCommandBuffer();
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
            }
        });
        const int32_t result = Start(*mSystem, subMix);
        // The flag must be set before the join, or the pump loop would never end. Joining before
        // the final batch leaves this thread as the only one calling ExecuteCommandBuffer.
        done = true;
        pump.join();
        mSystem->ExecuteCommandBuffer(); // inserts the bridge voice
        return result;
    }
    // Compares the text of the names, not the pointers. It returns null when no listed voice
    // matches, which the tests also use to prove that a voice has gone.
    Voice* FindVoice(const std::string& name)
    {
        for (uint16_t i = 0; i < mSystem->GetVoiceCount(); ++i)
            if (name == mSystem->GetVoiceList()[i].mpVoice->mpName)
                return mSystem->GetVoiceList()[i].mpVoice;
        return nullptr;
    }
    // Builds a voice holding one six-channel SubMix and returns that plug-in, or null if the voice
    // could not be created. The voice is made under the System lock, and the batch is played after
    // unlocking so that the SubMix is in place before a test starts the library. The voice is not
    // released here; the live count in TearDown relies on the System's release to free it.
    plugins::SubMix* MakeSubMix()
    {
        mSubMixParams.pName = "master";
        const VoiceCreationRecord record{&mSubMixParams, &plugins::SubMix::Descriptor(), 6};
        PlugIn** plugIns = nullptr;
        mSystem->Lock();
        Voice* voice = Voice::Create(1, 1, &record, &plugIns, mSystem);
        mSystem->Unlock();
        mSystem->ExecuteCommandBuffer();
        return voice ? static_cast<plugins::SubMix*>(plugIns[0]) : nullptr;
    }

    test::RecordingAllocator mAllocator;
    System* mSystem = nullptr;
    // A member, not a local of MakeSubMix, because the creation record holds only a pointer to it.
    plugins::SubMixParams mSubMixParams{};
};

TEST_F(Sfx4LibraryTest, StartCreatesTheBridgeVoiceFeedingTheMasterSubMix)
{
    plugins::SubMix* master = MakeSubMix();
    ASSERT_NE(master, nullptr);
    // Start is given no SubMix below, so the Send has to fall back to this master.
    mSystem->SetMasterSubMix(master);
    // More than the library accepts: the applied count below is 32, not 40.
    GetConfiguration().streamCount = 40;
    ASSERT_EQ(StartPumped(), 0);
    EXPECT_TRUE(IsInitialised());
    EXPECT_EQ(Applied().streamCount, 32);
    EXPECT_EQ(Applied().voiceCount, 32);
    EXPECT_EQ(OutputChannels(), 6u);
    Voice* bridge = FindVoice("Sfx4 Service");
    ASSERT_NE(bridge, nullptr);
    EXPECT_EQ(bridge->mOrder, 0);
    ASSERT_EQ(bridge->mPlugInCount, 2);
    EXPECT_EQ(bridge->PlugIns()[0]->mpDescriptor, &plugins::Sfx4Service::Descriptor());
    EXPECT_EQ(bridge->PlugIns()[0]->mOutputChannels, 6);
    auto* send = static_cast<plugins::Send*>(bridge->PlugIns()[1]);
    EXPECT_EQ(send->mpDescriptor, &plugins::Send::Descriptor());
    EXPECT_EQ(send->mLink.mpSubMix, master);

    // A second start creates nothing.
    const size_t calls = mAllocator.Calls().size();
    const uint16_t voices = mSystem->GetVoiceCount();
    // Called without the pump, so this second start must return without depending on a batch being
    // played by another thread.
    EXPECT_EQ(Start(*mSystem), 0);
    EXPECT_EQ(mAllocator.Calls().size(), calls);
    EXPECT_EQ(mSystem->GetVoiceCount(), voices);

    // Stopping releases the voice, whose plug-in shuts the library down.
    StopBridge();
    // StopBridge alone is not enough; the voice leaves the list and its plug-in shuts the library
    // down when this batch is played.
    mSystem->ExecuteCommandBuffer();
    EXPECT_FALSE(IsInitialised());
    EXPECT_EQ(FindVoice("Sfx4 Service"), nullptr);
    // The plug-in has already done the shutdown, so an explicit one finds nothing started.
    EXPECT_EQ(Shutdown(), kNotStarted);
}

// Neither an argument nor a master SubMix is given. Start still succeeds and creates the voice;
// only the link of its Send is empty.
TEST_F(Sfx4LibraryTest, WithoutAnySubMixTheSendStaysUnconnected)
{
    ASSERT_EQ(StartPumped(), 0);
    Voice* bridge = FindVoice("Sfx4 Service");
    ASSERT_NE(bridge, nullptr);
    EXPECT_FALSE(static_cast<plugins::Send*>(bridge->PlugIns()[1])->mLink.IsConnected());
}

TEST_F(Sfx4LibraryTest, ShutdownWhenNotStarted)
{
    EXPECT_EQ(Shutdown(), kNotStarted);
}

// Needs no System, hence no fixture. The result is a bit mask: bit 0 must be set on any build, bit
// 1 is required only on x86-64, and bit 2 must be clear.
TEST(Sfx4Capabilities, SseAlwaysOnThisPlatformAndNeverTheOldExtension)
{
    EXPECT_EQ(Capabilities() & 1u, 1u);
#if defined(__x86_64__)
    EXPECT_EQ(Capabilities() & 2u, 2u);
#endif
    EXPECT_EQ(Capabilities() & 4u, 0u);
}

TEST_F(Sfx4LibraryTest, TicksRunHooksThenClientsAndUpdatesRunCallbacksInOrder)
{
    ASSERT_EQ(StartPumped(), 0);
    // Static so that the lambdas, which capture nothing, can still reach it. It keeps its contents
    // between runs of the test, hence the clear.
    static std::vector<int> log;
    log.clear();
    ASSERT_TRUE(RegisterUpdateCallback([] { log.push_back(1); }));
    // Kept in a variable because unregistering needs the same value that was registered.
    UpdateCallback second = [] { log.push_back(2); };
    ASSERT_TRUE(RegisterUpdateCallback(second));
    ASSERT_TRUE(RegisterUpdateCallback([] { log.push_back(3); }));
    UnregisterUpdateCallback(second);
    RunUpdate();
    EXPECT_EQ(log, (std::vector<int>{1, 3}));

    // A tick client may unlink itself while it is called.
    log.clear();
    // The clients are linked by address and live on this stack, so both must be unlinked before
    // the test ends: a removes itself in its callback, b is removed on the last line.
    TickClient a, b;
    a.callback = [](void* self) {
        log.push_back(10);
        RemoveTickClient(static_cast<TickClient*>(self));
    };
    a.userData = &a;
    b.callback = [](void*) { log.push_back(20); };
    AddTickClient(&a);
    AddTickClient(&b);
    const uint32_t ticks = TickCount();
    RunTick();
    RunTick();
    // Compared with a saved count, since ticks may already have run while the library was
    // starting.
    EXPECT_EQ(TickCount(), ticks + 2);
    // The client added last runs first. Tick one logs 20 from b, then 10 from a, which unlinks
    // itself; tick two logs only b's 20.
    EXPECT_EQ(log, (std::vector<int>{20, 10, 20}));
    RemoveTickClient(&b);
}

// Records what the bridge asks of the legacy library.
class RecordingEngine final : public plugins::Sfx4Engine
{
public:
    // The cast to int keeps decimals out of the text, so the entry reads "rebuild 44100".
    void Rebuild(float rate) override { log.push_back("rebuild " + std::to_string(int(rate))); }
    void Update() override { log.push_back("update"); }
    void Tick() override { log.push_back("tick"); }
    // Fills each channel with its own constant, 1 to 6, so that a sample found in an output tells
    // which channel it came from.
    void Mix(float* const channels[6], uint32_t frames) override
    {
        log.push_back("mix " + std::to_string(frames));
        for (uint32_t c = 0; c < 6; ++c)
            for (uint32_t i = 0; i < frames; ++i)
                channels[c][i] = float(c + 1);
    }
    // Left out of the log, so the expected sequences below do not mention it.
    void DeliverNotices() override {}
    void Shutdown() override { log.push_back("shutdown"); }
    std::vector<std::string> log;
};

TEST(Sfx4ServiceTicks, FramesPerTickAreMultiplesOf16AveragingTheRate)
{
    struct Case
    {
        float rate;
        uint32_t low, high;
    };
    // 44100: 441 per tick as 432 and 448; 48000: 480; 22050: 220.5 as 208 and 224.
    const Case cases[] = {{44100.0f, 432, 448}, {48000.0f, 480, 480}, {22050.0f, 208, 224}};
    for (const Case& c : cases) {
        // A header made by hand is enough here: StartTick is run without a System or a voice, and
        // the rate is set directly on the plug-in.
        const PlugInHeader header{nullptr, nullptr, &plugins::Sfx4Service::Descriptor(), 0, 6};
        plugins::Sfx4Service service(header);
        service.mRate = c.rate;
        uint64_t total = 0;
        for (uint32_t tick = 1; tick <= 1000; ++tick) {
            const uint32_t frames = service.StartTick();
            ASSERT_EQ(frames % 16, 0u) << c.rate;
            ASSERT_TRUE(frames == c.low || frames == c.high) << c.rate << ": " << frames;
            total += frames;
        }
        // After 10 s the ticks are short of the rate by less than one 16-frame piece.
        const uint64_t due = uint64_t(c.rate) * 10;
        EXPECT_LE(total, due);
        // With 44100, 441000 frames are due and 440992 are given, 8 short, since 441000 is not a
        // multiple of 16. Adding 16 to the total avoids an unsigned subtraction.
        EXPECT_GT(total + 16, due) << c.rate;
    }
}

TEST(Sfx4ServiceTicks, TickSizesComeInTheirOrderAndStartAgainAfterTick30000)
{
    // Tick n ends at n x rate / 100 frames (rounded down); each tick takes what is due since the
    // last one, rounded down to 16. At 44100 the remainder left over grows by 9 a tick
    // (441 = 27 x 16 + 9), so a 448 comes whenever it reaches 16; at 22050 by 12.5.
    struct Case
    {
        float rate;
        std::vector<uint32_t> first;     // ticks 1 to 20
        // At 44100, tick 30001 gives 432 and leaves 9 frames. Carried on, they would make tick
        // 30002 a 448; the restart drops them, which is why two 432s stand side by side.
        std::vector<uint32_t> aroundEnd; // ticks 29998 to 30004: after tick 30001 the counters start
                                         // again, so tick 30002 is sized as tick 1
    };
    const Case cases[] = {
        {44100.0f,
         {432, 448, 432, 448, 432, 448, 432, 448, 448, 432, 448, 432, 448, 432, 448, 448, 432, 448, 432, 448},
         {432, 448, 448, 432, 432, 448, 432}},
        {22050.0f,
         {208, 224, 224, 224, 208, 224, 224, 224, 224, 208, 224, 224, 224, 208, 224, 224, 224, 224, 208, 224},
         {208, 224, 224, 224, 208, 224, 224}},
    };
    for (const Case& c : cases) {
        const PlugInHeader header{nullptr, nullptr, &plugins::Sfx4Service::Descriptor(), 0, 6};
        plugins::Sfx4Service service(header);
        service.mRate = c.rate;
        std::vector<uint32_t> first, aroundEnd;
        for (uint32_t tick = 1; tick <= 30004; ++tick) {
            const uint32_t frames = service.StartTick();
            if (tick <= 20)
                first.push_back(frames);
            if (tick >= 29998)
                aroundEnd.push_back(frames);
        }
        EXPECT_EQ(first, c.first) << c.rate;
        EXPECT_EQ(aroundEnd, c.aroundEnd) << c.rate;
    }
}

TEST(Sfx4ServiceTicks, ARateChangeRebuildsTheMixerBeforeTheNextFramesAndOutputsAreMapped)
{
    test::RecordingAllocator allocator;
    System* system = System::Create(&allocator, 16 * 1024);
    ASSERT_NE(system, nullptr);
    system->SetSampleRate(48000.0f);
    RecordingEngine engine;
    // The engine is global and must be set before the voice's first batch. It is a local object,
    // so it is cleared again only after the voice's release has logged "shutdown".
    plugins::SetSfx4Engine(&engine);
    const VoiceCreationRecord record{nullptr, &plugins::Sfx4Service::Descriptor(), 6};
    PlugIn** plugIns = nullptr;
    system->Lock();
    Voice* voice = Voice::Create(0, 1, &record, &plugIns, system);
    system->Unlock();
    ASSERT_NE(voice, nullptr);
    system->ExecuteCommandBuffer();
    // 256 frames at 48000 Hz: a 480-frame tick starts, 256 of it are mixed.
    EXPECT_EQ(engine.log, (std::vector<std::string>{"update", "tick", "mix 256"}));

    engine.log.clear();
    system->SetSampleRate(44100.0f);
    system->ExecuteCommandBuffer();
    // 224 frames of the 480-frame tick were still unmixed. They are dropped on the rate change:
    // otherwise the log would show "mix 224" before the new tick.
    EXPECT_EQ(engine.log, (std::vector<std::string>{"rebuild 44100", "update", "tick", "mix 256"}));
    engine.log.clear();
    system->ExecuteCommandBuffer(); // 176 frames left of the 432-frame tick, then a 448 one
    EXPECT_EQ(engine.log, (std::vector<std::string>{"update", "mix 176", "tick", "mix 80"}));

    // Legacy channel c (value c + 1) lands on outputs 1, 2, 4, 3, 0, 5.
    BlockRenderer renderer(system);
    ASSERT_EQ(plugins::Sfx4Service::Descriptor().mProcess(plugIns[0], renderer, true), 1);
    // Indexed by output: output 0 carries 5 because channel 4 goes there, and output 3 carries 4
    // from channel 3.
    const float expected[6] = {5, 1, 2, 4, 3, 6};
    for (uint32_t k = 0; k < 6; ++k) {
        // The first and last frames of the 256-frame block are checked, so a block that is only
        // partly filled fails.
        EXPECT_EQ(renderer.Current().Channel(k)[0], expected[k]) << k;
        EXPECT_EQ(renderer.Current().Channel(k)[255], expected[k]) << k;
    }
    system->Lock();
    voice->Release();
    system->Unlock();
    system->ExecuteCommandBuffer();
    EXPECT_EQ(engine.log.back(), "shutdown");
    plugins::SetSfx4Engine(nullptr);
    system->Release();
    EXPECT_EQ(allocator.LiveCount(), 0u);
}

} // namespace
} // namespace tz::audio::sfx4
