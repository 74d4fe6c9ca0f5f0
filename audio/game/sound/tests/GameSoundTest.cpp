// Game sounds: the sound context rule for one-shots and loops, "ignorecontext", attenuation
// along the template's curve, and templates that turn immediate stops into fades.
#include "audio/game/sound/GameSound.h"
#include "audio/game/sound/tests/FakeVoice.h"

#include "audio/game/layer/AudioSystem.h"
#include "audio/game/layer/ResourceConfiguration.h"

#include "app/kernel/AppServiceTables.h"
#include "Core/AxlKernel/text/ZoVariant.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

using namespace Sound;
using SoundTesting::cFakeVoice;

namespace
{

// Property id that the tests set to true in the template to get a loop; without it a sound is a
// one-shot.
constexpr uint32_t kIsLooped = 0x6DD08218;
constexpr uint32_t kFadeOut = 0xE8AB99B9; // "fadeout"

// Builds a template list with a fake voice type and a curve, and starts sounds from it. Template
// values that a test changes are set on the list before Started() is called, because that is where
// the sound acquires from it.
struct Fixture
{
    Fixture()
    {
        mPrevious = GetResourceManager();
        SetResourceManager(nullptr);
        // The list names this type under kTypeKey, so sounds made from the template play through a
        // fake voice.
        system.RegisterVoiceType(cFakeVoice::kType, [](Audio::AudioSystem&) -> Audio::IVoice* { return new cFakeVoice; });
        list->AddRef();
        list->SetValue(cFakeVoice::kTypeKey, ZoVariant(cFakeVoice::kType));
        // Attenuation curve: 0 -> 0.9, 0.5 -> 0.8, 1 -> 0.2.
        const float points[] = {0.0f, 0.9f, 0.5f, 0.8f, 1.0f, 0.2f};
        ZoVariant curve;
        // Six floats of 4 bytes each, read as three pairs of position and value.
        curve.Assign(kVariantTypeFloat, kVariantFlagArray | kVariantFlagHeap, points, 4, 6);
        list->SetValue(cGameSound::kAttenuation, curve);
    }
    ~Fixture()
    {
        for (cGameSound* sound : sounds)
        {
            // The call names the base class because cGameSound's own Stop can turn an immediate
            // stop into a fade, which would leave the sound still running at its release.
            if (sound->Flags() & Audio::Sound::kStarted)
                sound->Audio::Sound::Stop(1, true); // ends at once, even a fading one
            sound->Release();
        }
        // The update list is emptied while the template list and the system still exist.
        system.Updatables().Clear();
        list->Release();
        SetResourceManager(mPrevious);
    }
    // Returns a sound that has played and had one frame in context 1. The fixture keeps the
    // reference and drops it in its destructor, so tests must not release it. The checks are
    // EXPECT because ASSERT can't be used in a function that returns a value.
    cGameSound* Started()
    {
        auto* sound = new cGameSound(system, &context);
        sound->AddRef();
        sounds.push_back(sound);
        sound->SetTemplateId(0x5151);
        sound->SetHandle(1001);
        sound->SetPropertySource(list);
        EXPECT_TRUE(sound->Acquire());
        EXPECT_TRUE(sound->Play(0.0));
        sound->UpdateFrame(0.02f, false);
        return sound;
    }

    ResourceManager* mPrevious = nullptr;
    // Sounds get the address of this field, so a test switches context by assigning to it; the
    // sound reacts at its next UpdateFrame.
    int32_t context = 1;
    Audio::AudioSystem system;
    Audio::ResourceConfiguration* list = new Audio::ResourceConfiguration;
    std::vector<cGameSound*> sounds;
};

} // namespace

