// The audio layer on the real middleware: start-up and shut-down of the System, the output
// stage's mode and rate, the layer's own plug-in types inside middleware voices, and the
// records the layer's controls carry.
#include "audio/game/layer/middleware/MiddlewareCore.h"

#include "audio/game/layer/AudioSystem.h"
#include "audio/game/layer/PluginChain.h"
#include "audio/game/layer/Submix.h"
#include "audio/game/layer/plugins/BitCrusher.h"

#include "audio/middleware/core/Dac.h"
#include "audio/middleware/core/PlugIn.h"
#include "audio/middleware/core/System.h"

#include "app/kernel/AppServiceTables.h"

#include <gtest/gtest.h>

using namespace Audio;
using tz::audio::core::Dac;
using tz::audio::core::MakeTag;
using tz::audio::core::PluginRef;

namespace
{

// The audio system's start-up makes a core over the middleware without its mixing thread.
void UseOfflineCore(AudioSystem& system)
{
    AudioSystem::CoreProvider provider;
    provider.mCreate = [](void*, uint32_t size) -> tz::audio::core::IAudioCore* {
        return MiddlewareCore::Create(size, false);
    };
    provider.mRelease = [](void*, tz::audio::core::IAudioCore* core) { delete static_cast<MiddlewareCore*>(core); };
    system.SetCoreProvider(provider);
}

struct Fixture
{
    Fixture()
    {
        mPrevious = GetResourceManager();
        SetResourceManager(nullptr);
        UseOfflineCore(system);
    }
    ~Fixture() { SetResourceManager(mPrevious); }
    MiddlewareCore& Core() { return *static_cast<MiddlewareCore*>(system.GetCore()); }
    ResourceManager* mPrevious = nullptr;
    AudioSystem system;
};

} // namespace

TEST(MiddlewareCore, StartUpRunsTheOutputStageAtTheConfiguredModeAndRate)
{
    struct Case
    {
        float mMode;
        uint32_t mChannels;
    };
    for (const Case c : {Case{1.0f, 2}, Case{2.0f, 4}})
    {
        SCOPED_TRACE(c.mMode);
        Fixture f;
        f.system.SetSystemProperty(0x0435B383, c.mMode);
        ASSERT_TRUE(f.system.Initialize());
        ASSERT_NE(tz::audio::core::System::Get(), nullptr);
        EXPECT_EQ(f.Core().GetSystem(), tz::audio::core::System::Get());
        Submix* master = f.system.FindSubmix(0xF1CC1687);
        ASSERT_NE(master, nullptr);
        ASSERT_NE(f.system.FindSubmix(f.system.HashName("reverb")), nullptr);
        PluginRef* input = master->Chain().FindPluginByTag(MakeTag("Sub0"));
        ASSERT_NE(input, nullptr);
        EXPECT_EQ(f.Core().GetOutputBus(), input) << "the master submix is the core's";

        EXPECT_EQ(Dac::GetState(), Dac::kStopped) << "nothing runs before the first block";
        ASSERT_TRUE(f.Core().MixBlock());
        EXPECT_EQ(Dac::GetState(), Dac::kRealtime);
        EXPECT_EQ(f.Core().SampleRate(), 44100.0f);
        EXPECT_EQ(Dac::GetOutputChannels(), c.mChannels);
        ASSERT_TRUE(f.Core().MixBlock());
        // The first frame's commands start the output, which renders that frame already.
        EXPECT_NEAR(f.Core().MixTime(), 512.0 / 44100.0, 1e-9) << "two blocks at 44,100 Hz";
        EXPECT_EQ(f.Core().FrameCounter(), 512u);

        f.system.Shutdown();
        EXPECT_EQ(f.system.GetCore(), nullptr);
        EXPECT_EQ(tz::audio::core::System::Get(), nullptr) << "the System is released with the core";
        EXPECT_FALSE(Dac::IsRunning());
    }
}

