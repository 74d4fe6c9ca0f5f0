// The game's sample voice: attenuation along the template's curve, and the level read from a
// real "VuM1" meter that the stand-in core runs over blocks of samples.
#include "audio/game/sound/GameSampleVoice.h"

#include "audio/game/layer/AudioSystem.h"
#include "audio/game/layer/EnginePlugins.h"
#include "audio/game/tests/support/FakeAudioCore.h"

#include "app/kernel/AppServiceTables.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace Sound;
using Audio::Testing::cFakeAudioCore;

namespace
{

// Property id under which a test hands the voice its curve, as text of comma-separated pairs of
// position and value.
constexpr uint32_t kAttenuationText = 0x6E3D22E0;

// A game sample voice whose meter the test attaches.
class cMeteredVoice final : public cSampleVoice
{
public:
    using cSampleVoice::cSampleVoice;
    // Stores a bare pointer. Whoever attaches a meter must detach it before the graph it came from
    // is destroyed.
    void Attach(tz::audio::core::PluginRef* meter) { mMeter = meter; }
};

struct Fixture
{
    // Runs with no resource manager, puts the core in place for the tests and takes the one
    // reference that the destructor gives back.
    Fixture()
    {
        mPrevious = GetResourceManager();
        SetResourceManager(nullptr);
        system.SetCore(&core);
        voice->AddRef();
    }
    ~Fixture()
    {
        // The meter is detached before the release, so the voice does not go away still pointing
        // at a meter. The core is taken out of the system only after that.
        voice->Attach(nullptr);
        voice->Release();
        system.SetCore(nullptr);
        SetResourceManager(mPrevious);
    }
    ResourceManager* mPrevious = nullptr;
    cFakeAudioCore core;
    // The order of these members matters: the voice is built from the system, and the core,
    // declared before the system, is destroyed after it.
    Audio::AudioSystem system;
    cMeteredVoice* voice = new cMeteredVoice(system);
};

} // namespace

// Curve: 0 -> 0.9, 0.5 -> 0.8, 1 -> 0.2.
TEST(GameSampleVoice, AttenuationFollowsTheCurveBetweenTheDistances)
{
    Fixture f;
    const char* curve = "0,0.9,0.5,0.8,1,0.2";
    ASSERT_TRUE(f.voice->SetString(kAttenuationText, curve, uint32_t(std::strlen(curve))));
    struct Case
    {
        float distance, rolloff, minimum, maximum, expected;
    };
    // Between the distances the curve is read at (distance - minimum) / (maximum - minimum): 7 in
    // 2..12 gives 0.5 and so 0.8. Nearer than the minimum the result is 1, not the curve's first
    // value 0.9, and beyond the maximum it is 0. Rolloff 0 switches attenuation off even at 30,
    // and the empty range 5..5 gives the curve's start.
    for (const Case c : {Case{1.0f, 1.0f, 2.0f, 12.0f, 1.0f}, Case{7.0f, 1.0f, 2.0f, 12.0f, 0.8f},
                         Case{12.0f, 1.0f, 2.0f, 12.0f, 0.2f}, Case{12.5f, 1.0f, 2.0f, 12.0f, 0.0f},
                         Case{30.0f, 0.0f, 2.0f, 12.0f, 1.0f}, Case{5.0f, 1.0f, 5.0f, 5.0f, 0.9f}})
        EXPECT_FLOAT_EQ(f.voice->Attenuation(c.distance, c.rolloff, c.minimum, c.maximum), c.expected)
            << c.distance << " in " << c.minimum << ".." << c.maximum;
}

TEST(GameSampleVoice, TheLevelIsTheMeanOfLeftAndRightAndZeroWhileTheMeterIsOff)
{
    Fixture f;
    // The meter type has to be registered with the core before the lookup by tag can find it.
    Audio::RegisterEnginePlugins(&f.core);
    const tz::audio::core::PluginDescriptor* type = f.core.FindPluginType(tz::audio::core::MakeTag("VuM1"));
    ASSERT_NE(type, nullptr);
    tz::audio::core::VoiceGraphEntry entry;
    entry.mDescriptor = type;
    entry.mChannels = 2;
    tz::audio::core::PluginRef* meter = nullptr;
    tz::audio::core::VoiceGraphRef* graph = f.core.CreateVoiceGraph(0, 1, &entry, &meter);
    ASSERT_NE(graph, nullptr);
    f.voice->Attach(meter);

    // Constant signals: RMS 0.5 on the left, 0.25 on the right.
    const cFakeAudioCore::Block block = {std::vector<float>(256, 0.5f), std::vector<float>(256, -0.25f)};
    // Starts at a value no level can have, so a read that writes nothing would show up.
    float level = -1.0f;
    ASSERT_TRUE(f.voice->SetFloat(cSampleVoice::kMeterThreshold, 100.0f, false));
    f.voice->OnDistance(10.0f); // nearer than the threshold: measuring
    for (int i = 0; i < 8; ++i)
        f.core.ProcessBlock(graph, block);
    ASSERT_TRUE(f.voice->GetFloat(cSampleVoice::kLevel, level));
    // (0.5 + 0.25) / 2 = 0.375. The right channel is negative in the block, so a plain average of
    // the samples would give 0.125 instead.
    EXPECT_NEAR(level, 0.375f, 1e-5f);

    // Threshold 0: no distance enables it, and a block unmeasured reads 0.
    ASSERT_TRUE(f.voice->SetFloat(cSampleVoice::kMeterThreshold, 0.0f, false));
    // Even distance 0 does not count as nearer than a threshold of 0, so the comparison has to be
    // strict. The earlier 0.375 must not linger either.
    f.voice->OnDistance(0.0f);
    for (int i = 0; i < 8; ++i)
        f.core.ProcessBlock(graph, block);
    ASSERT_TRUE(f.voice->GetFloat(cSampleVoice::kLevel, level));
    EXPECT_EQ(level, 0.0f);

    f.voice->Attach(nullptr);
    f.core.DestroyVoiceGraph(graph);
    f.core.MixBlock();
}

// The read still reports success, so a caller can't tell from the result that nothing was written
// and has to set its variable beforehand.
TEST(GameSampleVoice, WithoutAMeterTheLevelLeavesTheOutput)
{
    Fixture f;
    float level = 7.0f;
    EXPECT_TRUE(f.voice->GetFloat(cSampleVoice::kLevel, level));
    EXPECT_EQ(level, 7.0f);
}
