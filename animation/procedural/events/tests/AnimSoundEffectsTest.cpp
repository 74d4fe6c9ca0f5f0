// The animation's sound and effect calls over a recording audio system, a recording game
// sound system and recording effects.
#include "animation/procedural/events/AnimSoundEffects.h"
#include "animation/procedural/events/tests/support/RecordingEffects.h"

#include "app/kernel/AppServiceTables.h"
#include "audio/game/SoundSystem.h"
#include "audio/game/sound/tests/RecordingAudio.h"

#include <gtest/gtest.h>

#include <map>

namespace {

using namespace ProceduralAnim::Events;
using AnimTesting::RecordingEffect;
using AnimTesting::RecordingEffectsManager;
using AnimTesting::RecordingEffectsWorld;

// A game sound system that answers envelope values by handle and records forced voices.
class EnvelopeSoundSystem final : public Sound::ISystem
{
public:
    // Installs itself as the global game sound system for as long as the object lives, so a test
    // only has to declare one before calling the functions under test.
    EnvelopeSoundSystem() { SetSoundSystem(static_cast<Sound::ISystem*>(this)); }
    // Puts null back rather than the system that was set before, so two of these must not be
    // nested: the inner one's end would leave the outer one unreachable.
    ~EnvelopeSoundSystem() override { SetSoundSystem(nullptr); }

    bool PreInit(CommandLine&) override { return true; }
    bool Init(CommandLine&) override { return true; }
    bool Stop() override { return true; }
    void RequestRestart() override {}
    int32_t AddRef() override { return 1; }
    int32_t Release() override { return 1; }
    void Update(float) override {}
    Audio::AudioSystem* GetAudioSystem() override { return nullptr; }
    void SetFrameClient(Sound::IFrameClient*) override {}
    Sound::IFrameClient* GetFrameClient() override { return nullptr; }
    Sound::cMixModeTable* GetMixModeHandler() override { return nullptr; }
    void SetSurfaceQuery(Sound::ISurfaceQuery*) override {}
    Sound::ISurfaceQuery* GetSurfaceQuery() override { return nullptr; }
    bool SetEventModifierPrimitive(uint32_t, Sound::IEventModifierPrimitive*) override { return false; }
    bool RemoveEventModifierPrimitive(uint32_t) override { return false; }
    int32_t GetGameState() override { return 0; }
    Sound::cAudioPreferences* GetAudioPreferences() override { return nullptr; }
    // ForceAnimVoice ends here; the handle is only noted, in call order.
    void AddParameterCurve(uint32_t voiceHandle) override { mForced.push_back(voiceHandle); }
    // Looks up with find instead of the index operator, so asking for an unknown handle answers 0
    // without adding an entry to the map.
    float GetParameterCurveValue(uint32_t voiceHandle) override
    {
        const auto it = mEnvelopes.find(voiceHandle);
        return it == mEnvelopes.end() ? 0.0f : it->second;
    }
    void SetListenerMode(uint32_t) override {}