// A plug-in type of the layer runs inside a middleware voice: its parameters are the
// middleware's attributes, set by the block after the change, and its controls reach it.
TEST(MiddlewareCore, LayerPlugInsLiveInMiddlewareVoices)
{
    Fixture f;
    ASSERT_TRUE(f.system.Initialize());
    MiddlewareCore& core = f.Core();
    const tz::audio::core::PluginDescriptor* crusher = core.FindPluginType(MakeTag("Btc0"));
    ASSERT_NE(crusher, nullptr) << "the start-up registered the layer's types";
    EXPECT_EQ(core.RegisterPluginType(*crusher), crusher) << "a second registration keeps the first";
    const tz::audio::core::PluginDescriptor* sine = core.FindPluginType(MakeTag("Sin0"));
    ASSERT_NE(sine, nullptr);

    const tz::audio::core::VoiceGraphEntry entries[] = {{nullptr, sine, 1}, {nullptr, crusher, 1}};
    PluginRef* plugins[2] = {};
    tz::audio::core::VoiceGraphRef* voice = nullptr;
    {
        core.LockCore();
        voice = core.CreateVoiceGraph(0, 2, entries, plugins);
        core.UnlockCore();
    }
    ASSERT_NE(voice, nullptr);
    ASSERT_NE(plugins[1], nullptr);
    float before = -1.0f;
    ASSERT_TRUE(core.GetPluginParameter(plugins[1], 0, before));
    core.LockCore();
    core.SetPluginParameter(plugins[1], 0, before + 3.0f);
    core.UnlockCore();
    float value = -1.0f;
    ASSERT_TRUE(core.GetPluginParameter(plugins[1], 0, value));
    EXPECT_EQ(value, before) << "queued until the next block";
    ASSERT_TRUE(core.MixBlock());
    ASSERT_TRUE(core.GetPluginParameter(plugins[1], 0, value));
    EXPECT_EQ(value, before + 3.0f);
    EXPECT_FALSE(core.GetPluginParameter(plugins[1], 200, value));
    EXPECT_EQ(core.GetVoiceState(voice), 1);

    core.LockCore();
    core.DestroyVoiceGraph(voice);
    core.UnlockCore();
    ASSERT_TRUE(core.MixBlock());
    f.system.Shutdown();
}

// When the middleware cannot start (here: another System runs), the audio system stays off:
// its start fails and nobody finds it.
TEST(MiddlewareCore, WithoutAMiddlewareTheAudioSystemStaysOff)
{
    ResourceManager* previous = GetResourceManager();
    SetResourceManager(nullptr);
    MiddlewareCore* first = MiddlewareCore::Create(4096, false);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(MiddlewareCore::Create(4096, false), nullptr);
    auto* system = new AudioSystem; // held as the program holds it
    system->AddRef();
    UseMiddlewareCore(*system);
    EXPECT_FALSE(system->Start());
    EXPECT_EQ(AudioSystem::Get(), nullptr);
    EXPECT_EQ(tz::audio::core::System::Get(), first->GetSystem()) << "the running System is left alone";
    system->Release();
    delete first;
    EXPECT_EQ(tz::audio::core::System::Get(), nullptr);
    SetResourceManager(previous);
}

// Muting stops the output stage at the next pass and unmuting starts it again; block callbacks
// run once a block until removed, and a queued function runs once, before the next block.
TEST(MiddlewareCore, MuteStopsTheOutputAndMixingThreadWorkRunsBeforeEachBlock)
{
    Fixture f;
    ASSERT_TRUE(f.system.Initialize());
    MiddlewareCore& core = f.Core();
    ASSERT_TRUE(core.MixBlock());
    ASSERT_EQ(Dac::GetState(), Dac::kRealtime);
    f.system.SetSystemProperty(0x899EB157, 0.5f); // mute all
    f.system.UpdateAudioThread(0.02, 0.02);
    ASSERT_TRUE(core.MixBlock());
    EXPECT_EQ(Dac::GetState(), Dac::kStopped);
    f.system.SetSystemProperty(0x899EB157, 0.0f);
    f.system.UpdateAudioThread(0.04, 0.02);
    ASSERT_TRUE(core.MixBlock());
    EXPECT_EQ(Dac::GetState(), Dac::kRealtime);

    static int blocks = 0, queued = 0;
    blocks = queued = 0;
    const tz::audio::core::BlockCallback callback{[](void*) { ++blocks; }, nullptr, "count", 0};
    ASSERT_EQ(core.AddBlockCallback(callback), 0);
    core.QueueCommand([](void* data) { *static_cast<int*>(data) += 1; }, &queued);
    EXPECT_EQ(queued, 0) << "not before the next block";
    const uint64_t stamp = core.IssuedCommands();
    EXPECT_LT(core.ExecutedCommands(), stamp);
    ASSERT_TRUE(core.MixBlock());
    ASSERT_TRUE(core.MixBlock());
    EXPECT_EQ(queued, 1);
    EXPECT_GE(core.ExecutedCommands(), stamp);
    EXPECT_EQ(blocks, 2);
    core.RemoveBlockCallback(callback);
    ASSERT_TRUE(core.MixBlock());
    EXPECT_EQ(blocks, 2);
    f.system.Shutdown();
}
