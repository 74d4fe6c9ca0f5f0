/*
 * Checks that AudioSystem registers its plug-in types with the core in one fixed sequence, inside
 * a single lock and unlock and after the built-in types. Three descriptors are replaced by tag
 * beforehand, in a different order from the one they register in, while the other three types keep
 * the layer's own. The replacements are held outside the AudioSystem, so they are set before
 * registration and withdrawn at the end.
 */
#include "audio/game/layer/AudioSystem.h"
#include "audio/game/layer/EnginePlugins.h"

#include "audio/game/tests/support/FakeAudioCore.h"

#include <gtest/gtest.h>

using namespace Audio;

TEST(EnginePlugins, RegisteredAfterTheBuiltInTypesInTheirFixedOrder)
{
    // The first character lands in the highest byte: 'C' is 0x43 and '0' is 0x30.
    EXPECT_EQ(tz::audio::core::MakeTag("Chr0"), 0x43687230u);
    tz::audio::core::PluginDescriptor crusher, chorus, ring;
    crusher.mName = "crusher";
    crusher.mTag = tz::audio::core::MakeTag("Btc0");
    chorus.mName = "chorus";
    chorus.mTag = tz::audio::core::MakeTag("Chr0");
    ring.mName = "ring";
    ring.mTag = tz::audio::core::MakeTag("Rmd0");
    // Named in another order than they register in; the others keep the layer's own.
    ASSERT_TRUE(SetEnginePluginDescriptor(crusher.mTag, &crusher));
    ASSERT_TRUE(SetEnginePluginDescriptor(chorus.mTag, &chorus));
    ASSERT_TRUE(SetEnginePluginDescriptor(ring.mTag, &ring));
    EXPECT_FALSE(SetEnginePluginDescriptor(tz::audio::core::MakeTag("Sub0"), &ring));

    Audio::Testing::cFakeAudioCore core;
    AudioSystem system;
    system.RegisterPlugins(); // no core yet: nothing
    system.SetCore(&core);
    system.RegisterPlugins();
    EXPECT_EQ(core.Calls(), (std::vector<std::string>{"LockCore", "RegisterBuiltInTypes", "RegisterPluginType ring",
                                                      "RegisterPluginType Stereo Delay", "RegisterPluginType chorus",
                                                      "RegisterPluginType VuMeter1", "RegisterPluginType SignalTap",
                                                      "RegisterPluginType crusher", "CompleteRegistration",
                                                      "UnlockCore"}));
    EXPECT_NE(core.FindPluginType(tz::audio::core::MakeTag("Chr0")), nullptr);
    system.SetCore(nullptr);
    // The descriptors are locals of this test; without this the layer would keep pointers to them
    // after it returns.
    for (uint32_t tag : {crusher.mTag, chorus.mTag, ring.mTag})
        SetEnginePluginDescriptor(tag, nullptr);
}
