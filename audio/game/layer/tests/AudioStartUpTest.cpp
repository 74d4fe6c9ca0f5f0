// Start-up and shut-down on the stand-in core: the built-in submixes and the output stage
// without a resource manager, the core made with its size and released last, and the internal
// handles of the audio thread.
#include "audio/game/layer/AudioSystem.h"
#include "audio/game/layer/PluginChain.h"
#include "audio/game/layer/Submix.h"
#include "audio/game/tests/support/FakeAudioCore.h"

#include "app/kernel/AppServiceTables.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

using namespace Audio;

namespace
{

// Takes the global resource manager away for one test and puts it back afterwards. The system
// member is built before the constructor body runs and destroyed after the destructor body, so
// both happen with the previous manager in place.
struct Fixture
{
    Fixture()
    {
        mPrevious = GetResourceManager();
        SetResourceManager(nullptr);
        // The log is shared by all tests of the program. Without the clear, front() would show an
        // entry from an earlier one.
        Testing::FakeCoreLog().clear();
        Testing::UseFakeCore(system);
    }
    ~Fixture() { SetResourceManager(mPrevious); }
    ResourceManager* mPrevious = nullptr;
    AudioSystem system;
};

} // namespace

TEST(AudioStartUp, WithoutAResourceManagerTheBuiltInSubmixesAndTheOutputStart)
{
    Fixture f;
    // Set before Initialize, so that the output stage already starts with this mode; slot 1 of the
    // plugin shows it below.
    f.system.SetSystemProperty(0x0435B383, 2.0f); // four channels
    ASSERT_TRUE(f.system.Initialize());
    // The cast holds because UseFakeCore made the fake core the one this system creates.
    auto* core = static_cast<Testing::cFakeAudioCore*>(f.system.GetCore());
    ASSERT_NE(core, nullptr);
    EXPECT_EQ(Testing::FakeCoreLog().front(), "Create 128000");
    Submix* master = f.system.FindSubmix(0xF1CC1687);
    ASSERT_NE(master, nullptr);
    EXPECT_NE(f.system.FindSubmix(f.system.HashName("reverb")), nullptr);
    tz::audio::core::PluginRef* dac = master->Chain().FindPluginByTag(tz::audio::core::MakeTag("Dac0"));
    ASSERT_NE(dac, nullptr);
    // The plugin's slots are looked at only after one block has been mixed.
    core->MixBlock();
    EXPECT_EQ(core->Slot(dac, 1), 2.0f);
    EXPECT_EQ(core->Slot(dac, 2), 44100.0f);
    EXPECT_EQ(core->MasterSubmix(), master->Chain().FindPluginByTag(tz::audio::core::MakeTag("Sub0")));
    const auto& calls = core->Calls();
    // The last three numbers are the default stream count, buffer size and request count of the
    // settings. The id appears in decimal because to_string writes it so.
    EXPECT_NE(std::find(calls.begin(), calls.end(), "CreateStreamPool " + std::to_string(0x2EA8FB98u) + " 10 128000 2"),
              calls.end());
    EXPECT_NE(std::find(calls.begin(), calls.end(), "SetMasterSubmix"), calls.end());
    EXPECT_NE(std::find(calls.begin(), calls.end(), "PluginControl 3"), calls.end());

    f.system.Shutdown();
    // From here on core, master and dac must not be used. The log can still be read because it
    // does not live in the core.
    EXPECT_EQ(f.system.GetCore(), nullptr);
    EXPECT_EQ(Testing::FakeCoreLog().back(), "Release");
}

TEST(AudioStartUp, NoCoreNoStart)
{
    ResourceManager* previous = GetResourceManager();
    // The system has its own scope, so it is gone before the previous resource manager returns.
    SetResourceManager(nullptr);
    {
        AudioSystem system; // no core provider: the middleware is missing
        EXPECT_FALSE(system.Initialize());
        EXPECT_EQ(system.FindSubmix(0xF1CC1687), nullptr);
    }
    SetResourceManager(previous);
}

// A restart fills the ring from its beginning instead of going on where it stopped: 2001 is handed
// out in both runs. In between the ring is empty, and an allocation answers 0, which means no
// handle.
TEST(AudioStartUp, ShutdownEmptiesTheInternalRingUntilTheNextStart)
{
    Fixture f;
    ASSERT_TRUE(f.system.Initialize());
    EXPECT_EQ(f.system.Handles().InternalRing().Count(), 1000u);
    EXPECT_EQ(f.system.AllocateInternalHandle(), 2001u);
    f.system.Shutdown();
    EXPECT_EQ(f.system.Handles().InternalRing().Count(), 0u);
    EXPECT_EQ(f.system.AllocateInternalHandle(), 0u);
    ASSERT_TRUE(f.system.Initialize());
    EXPECT_EQ(f.system.Handles().InternalRing().Count(), 1000u);
    EXPECT_EQ(f.system.AllocateInternalHandle(), 2001u);
    f.system.Shutdown();
}

// "muteAll" at 0.5 mutes the mixer at the next pass; 0 unmutes it at the pass after.
TEST(AudioStartUp, MuteAllTakesEffectAtTheNextPass)
{
    Fixture f;
    ASSERT_TRUE(f.system.Initialize());
    f.system.SetSystemProperty(0x899EB157, 0.5f);
    // Setting the property only records the wish. The mixer's state follows in UpdateAudioThread,
    // which this test calls itself.
    EXPECT_FALSE(f.system.Sounds().AppliedMute());
    f.system.UpdateAudioThread(0.02, 0.02);
    EXPECT_TRUE(f.system.Sounds().AppliedMute());
    f.system.SetSystemProperty(0x899EB157, 0.0f);
    f.system.UpdateAudioThread(0.04, 0.02);
    EXPECT_FALSE(f.system.Sounds().AppliedMute());
    f.system.Shutdown();
}
