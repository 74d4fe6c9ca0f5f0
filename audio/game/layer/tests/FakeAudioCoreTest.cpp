/*
 * Checks the fake audio core that other tests run against. One test takes a plugin from
 * registration through a voice graph and a mixed block; the other covers scripted failures and the
 * call log. Parameter writes and voice destruction wait in the core until MixBlock runs, so state
 * is read before and after each mix.
 */
#include "audio/game/tests/support/FakeAudioCore.h"

#include <gtest/gtest.h>

using namespace tz::audio::core;
using Audio::Testing::cFakeAudioCore;

namespace
{

int gBlocks = 0;
void CountBlock(void*) { ++gBlocks; }

} // namespace

TEST(FakeAudioCore, ParametersTakeEffectOnlyWhenABlockIsMixed)
{
    // The last column is the value a new plugin starts with: parameter 1 reads 4.0 before anything
    // sets it.
    const PluginParameterRow rows[2] = {{0, 0, 0.0, 1.0, 0.25}, {0, 0, 0.0, 10.0, 4.0}};
    PluginDescriptor chorus;
    chorus.mName = "chorus";
    chorus.mTag = MakeTag("Chr0");
    chorus.mParameters = rows;
    chorus.mParameterCount = 2;
    // The tag packs the four characters with the first one in the highest byte: C is 0x43, h 0x68,
    // r 0x72 and the digit 0 is 0x30.
    EXPECT_EQ(chorus.mTag, 0x43687230u);

    cFakeAudioCore core;
    const PluginDescriptor* registered = core.RegisterPluginType(chorus);
    ASSERT_NE(registered, nullptr);
    EXPECT_EQ(core.RegisterPluginType(chorus), registered); // the one under its tag
    EXPECT_EQ(core.FindPluginType(MakeTag("Chr0")), registered);

    const VoiceGraphEntry entry{"c", registered, 2};
    PluginRef* plugin = nullptr;
    VoiceGraphRef* voice = core.CreateVoiceGraph(0, 1, &entry, &plugin);
    ASSERT_NE(voice, nullptr);
    float value = 0.0f;
    EXPECT_TRUE(core.GetPluginParameter(plugin, 1, value));
    EXPECT_EQ(value, 4.0f);

    const BlockCallback callback{&CountBlock, nullptr, "count", 0};
    EXPECT_EQ(core.AddBlockCallback(callback), 0);
    // The write is only queued, so the parameter still reads 4.0 until the mix executes that one
    // command.
    core.SetPluginParameter(plugin, 1, 7.0f);
    EXPECT_TRUE(core.GetPluginParameter(plugin, 1, value));
    EXPECT_EQ(value, 4.0f);
    EXPECT_EQ(core.QueuedCommands(), 1u);
    gBlocks = 0;
    core.MixBlock();
    EXPECT_TRUE(core.GetPluginParameter(plugin, 1, value));
    EXPECT_EQ(value, 7.0f);
    EXPECT_EQ(core.ExecutedCommands(), 1u);
    EXPECT_EQ(core.FrameCounter(), 256u);
    // A frame is done only when it lies below the counter: one block moves the counter to 256, so
    // 255 is done and 256 is not.
    EXPECT_TRUE(core.IsCoreFrameDone(255));
    EXPECT_FALSE(core.IsCoreFrameDone(256));
    EXPECT_EQ(gBlocks, 1);

    core.DestroyVoiceGraph(voice);
    EXPECT_EQ(core.LiveVoices(), 1u); // freed by the mixing side
    core.MixBlock();
    EXPECT_EQ(core.LiveVoices(), 0u);
    EXPECT_FALSE(core.GetPluginParameter(plugin, 1, value));
}

TEST(FakeAudioCore, ScriptedFailuresAndTheCallLog)
{
    cFakeAudioCore core;
    // The scripted failure is used up by one call. The failed call is logged too, which is why the
    // expected log holds CreateStreamPool twice.
    core.FailNext("CreateStreamPool");
    EXPECT_EQ(core.CreateStreamPool(1, 10, 128000, 2), nullptr);
    StreamPoolRef* pool = core.CreateStreamPool(1, 10, 128000, 2);
    EXPECT_NE(pool, nullptr);
    core.LockCore();
    core.ReleaseStreamPool(pool);
    core.UnlockCore();
    const std::vector<std::string> expected = {"CreateStreamPool 1 10 128000 2", "CreateStreamPool 1 10 128000 2",
                                               "LockCore", "ReleaseStreamPool", "UnlockCore"};
    EXPECT_EQ(core.Calls(), expected);
    EXPECT_EQ(core.LockDepth(), 0);
}
