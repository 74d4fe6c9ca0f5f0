// The game thread's events through the audio pass and back: a start with a gain and a stop,
// answered by the stop and end notifications, after which the game has its handle back.
#include "audio/game/layer/AudioSystem.h"
#include "audio/game/layer/ResourceConfiguration.h"
#include "audio/game/layer/Voice.h"

#include "Core/AxlKernel/text/ZoVariant.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

using namespace Audio;

namespace
{

constexpr uint32_t kVoiceType = 0x77;

class cQuietVoice final : public IVoice
{
public:
    int32_t AddRef() override { return ++mRefs; }
    int32_t Release() override
    {
        const int32_t refs = --mRefs;
        if (refs == 0)
            delete this;
        return refs;
    }
    bool Acquire() override { return true; }
    bool Unload() override { return true; }
    bool Prepare() override { return true; }
    bool Play(double) override { return true; }
    bool Stop() override { return true; }
    bool SetPaused(bool) override { return true; }
    bool IsPaused() const override { return false; }
    void SetId(uint32_t) override {}
    void SetResourceKey(uint32_t, uint32_t, uint32_t) override {}
    bool SetFloat(uint32_t, float value, bool) override
    {
        values.push_back(value);
        return true;
    }
    bool GetFloat(uint32_t, float&) override { return false; }
    bool SetString(uint32_t, const char*, uint32_t) override { return true; }
    void SetPropertySource(IPropertyList*) override {}
    void SetAttenuationEnabled(bool) override {}
    float Attenuation(float, float, float, float) override { return 1.0f; }
    bool LoadProperties() override { return true; }
    bool UpdateLoading() override { return true; }
    int32_t mRefs = 0;
    static inline std::vector<float> values; // every value the voice was given
};

// The game's frame hands the events over; the audio pass runs them and posts its notifications.
void Frame(AudioSystem& system, double time)
{
    system.Update(0.02f);
    system.UpdateAudioThread(time, 0.02);
    system.PostUpdate();
}

} // namespace

TEST(AudioEndToEnd, StartPropertyAndStopComeBackAsNotifications)
{
    {
        AudioSystem system;
        system.Handles().FillGameRings();
        system.Samples().SetSampleKind(0x5151, 0);
        system.RegisterVoiceType(kVoiceType, [](AudioSystem&) -> IVoice* { return new cQuietVoice; });
        auto* list = new ResourceConfiguration;
        list->AddRef();
        list->SetValue(0x6610C2BD, ZoVariant(kVoiceType));

        const uint32_t handle = system.AllocateVoiceHandle();
        const uint32_t free = system.Handles().VoiceRing().Count();
        system.BeginEvent(0x03475365);
        system.AddInt(0x03475381, 0x5151);
        system.AddInt(0x03475385, int32_t(handle));
        system.AddWord(0x0347539C, reinterpret_cast<uintptr_t>(static_cast<IPropertyList*>(list)));
        system.SendEvent();
        system.BeginEvent(0x0347536F);
        system.AddInt(0x03475385, int32_t(handle));
        system.AddFloat(0x034753A4, 0.5f);
        system.SendEvent();
        Frame(system, 0.0);
        ASSERT_NE(system.FindSound(handle), nullptr);

        system.BeginEvent(0x0347536B);
        system.AddInt(0x03475385, int32_t(handle));
        system.AddInt(0x034753A0, 1); // at once
        system.SendEvent();
        Frame(system, 0.02);
        EXPECT_EQ(system.FindSound(handle), nullptr);
        system.Update(0.02f); // the game reads what the pass sent
        EXPECT_FALSE(system.IsHandleActive(handle));
        EXPECT_EQ(system.Handles().VoiceRing().Count(), free + 1);
        list->Release();
    }
}

// A positional start whose position is not a number: nothing that is not a number reaches the
// voice, in the pass of the start or in the passes after it.
TEST(AudioEndToEnd, NaNPositionOfAStartNeverReachesTheVoice)
{
    {
        AudioSystem system;
        system.Handles().FillGameRings();
        system.Samples().SetSampleKind(0x5151, 0);
        system.RegisterVoiceType(kVoiceType, [](AudioSystem&) -> IVoice* { return new cQuietVoice; });
        auto* list = new ResourceConfiguration;
        list->AddRef();
        list->SetValue(0x6610C2BD, ZoVariant(kVoiceType));
        list->SetValue(0x12D2A4D4, ZoVariant(true)); // is3d
        list->SetValue(0x0F616B72, ZoVariant(1.0f));  // minimum distance
        list->SetValue(0x03593710, ZoVariant(50.0f)); // maximum distance
        list->SetValue(0x6DD08218, ZoVariant(true)); // looped
        cQuietVoice::values.clear();

        const float nan = std::numeric_limits<float>::quiet_NaN();
        const uint32_t handle = system.AllocateVoiceHandle();
        system.BeginEvent(0x03475365);
        system.AddInt(0x03475381, 0x5151);
        system.AddInt(0x03475385, int32_t(handle));
        system.AddWord(0x0347539C, reinterpret_cast<uintptr_t>(static_cast<IPropertyList*>(list)));
        system.AddFloat(0x03475391, nan);
        system.AddFloat(0x03475395, 2.0f);
        system.AddFloat(0x03475398, 0.0f);
        system.SendEvent();
        for (int i = 0; i < 4; ++i)
            Frame(system, 0.02 * i);
        EXPECT_FALSE(cQuietVoice::values.empty()) << "the voice was started and given its values";
        for (const float value : cQuietVoice::values)
            EXPECT_TRUE(std::isfinite(value));
        system.StopAllSounds(true);
        list->Release();
    }
}