    std::map<uint32_t, float> mEnvelopes;
    std::vector<uint32_t> mForced;
};

// The void calls pass simply by returning; only the live check and the envelope query have answers
// to compare, false and 0.
TEST(AnimSoundEffects, WithoutAudioEverySoundCallIsNeutral)
{
    // Precondition for the whole test: with an audio system still installed the calls below would
    // reach it and prove nothing about the neutral case.
    ASSERT_EQ(Audio::AudioSystem::Get(), nullptr);
    const float at[3] = {1, 2, 3};
    StopAnimVoice(3, false);
    ReleaseAnimVoice(3);
    SetAnimVoicePosition(3, at);
    SetAnimAudioProperty(0x10, 1.0f);
    ForceAnimVoice(3);
    EXPECT_FALSE(IsAnimVoiceLive(3));
    EXPECT_EQ(QueryAnimSound(3), 0.0f);
}

// The four calls are recorded in the order made, and the checks below index by that order: two
// stops, one move, one property.
TEST(AnimSoundEffects, VoiceEventsCarryTheirIdsAndValues)
{
    SoundTesting::cRecordingAudioSystem audio;
    ASSERT_TRUE(audio.Start());
    StopAnimVoice(7, false);
    StopAnimVoice(8, true);
    const float at[3] = {1.5f, -2.0f, 4.0f};
    SetAnimVoicePosition(9, at);
    SetAnimAudioProperty(0x1234u, 0.25f);
    // Asserted, not just expected, because the checks that follow read entries 0 to 3.
    ASSERT_EQ(audio.mSent.size(), 4u);
    // The flag sent is the inverse of the bool passed in: StopAnimVoice(7, false) sends 1 and
    // StopAnimVoice(8, true) sends 0.
    struct Stop
    {
        int32_t handle, flag;
    } stops[] = {{7, 1}, {8, 0}};
    for (int i = 0; i < 2; ++i)
    {
        EXPECT_EQ(audio.mSent[i].mId, 0x347536Bu);
        EXPECT_EQ(audio.mSent[i].Int(0x3475385u), stops[i].handle);
        EXPECT_EQ(audio.mSent[i].Int(0x34753A0u), stops[i].flag);
    }
    const SoundTesting::RecordedEvent& move = audio.mSent[2];
    EXPECT_EQ(move.mId, 0x3475373u);
    // A move names its voice under the same parameter id as a stop does, while each coordinate has
    // an id of its own.
    EXPECT_EQ(move.Int(0x3475385u), 9);
    // Exact comparison is fine here, since 1.5, -2, 4 and 0.25 are all exact in binary floating
    // point.
    EXPECT_EQ(move.Float(0x3475391u), 1.5f);
    EXPECT_EQ(move.Float(0x3475395u), -2.0f);
    EXPECT_EQ(move.Float(0x3475398u), 4.0f);
    const SoundTesting::RecordedEvent& property = audio.mSent[3];
    EXPECT_EQ(property.mId, 0x3cdd1a9u);
    EXPECT_EQ(property.Int(0x34753a7u), 0x1234);
    EXPECT_EQ(property.Float(0x34753aau), 0.25f);
}

TEST(AnimSoundEffects, AVoiceIsLiveFromItsHandleUntilReleasedAndEnded)
{
    SoundTesting::cRecordingAudioSystem audio;
    ASSERT_TRUE(audio.Start());
    // Reserving the handle is enough to make the voice live; no sound has been started on it.
    const uint32_t voice = audio.AllocateReservedHandle();
    ASSERT_NE(voice, 0u);
    EXPECT_TRUE(IsAnimVoiceLive(voice));
    EXPECT_FALSE(IsAnimVoiceLive(voice + 1));
    ReleaseAnimVoice(voice);
    // Checked in the audio system's own handle table: the release must give up the reservation
    // itself.
    EXPECT_FALSE(audio.Handles().IsReserved(voice));
}

// No audio system is started here, so both calls have to get through by way of the game sound
// system alone.
TEST(AnimSoundEffects, TheEnvelopeAndForcedVoicesGoToTheGameSoundSystem)
{
    EnvelopeSoundSystem sound;
    sound.mEnvelopes[12] = 0.75f;
    EXPECT_EQ(QueryAnimSound(12), 0.75f);
    EXPECT_EQ(QueryAnimSound(13), 0.0f);
    ForceAnimVoice(12);
    EXPECT_EQ(sound.mForced, std::vector<uint32_t>{12});
}

// A world is passed in on purpose: its empty list shows that the lack of a manager stops the
// creation even when a world could have made the effect.
TEST(AnimSoundEffects, WithoutAnEffectsManagerNoEffectIsMade)
{
    ASSERT_EQ(GetEffectsManager(), nullptr);
    RecordingEffectsWorld world;
    // A non-null start value that is never dereferenced. Only with it does the null check below
    // prove that a failed creation writes the out pointer.
    IEffectInstance* out = reinterpret_cast<IEffectInstance*>(uintptr_t(8));
    EXPECT_FALSE(CreateAnimEffect(&world, 5, nullptr, nullptr, &out));
    EXPECT_EQ(out, nullptr);
    EXPECT_TRUE(world.mMade.empty());
    // A null effect is accepted by the stop and by the setters; the stop answers 0.
    EXPECT_EQ(StopAnimEffect(nullptr, false), 0);
    SetAnimEffectTransform(nullptr, nullptr, nullptr);
    SetAnimEffectFloat1(nullptr, 1.0f);
    SetAnimEffectPointer9(nullptr, nullptr);
}

TEST(AnimSoundEffects, AnEffectIsPlacedStartedAndKeptOnlyWhenAsked)
{
    RecordingEffectsManager manager;
    const float position[3] = {1, 2, 3};
    // Row by row: x goes to y, y to z, z to x.
    const float rotation[9] = {0, 1, 0, 0, 0, 1, 1, 0, 0};
    IEffectInstance* out = nullptr;
    ASSERT_TRUE(CreateAnimEffect(nullptr, 0x77, position, rotation, &out));
    ASSERT_EQ(manager.mMade.size(), 1u);
    RecordingEffect& kept = *manager.mMade[0];
    EXPECT_EQ(out, &kept);
    EXPECT_EQ(kept.mId, 0x77u);
    // The one reference belongs to the caller who asked for the instance; without an out pointer
    // the count ends at 0, as checked further down.
    EXPECT_EQ(kept.mRefs, 1);
    // The order matters: the transform is set before the start, so the effect does not begin at a
    // default place.
    EXPECT_EQ(kept.mCalls, (std::vector<std::string>{"transform", "start 0"}));
    EXPECT_EQ(kept.mTransform.mFlags, Transform::kFlagPosition | Transform::kFlagRotation);
    // One change for the position and one for the rotation.
    EXPECT_EQ(kept.mTransform.mChangeCount, 2);
    EXPECT_EQ(std::vector<float>(kept.mTransform.mPosition, kept.mTransform.mPosition + 3),
              (std::vector<float>{1, 2, 3}));
    // The stored matrix is the transpose of the one given: the first row (0, 1, 0) becomes the
    // first column.
    EXPECT_EQ(std::vector<float>(kept.mTransform.mRotation.m, kept.mTransform.mRotation.m + 9),
              (std::vector<float>{0, 0, 1, 1, 0, 0, 0, 1, 0}));
    EXPECT_EQ(kept.mTransform.mScale, 1.0f);

    // Without an out instance the effect runs on without an owner.
    ASSERT_TRUE(CreateAnimEffect(nullptr, 0x78, nullptr, nullptr, nullptr));
    EXPECT_EQ(manager.mMade[1]->mRefs, 0);
    // Neither position nor rotation was given, so no flag is raised.
    EXPECT_EQ(manager.mMade[1]->mTransform.mFlags, 0);

    // A given world makes it; a manager that makes nothing answers false.
    RecordingEffectsWorld world;
    ASSERT_TRUE(CreateAnimEffect(&world, 0x79, position, nullptr, &out));
    EXPECT_EQ(out, world.mMade[0].get());
    manager.mCreates = false;
    EXPECT_FALSE(CreateAnimEffect(nullptr, 0x7A, position, nullptr, &out));
    // The pointer still held the world's effect from the call before, so null here means the
    // failure cleared it.
    EXPECT_EQ(out, nullptr);
}

TEST(AnimSoundEffects, TransformKeepsWhatIsNotGivenAndParametersCarryTheirKinds)
{
    RecordingEffect effect(1);
    effect.mTransform.SetScale(2.5f);
    const float first[3] = {4, 5, 6};
    effect.mTransform.SetPosition(first);
    // Taken after the scale and position are set, so the one step expected below can come only
    // from the rotation.
    const uint16_t count = effect.mTransform.mChangeCount;
    const float rotation[9] = {1, 0, 0, 0, 0, -1, 0, 1, 0};
    SetAnimEffectTransform(&effect, nullptr, rotation);
    EXPECT_EQ(effect.mTransform.mScale, 2.5f);
    EXPECT_EQ(effect.mTransform.mPosition[2], 6.0f);
    // The sum is an int; the cast brings it back to 16 bits so that it would wrap as the counter
    // does.
    EXPECT_EQ(effect.mTransform.mChangeCount, uint16_t(count + 1));
    // Transposed again: -1 moves from row 1, column 2 to row 2, column 1.
    EXPECT_EQ(std::vector<float>(effect.mTransform.mRotation.m, effect.mTransform.mRotation.m + 9),
              (std::vector<float>{1, 0, 0, 0, 0, 1, 0, -1, 0}));

    effect.mCalls.clear();
    const float point[3] = {0, 0, 1};
    SetAnimEffectPointer9(&effect, point);
    // A second address inside the same array, so that the comparison of addresses below can tell
    // the two calls apart.
    SetAnimEffectPointer5(&effect, point + 1);
    SetAnimEffectFloat1(&effect, 1.5f);
    SetAnimEffectFloat10(&effect, 1.0f);
    EXPECT_EQ(effect.mCalls, (std::vector<std::string>{"pointer 9 1", "pointer 5 1", "float 1 1", "float 10 1"}));
    EXPECT_EQ(effect.mPointers, (std::vector<const void*>{point, point + 1}));
    EXPECT_EQ(effect.mFloats, (std::vector<float>{1.5f, 1.0f}));

    effect.mCalls.clear();
    // The effect's own answer comes back as 0 or 1, and the bool reaches it unchanged, unlike the
    // inverted flag of a voice stop.
    effect.mStopAnswer = false;
    EXPECT_EQ(StopAnimEffect(&effect, true), 0);
    effect.mStopAnswer = true;
    EXPECT_EQ(StopAnimEffect(&effect, false), 1);
    EXPECT_EQ(effect.mCalls, (std::vector<std::string>{"stop 1", "stop 0"}));
}

} // namespace