TEST(GameSound, AOneShotLeftInAnotherContextEndsSilentlyUnlessItIgnoresContexts)
{
    for (bool ignore : {false, true})
    {
        Fixture f;
        // This has to go into the template before Started(), unlike the property set on a running
        // sound in the loop test.
        if (ignore)
            f.list->SetValue(cGameSound::kIgnoreContext, ZoVariant(true));
        cGameSound* sound = f.Started();
        // The frame inside Started() ran in the sound's own context, so an end seen later comes
        // from the switch to context 2.
        ASSERT_FALSE(sound->Flags() & Audio::Sound::kFinished);
        f.context = 2;
        sound->UpdateFrame(0.02f, false);
        EXPECT_EQ((sound->Flags() & Audio::Sound::kFinished) != 0, !ignore) << "ignore " << ignore;
        if (!ignore)
        {
            EXPECT_EQ(sound->StopReason(), cGameSound::kContextReason);
            // Begins at -1 so that the 0 read back must have been written by the sound.
            float gain = -1.0f;
            ASSERT_TRUE(sound->GetFloat(cGameSound::kGain, gain));
            EXPECT_EQ(gain, 0.0f);
        }
    }
}

TEST(GameSound, ALoopPausesInAnotherContextAndResumesInItsOwn)
{
    Fixture f;
    f.list->SetValue(kIsLooped, ZoVariant(true));
    cGameSound* sound = f.Started();
    EXPECT_EQ(sound->PauseTotal(), 0u);
    f.context = 2;
    sound->UpdateFrame(0.02f, false);
    // A second frame in the foreign context must not add another pause, or a single return to
    // context 1 would not bring the total back to 0.
    sound->UpdateFrame(0.02f, false);
    EXPECT_EQ(sound->PauseTotal(), 1u); // paused once, in the context pause
    EXPECT_FALSE(sound->Flags() & Audio::Sound::kFinished);
    f.context = 1;
    sound->UpdateFrame(0.02f, false);
    EXPECT_EQ(sound->PauseTotal(), 0u);

    // Set as a property, "ignorecontext" keeps it playing too.
    sound->SetFloat(cGameSound::kIgnoreContext, 1.0f, 0);
    // Context 3 is again foreign to the sound, so without the property this frame would pause it
    // as context 2 did.
    f.context = 3;
    sound->UpdateFrame(0.02f, false);
    EXPECT_EQ(sound->PauseTotal(), 0u);
}

TEST(GameSound, AttenuationFollowsTheCurveAfterTheScale)
{
    Fixture f;
    cGameSound* sound = f.Started();
    struct Case
    {
        float distance, rolloff, minimum, maximum, scale, expected;
    };
    // The scale divides the distance before the range is applied: 14 / 2 = 7, halfway through
    // 2..12, gives 0.8; 30 / 2 = 15 is past the maximum and gives 0; 2 / 2 = 1 is under the
    // minimum and gives 1. A scale of 0 leaves the distance alone, so 12 reads the curve's end,
    // 0.2.
    for (const Case c : {Case{14.0f, 1.0f, 2.0f, 12.0f, 2.0f, 0.8f}, Case{30.0f, 1.0f, 2.0f, 12.0f, 2.0f, 0.0f},
                         Case{2.0f, 1.0f, 2.0f, 12.0f, 2.0f, 1.0f}, Case{5.0f, 1.0f, 5.0f, 5.0f, 1.0f, 0.9f},
                         Case{12.0f, 1.0f, 2.0f, 12.0f, 0.0f, 0.2f}, Case{7.0f, 0.0f, 2.0f, 12.0f, 1.0f, 1.0f}})
    {
        const float a = sound->AttenuationCurve(c.distance, c.rolloff, c.minimum, c.maximum, c.scale);
        // The empty range 5..5 and the scale 0 are the cases where a plain division would break
        // down, so not-a-number gets its own check.
        EXPECT_FALSE(std::isnan(a));
        EXPECT_FLOAT_EQ(a, c.expected) << c.distance << " in " << c.minimum << ".." << c.maximum << " scale " << c.scale;
    }
}

TEST(GameSound, ATemplateCanTurnImmediateStopsIntoFades)
{
    for (bool fades : {false, true})
    {
        Fixture f;
        if (fades)
            f.list->SetValue(cGameSound::kNoImmediateStop, ZoVariant(true));
        f.list->SetValue(kIsLooped, ZoVariant(true));
        cGameSound* sound = f.Started();
        // Both runs have the same fade time, so the template flag alone decides whether the
        // immediate stop below leaves the sound stopping.
        sound->SetFloat(kFadeOut, 0.5f, 0);
        ASSERT_TRUE(sound->Stop(1, true));
        EXPECT_EQ((sound->Flags() & Audio::Sound::kStopping) != 0, fades) << "fades " << fades;
    }
}
